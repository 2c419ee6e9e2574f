// Executables carry no version here: the program's own numbers are those its build gave.
#include "VersionInfo.h"

#include <QCoreApplication>

// The build sets the program's own numbers, from the one place that holds its version.
#if !defined(BUILD_VERSION_MAJOR) || !defined(BUILD_VERSION_MINOR) || !defined(BUILD_VERSION_RELEASE) ||               \
    !defined(BUILD_VERSION_BUILD)
#error "BUILD_VERSION_MAJOR, _MINOR, _RELEASE and _BUILD must be defined by the build"
#endif

void TVersionInfo::ReadVersion()
{
    major_ = minor_ = release_ = build_ = 0;
    const QString ownPath = QCoreApplication::applicationFilePath();
    if (FilePath.isEmpty())
        FilePath = ownPath;
    if (FilePath != ownPath)
        return; // another file: no version resources here
    major_ = BUILD_VERSION_MAJOR;
    minor_ = BUILD_VERSION_MINOR;
    release_ = BUILD_VERSION_RELEASE;
    build_ = BUILD_VERSION_BUILD;
}
