#pragma once
// Every modal question goes through TDialogs, so that forms can be tested with
// a scripted double instead of real windows.
#include <QString>
#include <QStringList>
#include <memory>

#include "Font.h"

class QPrinter;
class QWidget;

// Settings of an open or save dialog; FileName is both the proposed and the chosen name.
struct TFileDialogSettings {
    QString FileName;
    QString Filter;     // "Description|*.ext|Other|*.*"
    QString DefaultExt; // ".txt"
    int FilterIndex = 1;
};

enum class TMsgIcon { None, Information, Warning, Error, Question };
// Where a modal box appears: centred on its owner window, or on the screen its owner is on.
enum class TPosition { poOwnerFormCenter, poScreenCenter };
enum class TMsgButtons { Ok, YesNo, YesNoCancel };
enum class TModalResult { None, Ok, Cancel, Yes, No };

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // True when the user accepted; the chosen name is then in dialog.FileName.
    virtual bool OpenFile(QWidget* owner, TFileDialogSettings& dialog) = 0;
    virtual bool SaveFile(QWidget* owner, TFileDialogSettings& dialog) = 0;
    // True when the user accepted; font then holds the choice.
    virtual bool ChooseFont(QWidget* owner, TFont& font) = 0;
    virtual bool Print(QWidget* owner) = 0;
    virtual bool PrintSetup(QWidget* owner) = 0;
    // The input box: one text field of at most maxLength characters and the buttons "OK"
    // and "Cancel", in the toolkit's own words, centred on the screen; true on OK.
    virtual bool InputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value,
                            int maxLength) = 0;
    // A message box; the first button is the default, the buttons in the system's words.
    // Esc or the close box give Cancel where there is a Cancel button, otherwise the last
    // button (Ok or No).
    virtual TModalResult MessageBox(QWidget* owner, const QString& caption, const QString& text, TMsgIcon icon,
                                    TMsgButtons buttons, TPosition position = TPosition::poOwnerFormCenter) = 0;
};

// Qt's name filters for a filter "Description|*.ext;*.ext2|Other|*.*": "Description (*.ext *.ext2)",
// with "*.*" as "*" since it means every file.
QStringList QtNameFilters(const QString& filter);

// The real dialogs of the platform, through Qt.
class TQtDialogs final : public TDialogs {
public:
    TQtDialogs();
    ~TQtDialogs() override;
    bool OpenFile(QWidget* owner, TFileDialogSettings& dialog) override;
    bool SaveFile(QWidget* owner, TFileDialogSettings& dialog) override;
    bool ChooseFont(QWidget* owner, TFont& font) override;
    bool Print(QWidget* owner) override;
    bool PrintSetup(QWidget* owner) override;
    bool InputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value,
                    int maxLength) override;
    TModalResult MessageBox(QWidget* owner, const QString& caption, const QString& text, TMsgIcon icon,
                            TMsgButtons buttons, TPosition position = TPosition::poOwnerFormCenter) override;

private:
    QPrinter& Printer();
    std::unique_ptr<QPrinter> printer_; // shared by print and printer setup, made on first use
};
