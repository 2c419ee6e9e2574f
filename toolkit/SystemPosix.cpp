#include "System.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "QtText.h"
#include "Unicode.h"

#ifdef ARDELKA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace sys {

std::vector<QString> CommandLineParams(int argc, char** argv)
{
    std::vector<QString> params;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '\0')
            params.push_back(ToQString(ardelka::FileNameFromBytes(argv[i])));
    }
    return params;
}

Qt::WindowState StartState() { return Qt::WindowNoState; }

FontConfigurationAhead::FontConfigurationAhead()
{
#ifdef ARDELKA_FONTCONFIG
    // Parsing the configuration and mapping the font caches is most of what Qt's first font
    // costs. fontconfig keeps one configuration for the process: Qt finds this one, or,
    // asking before it is ready, reads its own and one of the two is dropped.
    try {
        reading_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads it when it first needs it.
    }
#endif
}

FontConfigurationAhead::~FontConfigurationAhead()
{
    if (reading_.joinable())
        reading_.join();
}

bool NoDisplay()
{
#ifdef __APPLE__
    return false; // Qt's own plugin there needs no display named
#else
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
#endif
}

QString NullDevice() { return QStringLiteral("/dev/null"); }

QString WindowsFolder() { return {}; }

void ShellOpen(QWidget*, const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace sys
