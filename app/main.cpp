// Ardelka's entry: keep the command line, create the main window, run until it closes.
#include <QString>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "Application.h"
#include "Bitmaps.h"
#include "QtText.h"
#include "System.h"
#include "uMain.h"

int main(int argc, char** argv)
{
    if (sys::NoDisplay()) {
        std::fputs("ardelka: nenalezen žádný displej (není nastavena proměnná DISPLAY ani WAYLAND_DISPLAY)\n", stderr);
        return 1;
    }
    // The system's font configuration and the file to open are read while Qt starts and
    // the window is built.
    const sys::FontConfigurationAhead fonts;
    std::vector<QString> params = sys::CommandLineParams(argc, argv);
    std::unique_ptr<ardelka::TextFileLoad> loadAhead;
    try {
        if (const QString file = TfrmMain::OpenAfterRun(params); !file.isEmpty())
            loadAhead = std::make_unique<ardelka::TextFileLoad>(ToU16(file));
    } catch (const std::system_error&) {
        // No thread to spare: the window loads the file itself when it is shown.
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
    application.LoadTranslations();
    // The icon of every window and of the task bar; the desktop entry names the program for the window system.
    application.setWindowIcon(LoadIcon(QStringLiteral(":/images/ardelka.ico")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.ardelka"));
    TfrmMain frmMain(std::move(params), std::move(loadAhead));
    frmMain.ShowForm(sys::StartState());
    return application.exec();
}
