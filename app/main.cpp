// Ardelka's entry: keep the command line, create the main window, run until it closes.
#include <QString>
#include <vector>

#include "Application.h"
#include "Bitmaps.h"
#include "QtText.h"
#include "uMain.h"

#ifdef _WIN32
#include <windows.h>
// windows.h names its own LoadIcon; the program's is the toolkit's (Bitmaps.h).
#undef LoadIcon

#include "CommandLine.h"
#else
#include "Unicode.h"
#endif

namespace {

// The arguments after the program's own path, taken before Qt can read any of
// them, so that a file name can never be mistaken for one of Qt's own options.
// A name is bytes: those that do not decode are kept so that the very same file is opened.
std::vector<QString> CommandLineParams([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    std::vector<QString> params;
#ifdef _WIN32
    for (const std::u16string& param :
         ardelka::ParamsFromCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW())))
        params.push_back(ToQString(param));
#else
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '\0')
            params.push_back(ToQString(ardelka::FileNameFromBytes(argv[i])));
    }
#endif
    return params;
}

// Maximized or minimized when whoever started the program asked for it.
Qt::WindowState StartState()
{
#ifdef _WIN32
    STARTUPINFOW info{};
    info.cb = sizeof(info);
    GetStartupInfoW(&info);
    if (info.dwFlags & STARTF_USESHOWWINDOW) {
        if (info.wShowWindow == SW_SHOWMAXIMIZED)
            return Qt::WindowMaximized;
        if (info.wShowWindow == SW_SHOWMINNOACTIVE || info.wShowWindow == SW_SHOWMINIMIZED ||
            info.wShowWindow == SW_MINIMIZE)
            return Qt::WindowMinimized;
    }
#endif
    return Qt::WindowNoState;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<QString> params = CommandLineParams(argc, argv);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
    application.LoadTranslations();
    // The icon of every window and of the task bar; the desktop entry names the program for the window system.
    application.setWindowIcon(LoadIcon(QStringLiteral(":/images/ardelka.ico")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.ardelka"));
    TfrmMain frmMain(std::move(params));
    frmMain.ShowForm(StartState());
    return application.exec();
}
