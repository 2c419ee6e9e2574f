#include "DialogsPlatform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files.h"
#include "QtText.h"

// The system's own file and font dialogs: what a Windows user knows, in the system's
// language. They keep nothing of their own between runs, unlike Qt's, which write to
// the registry.

using Microsoft::WRL::ComPtr;

namespace {

std::wstring Wide(const QString& text) { return text.toStdWString(); }

// The window that owns a dialog: the owner's top-level window, where it is a real one
// (the offscreen platform of the tests has none).
HWND OwnerWindow(QWidget* owner)
{
    if (owner == nullptr || QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    return reinterpret_cast<HWND>(owner->window()->winId());
}

// "Description|*.ext;*.ext2|Other|*.*" as the pairs the dialog takes.
struct FileTypes {
    std::vector<std::wstring> texts;
    std::vector<COMDLG_FILTERSPEC> specs;
    std::vector<bool> definite; // the pattern names a definite extension
    std::vector<std::wstring> extensions;
};

FileTypes ParseFilter(const QString& filter)
{
    FileTypes types;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        types.texts.push_back(Wide(parts[i]));
        types.texts.push_back(Wide(parts[i + 1]));
        // The first pattern's extension, when it names one ("*.txt", not "*.*" or "*").
        QString first = parts[i + 1].split(QLatin1Char(';')).first().trimmed();
        const QString extension = first.startsWith(QLatin1String("*.")) ? first.mid(2) : QString();
        const bool definite = !extension.isEmpty() && !extension.contains(QLatin1Char('*')) &&
            !extension.contains(QLatin1Char('?'));
        types.definite.push_back(definite);
        types.extensions.push_back(definite ? Wide(extension) : std::wstring());
    }
    for (std::size_t i = 0; i + 1 < types.texts.size(); i += 2)
        types.specs.push_back({types.texts[i].c_str(), types.texts[i + 1].c_str()});
    return types;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring TakeString(PWSTR text)
{
    std::wstring result = text != nullptr ? text : L"";
    CoTaskMemFree(text);
    return result;
}

// Follows the chosen type with the default extension: it is added only while a type of
// a definite extension is chosen. Opening, a name typed that exists as a file is taken
// as it is: the extension is for names that do not exist.
class TFileDialogEvents final : public IFileDialogEvents {
public:
    TFileDialogEvents(const FileTypes& types, std::wstring extension, bool open)
        : types_(types), extension_(std::move(extension)), open_(open)
    {
    }

    // The name typed, where it is kept as typed.
    const std::wstring& Typed() const { return typed_; }

    void FollowType(IFileDialog* dialog)
    {
        UINT index = 0;
        if (FAILED(dialog->GetFileTypeIndex(&index)) || index == 0 || index > types_.definite.size())
            return;
        dialog->SetDefaultExtension(types_.definite[index - 1] ? extension_.c_str() : L"");
    }

    IFACEMETHODIMP QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IFileDialogEvents) {
            *object = static_cast<IFileDialogEvents*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack for the one dialog it serves.
    IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
    IFACEMETHODIMP_(ULONG) Release() override { return 1; }

    IFACEMETHODIMP OnFileOk(IFileDialog* dialog) override
    {
        typed_.clear();
        if (!open_)
            return S_OK;
        PWSTR name = nullptr;
        if (FAILED(dialog->GetFileName(&name)))
            return S_OK;
        std::wstring typed = TakeString(name);
        if (typed.empty())
            return S_OK;
        ComPtr<IShellItem> folder;
        PWSTR folderPath = nullptr;
        if (PathIsRelative(typed) && SUCCEEDED(dialog->GetFolder(&folder)) &&
            SUCCEEDED(folder->GetDisplayName(SIGDN_FILESYSPATH, &folderPath))) {
            std::wstring path = TakeString(folderPath);
            if (!path.empty() && path.back() != L'\\')
                path += L'\\';
            typed = path + typed;
        }
        if (IsFile(typed))
            typed_ = typed;
        return S_OK;
    }
    IFACEMETHODIMP OnTypeChange(IFileDialog* dialog) override
    {
        FollowType(dialog);
        return S_OK;
    }
    IFACEMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    IFACEMETHODIMP OnFolderChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnSelectionChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override
    {
        return S_OK;
    }
    IFACEMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return S_OK; }

private:
    static bool PathIsRelative(const std::wstring& path)
    {
        const bool drive = path.size() >= 2 && path[1] == L':';
        const bool rooted = !path.empty() && (path[0] == L'\\' || path[0] == L'/');
        return !drive && !rooted;
    }

    const FileTypes& types_;
    std::wstring extension_;
    bool open_;
    std::wstring typed_;
};

// COM for this thread, as long as a dialog needs it (Qt has usually started it already).
class ComScope {
public:
    ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope()
    {
        if (ok_)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool ok_;
};

} // namespace

namespace dialogs {

bool RunFileDialog(QWidget* owner, TFileDialogSettings& settings, TFileDialogKind kind)
{
    const ComScope com;
    const bool open = kind == TFileDialogKind::Open;
    ComPtr<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(open ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog))))
        return false;

    // Any name may be typed, also for opening, and in a folder that does not exist: what
    // cannot be opened or written is for the caller to report. Saving asks nothing about
    // a file that exists.
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options &= ~(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);

    const FileTypes types = ParseFilter(settings.Filter);
    if (!types.specs.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(types.specs.size()), types.specs.data());
        dialog->SetFileTypeIndex(static_cast<UINT>(std::clamp<std::size_t>(settings.FilterIndex, 1, types.specs.size())));
    }
    QString extension = settings.DefaultExt;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    TFileDialogEvents events(types, Wide(extension), open);
    if (types.specs.empty())
        dialog->SetDefaultExtension(Wide(extension).c_str());
    else
        events.FollowType(dialog.Get());
    DWORD cookie = 0;
    const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));

    // The proposed name: its folder opens, its name stands in the name field.
    if (!settings.FileName.isEmpty()) {
        const std::wstring full = Wide(ToQString(ardelka::ExpandFileName(ToU16(settings.FileName))));
        const std::size_t cut = full.find_last_of(L"\\/");
        if (cut != std::wstring::npos) {
            ComPtr<IShellItem> folder;
            if (SUCCEEDED(SHCreateItemFromParsingName(full.substr(0, cut + 1).c_str(), nullptr, IID_PPV_ARGS(&folder))))
                dialog->SetFolder(folder.Get());
            dialog->SetFileName(full.substr(cut + 1).c_str());
        } else {
            dialog->SetFileName(full.c_str());
        }
    }

    const HRESULT shown = dialog->Show(OwnerWindow(owner));
    if (advised)
        dialog->Unadvise(cookie);
    if (FAILED(shown))
        return false;
    std::wstring chosen = events.Typed();
    if (chosen.empty()) {
        ComPtr<IShellItem> result;
        PWSTR path = nullptr;
        if (FAILED(dialog->GetResult(&result)) || FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)))
            return false;
        chosen = TakeString(path);
    }
    if (chosen.empty())
        return false;
    settings.FileName = QString::fromStdWString(chosen);
    UINT index = 0;
    if (!types.specs.empty() && SUCCEEDED(dialog->GetFileTypeIndex(&index)) && index >= 1)
        settings.FilterIndex = static_cast<int>(index);
    return true;
}

