#include "Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <QWidget>

#include "QtText.h"
#include "System.h"
#include "Texts.h"
#include "Unicode.h"

namespace {

// Qt's own dialogs keep what they last showed (the file dialog its folders and their
// history) in the settings that all Qt programs of the user share. The program keeps
// nothing between runs: where those settings are files, they are sent to a folder that
// cannot exist, so nothing is read from there and nothing can be written. (Windows keeps
// Qt's native settings in the registry, which no path moves; its file and font dialogs
// are the system's own.)
void KeepNoSettings()
{
    const QString nowhere = sys::NullDevice();
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    }
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), dialogs_(std::make_unique<TQtDialogs>())
{
    KeepNoSettings();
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
