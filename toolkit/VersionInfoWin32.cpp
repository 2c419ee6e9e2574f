// The numbers from the executable's version resource.
#include "VersionInfo.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Returns the full path of the running executable, or an empty string if the system call fails. A
// length equal to the buffer's size means the path was cut, so the size doubles from 260 to 520
// and so on until it fits.
std::wstring OwnModulePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2); // the path was cut: try a larger buffer
    }
}

} // namespace

void TVersionInfo::ReadVersion()
{
    // Cleared first, so that every early return below leaves zeros and not the numbers of an
    // earlier read.
    major_ = minor_ = release_ = build_ = 0;
    if (FilePath.isEmpty())
        FilePath = QString::fromStdWString(OwnModulePath());
    const std::wstring path = FilePath.toStdWString();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return;
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", &block, &length) || block == nullptr || length < sizeof(VS_FIXEDFILEINFO))
        return;
    // block points into data, so the numbers must be copied out while data lives. Each 32-bit half
    // packs two of them: 0x00020005 in dwFileVersionMS gives major 2 and minor 5.
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    major_ = HIWORD(info->dwFileVersionMS);
    minor_ = LOWORD(info->dwFileVersionMS);
    release_ = HIWORD(info->dwFileVersionLS);
    build_ = LOWORD(info->dwFileVersionLS);
}
