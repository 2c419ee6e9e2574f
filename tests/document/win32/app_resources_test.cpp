// The resources ardelka.exe carries on Windows, compiled from the program's own resource
// script into this test program: the version that the About window reads, the Czech
// texts of the version block, the icon and the application manifest.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Reads the version resource from the test program's own file on disk, found through its module
// path. The checks here don't stop the caller, so a failed lookup is recorded and the block is
// still returned.
std::vector<unsigned char> OwnVersionBlock()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_GT(length, 0u);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    std::vector<unsigned char> block(size);
    // A size of zero means no version resource was found; testing it first skips the read into an
    // empty buffer.
    EXPECT_TRUE(size > 0 && GetFileVersionInfoW(path, 0, size, block.data()));
    return block;
}

TEST(AppResources, TheFixedFileVersionIsTheProgramsVersion)
{
    std::vector<unsigned char> block = OwnVersionBlock();
    void* value = nullptr;
    UINT length = 0;
    // The root query yields the fixed, language-neutral part. The pointer it sets leads into the
    // block, which must outlive it.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(HIWORD(info->dwFileVersionMS), ARDELKA_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(info->dwFileVersionMS), ARDELKA_VERSION_MINOR);
    EXPECT_EQ(HIWORD(info->dwFileVersionLS), ARDELKA_VERSION_PATCH);
    EXPECT_EQ(LOWORD(info->dwFileVersionLS), ARDELKA_VERSION_TWEAK);
}

TEST(AppResources, TheVersionTextsAreCzechInUnicode)
{
    std::vector<unsigned char> block = OwnVersionBlock();
    // In each path 0405 is the language, Czech, and 04B0 is code page 1200, Unicode, both in
    // hexadecimal.
    const struct {
        const wchar_t* name;
        std::wstring text;
    } texts[] = {
        {L"\\StringFileInfo\\040504B0\\FileDescription", L"Ardelka, textov\u00FD editor"},
        {L"\\StringFileInfo\\040504B0\\LegalCopyright", L"Copyright \u00A9 2011-2026 Kavrin"},
        {L"\\StringFileInfo\\040504B0\\OriginalFilename", L"ardelka.exe"},
    };
    for (const auto& t : texts) {
        void* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), t.name, &value, &length));
        // The text is read up to its terminating null, so the length goes unused.
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), t.text);
    }
}

TEST(AppResources, TheIconAndTheManifestAreThere)
{
    // With a null module LoadIconW would look among the system's predefined icons, so the
    // program's own handle is passed.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), nullptr);
    // Type 24 is RT_MANIFEST, and ID 1 is the manifest Windows applies to a program's process.
    const HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, manifest)));
    // Resource data carries no terminating null, so its size bounds the string.
    const std::string xml(text, SizeofResource(nullptr, manifest));
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(xml.find("asInvoker"), std::string::npos);
    EXPECT_NE(xml.find("PerMonitorV2"), std::string::npos);
}

} // namespace
