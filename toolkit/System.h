#pragma once
// What a program asks of the system it runs on, each system in its own way: SystemWin32.cpp
// on Windows, SystemPosix.cpp elsewhere, the build taking the one that fits.
#include <QString>
#include <Qt>
#include <thread>
#include <vector>

class QWidget;

namespace sys {

// The arguments after the program's own path, taken before Qt can read any of them, so
// that a file name can never be mistaken for one of Qt's own options: on Windows from the
// command line as the system keeps it (UTF-16), elsewhere from argv, whose names are
// bytes: those that do not decode are kept so that the very same file is opened, and
// empty arguments are passed over.
std::vector<QString> CommandLineParams(int argc, char** argv);

// Maximized or minimized when whoever started the program asked for it (Windows' start-up
// information); the plain state elsewhere.
Qt::WindowState StartState();

// Qt's X11 and Wayland plugins end the program with an abort when there is no display to
// talk to: true where one of them would start (no other plugin named) and the environment
// names no display. Never on Windows or macOS.
bool NoDisplay();

// Has the system's font configuration read on a thread of its own from the moment it is
// made, so that the first font the program asks for need not wait for it; the reading is
// waited for when it goes. Where fonts need no such reading (Windows), nothing.
class FontConfigurationAhead {
public:
    FontConfigurationAhead();
    ~FontConfigurationAhead();
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;

private:
    std::thread reading_;
};

// The null device, a file that reads empty and keeps nothing written to it, by a name
// that means it in every folder.
QString NullDevice();

// The Windows folder, ending in a backslash; elsewhere empty, as there is none.
QString WindowsFolder();

// Has the system's shell open path as a double-click would (a program starts), owner the
// window of whatever it shows. The outcome is not reported.
void ShellOpen(QWidget* owner, const QString& path);

} // namespace sys
