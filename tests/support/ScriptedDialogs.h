#pragma once
// A test double for TDialogs: each call takes the next scripted answer of its
// kind and records what it was asked. An unscripted call fails the test run
// with an exception, so a question nobody expected cannot pass unseen.
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "Dialogs.h"

class TScriptedDialogs final : public TDialogs {
public:
    // Puts a fresh double in the application's place for the dialogs; the
    // application owns it until another takes its place.
    static TScriptedDialogs& Install();

    struct Asked {
        QString kind;    // "OpenFile", "SaveFile", "ChooseFont", "Print", "PrintSetup", "InputQuery", "MessageBox"
        QString caption; // message box / input box caption
        QString text;    // message box text, input box prompt, or the proposed file name
        TMsgIcon icon = TMsgIcon::None;
        TMsgButtons buttons = TMsgButtons::Ok;
        TPosition position = TPosition::poOwnerFormCenter; // message box
        TFileDialogSettings file;                          // for file dialogs: the settings as shown
    };

    // File dialogs: a name accepts, nullopt cancels.
    void ScriptOpenFile(std::optional<QString> fileName);
    void ScriptSaveFile(std::optional<QString> fileName);
    void ScriptChooseFont(std::optional<TFont> font);
    void ScriptPrint(bool accept);
    void ScriptPrintSetup(bool accept);
    void ScriptInputQuery(std::optional<QString> value);
    void ScriptMessageBox(TModalResult answer);

    // Called with every question as it is asked, before it is answered, so a test
    // can look at the program's state at that moment.
    std::function<void(const Asked&)> OnAsk;

    const std::vector<Asked>& History() const { return history_; }
    void ClearHistory() { history_.clear(); }
    // True when every scripted answer has been used.
    bool AllUsed() const;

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
    void Record(Asked asked);

    std::deque<std::optional<QString>> openFiles_, saveFiles_, inputs_;
    std::deque<std::optional<TFont>> fonts_;
    std::deque<bool> prints_, printSetups_;
    std::deque<TModalResult> messages_;
    std::vector<Asked> history_;
};
