/*
 * Answers the program's questions to the system through the Windows API, converting between its
 * UTF-16 strings and QString. The functions share no state and can be called in any order.
 */
#include "System.h"

#include <QWidget>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs the declarations of windows.h.
#include <shellapi.h>

#include "CommandLine.h"
#include "QtText.h"

namespace sys {

std::vector<QString> CommandLineParams(int, char**)
{
    std::vector<QString> params;
    for (const std::u16string& param :
         ardelka::ParamsFromCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW())))
        params.push_back(ToQString(param));
    return params;
}

Qt::WindowState StartState()
{
    STARTUPINFOW info{};
    info.cb = sizeof(info);
    GetStartupInfoW(&info);
    // wShowWindow holds a value only when this flag is set.
    if (info.dwFlags & STARTF_USESHOWWINDOW) {
        if (info.wShowWindow == SW_SHOWMAXIMIZED)
            return Qt::WindowMaximized;
        if (info.wShowWindow == SW_SHOWMINNOACTIVE || info.wShowWindow == SW_SHOWMINIMIZED ||
            info.wShowWindow == SW_MINIMIZE)
            return Qt::WindowMinimized;
    }
    return Qt::WindowNoState;
}

// Windows's font list is the system's own, read by no program at start-up.
FontConfigurationAhead::FontConfigurationAhead() = default;
// No thread is ever started here, so reading_ is not joinable and can be destroyed without a join.
FontConfigurationAhead::~FontConfigurationAhead() = default;

bool NoDisplay() { return false; }

QString NullDevice() { return QStringLiteral("NUL"); }

QString WindowsFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    // On success the length excludes the terminating null; when the buffer is too small it is the
    // size needed, hence the upper bound.
    QString folder =
        length > 0 && length < MAX_PATH ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length)) : QString();
    // A drive's root already ends in a backslash, other folders do not: "C:\Windows" becomes
    // "C:\Windows\".
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return folder;
}

void ShellOpen(QWidget* owner, const QString& path)
{
    // A null verb asks for the file type's default action. winId creates the native window if the
    // owner has none yet.
    ShellExecuteW(owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr, nullptr,
                  reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, nullptr, SW_SHOW);
}

} // namespace sys
