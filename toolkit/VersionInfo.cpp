#include "VersionInfo.h"

// ReadVersion is each system's own: VersionInfoWin32.cpp, VersionInfoPosix.cpp.

TVersionInfo::TVersionInfo(QObject* owner) : QObject(owner) { ReadVersion(); }

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::Loaded() { ReadVersion(); }
