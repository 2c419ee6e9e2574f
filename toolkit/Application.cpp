#include "Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include "QtText.h"
#include "Texts.h"
#include "Unicode.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), dialogs_(std::make_unique<TQtDialogs>())
{
    title_ = ToQString(ardelka::ApplicationTitle(ToU16(QCoreApplication::applicationFilePath())));
}

TApplication::~TApplication()
{
    for (const QPointer<QWidget>& window : ownedWindows_)
        delete window.data();
}

void TApplication::OwnWindow(QWidget* window) { ownedWindows_.emplace_back(window); }

TApplication* TApplication::Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

void TApplication::SetDialogs(std::unique_ptr<TDialogs> dialogs)
{
    dialogs_ = dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>();
}

void TApplication::ShowException(const std::exception& error)
{
    const std::u16string text = ardelka::ErrorBoxText(ardelka::FromUtf8(ardelka::InnermostMessage(error)));
    Dialogs().MessageBox(activeWindow(), Title(), ToQString(text), TMsgIcon::Error, TMsgButtons::Ok);
}

void TApplication::ShowException(std::exception_ptr error)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        // Something that is not an error object still gets a box rather than ending the program.
        const std::u16string text = ardelka::ErrorBoxText(u"Unknown error");
        Dialogs().MessageBox(activeWindow(), Title(), ToQString(text), TMsgIcon::Error, TMsgButtons::Ok);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // The last resort only: every place where Qt calls the program's handlers (the
    // menu, the commands' keys, the window's events, the editor's notifications)
    // shows their errors itself, before they reach Qt's frames.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
    }
    return false;
}

void TApplication::LoadTranslations()
{
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}
