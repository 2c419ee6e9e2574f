#pragma once
// The file and font dialogs of each platform, behind TQtDialogs: Qt's own on Linux
// (DialogsPosix.cpp), the system's own on Windows (DialogsWin32.cpp). Internal to the kit.
#include "Dialogs.h"

namespace dialogs {

enum class TFileDialogKind { Open, Save };

// Shows the dialog with the settings' name, filter and default extension; true when the
// user accepted, the chosen name then in settings.FileName (with the system's
// separators) and the chosen filter in settings.FilterIndex. Opening takes any name,
// also one that does not exist; saving asks nothing about a file that exists.
bool RunFileDialog(QWidget* owner, TFileDialogSettings& settings, TFileDialogKind kind);

// Shows the font dialog with font chosen; true when the user accepted, font then the choice.
bool RunFontDialog(QWidget* owner, TFont& font);

} // namespace dialogs