namespace {

// The screen's pixels per inch, in which the dialog's font heights are.
int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

} // namespace

bool RunFontDialog(QWidget* owner, TFont& font)
{
    // The dialog shows the face the font is matched to, which it lists even where the
    // font names a family that is not installed.
    const QFontInfo matched(font.Font);
    const int dpi = ScreenDpi();
    LOGFONTW shown{};
    const double points = font.Font.pointSizeF() > 0 ? font.Font.pointSizeF() : font.Font.pixelSize() * 72.0 / 96.0;
    shown.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
    shown.lfWeight = std::clamp(static_cast<int>(font.Font.weight()), 1, 1000);
    shown.lfItalic = font.Font.italic();
    shown.lfUnderline = font.Font.underline();
    shown.lfStrikeOut = font.Font.strikeOut();
    shown.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = Wide(matched.family()).substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), shown.lfFaceName);

    LOGFONTW chosen = shown;
    CHOOSEFONTW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = OwnerWindow(owner);
    dialog.lpLogFont = &chosen;
    dialog.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    const QColor colour = font.Color.isValid() ? font.Color : QColor(Qt::black);
    dialog.rgbColors = RGB(colour.red(), colour.green(), colour.blue());
    if (!ChooseFontW(&dialog))
        return false;

    const QColor chosenColour(GetRValue(dialog.rgbColors), GetGValue(dialog.rgbColors), GetBValue(dialog.rgbColors));
    if (chosenColour != colour)
        font.Color = chosenColour;
    // Taken as it was shown, the font stays as it was, its name and exact size included.
    const bool same = std::wstring(chosen.lfFaceName) == face && chosen.lfHeight == shown.lfHeight &&
        chosen.lfWeight == shown.lfWeight && chosen.lfItalic == shown.lfItalic &&
        chosen.lfUnderline == shown.lfUnderline && chosen.lfStrikeOut == shown.lfStrikeOut;
    if (same)
        return true;
    QFont result(QString::fromWCharArray(chosen.lfFaceName));
    // The dialog gives the size it showed, in tenths of a point.
    if (dialog.iPointSize > 0)
        result.setPointSizeF(dialog.iPointSize / 10.0);
    else
        result.setPointSizeF(std::abs(chosen.lfHeight) * 72.0 / dpi);
    result.setWeight(static_cast<QFont::Weight>(std::clamp<int>(chosen.lfWeight, 1, 1000)));
    result.setItalic(chosen.lfItalic != 0);
    result.setUnderline(chosen.lfUnderline != 0);
    result.setStrikeOut(chosen.lfStrikeOut != 0);
    font.Font = result;
    return true;
}

} // namespace dialogs
