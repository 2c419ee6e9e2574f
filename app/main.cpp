// Ardelka's entry: keep the command line, create the main window, run until it closes.
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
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

#if !defined(_WIN32) && !defined(__APPLE__)
// Qt's X11 and Wayland plugins end the program with an abort when there is no display
// to talk to. Where one of them would start (no other plugin named) and the environment
// names no display, the program says so itself.
bool NoDisplay()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return false;
    const char* platforms = std::getenv("QT_QPA_PLATFORM");
    // A list of plugins is tried in turn; each may carry options after a colon.
    std::string_view rest = platforms ? platforms : "";
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (!name.empty() && name != "xcb" && !name.starts_with("wayland"))
            return false;
    }
    return true;
}
#endif

} // namespace

int main(int argc, char** argv)
{
#if !defined(_WIN32) && !defined(__APPLE__)
    if (NoDisplay()) {
        std::fputs("ardelka: nenalezen žádný displej (není nastavena proměnná DISPLAY ani WAYLAND_DISPLAY)\n", stderr);
        return 1;
    }
#endif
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
