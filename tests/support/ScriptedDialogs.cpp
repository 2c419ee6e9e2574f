/*
 * Answers the program's dialogs from queues filled beforehand, so that no window opens and no user
 * is needed. The Script functions append answers, one queue for each kind of dialog. A dialog call
 * then describes its question, records it in the history, and takes the oldest answer of its own
 * kind. Since the queues are separate, the order between different kinds is not checked here; the
 * history shows it.
 */
#include "ScriptedDialogs.h"

#include <memory>
#include <stdexcept>

#include "Application.h"

namespace {

// Takes the oldest answer off its queue. An empty queue throws, and the message names the
// question: InputQuery with caption A and prompt B gives: Unscripted InputQuery: "A" "B".
template <typename T>
T Next(std::deque<T>& answers, const TScriptedDialogs::Asked& asked)
{
    if (answers.empty())
        throw std::logic_error("Unscripted " + asked.kind.toStdString() + ": \"" + asked.caption.toStdString() +
                               "\" \"" + asked.text.toStdString() + "\"");
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

TScriptedDialogs::Asked Question(const char* kind, QString caption = {}, QString text = {})
{
    TScriptedDialogs::Asked asked;
    asked.kind = QString::fromLatin1(kind);
    asked.caption = std::move(caption);
    asked.text = std::move(text);
    return asked;
}

} // namespace

// An empty optional scripts a cancelled dialog: it uses up one answer, the call returns false and
// the caller's value stays as it was.
void TScriptedDialogs::ScriptOpenFile(std::optional<QString> fileName) { openFiles_.push_back(std::move(fileName)); }
void TScriptedDialogs::ScriptSaveFile(std::optional<QString> fileName) { saveFiles_.push_back(std::move(fileName)); }
void TScriptedDialogs::ScriptChooseFont(std::optional<TFont> font) { fonts_.push_back(std::move(font)); }
void TScriptedDialogs::ScriptPrint(bool accept) { prints_.push_back(accept); }
void TScriptedDialogs::ScriptPrintSetup(bool accept) { printSetups_.push_back(accept); }
void TScriptedDialogs::ScriptInputQuery(std::optional<QString> value) { inputs_.push_back(std::move(value)); }
void TScriptedDialogs::ScriptMessageBox(TModalResult answer) { messages_.push_back(answer); }

// Also true when nothing was ever scripted. False means that some expected dialog has not been
// asked for yet.
bool TScriptedDialogs::AllUsed() const
{
    return openFiles_.empty() && saveFiles_.empty() && inputs_.empty() && fonts_.empty() && prints_.empty() &&
        printSetups_.empty() && messages_.empty();
}

// Runs before the answer is taken, so OnAsk can still script the answer to the very question it is
// given, and an unscripted question is in the history before the throw.
void TScriptedDialogs::Record(Asked asked)
{
    history_.push_back(asked);
    if (OnAsk)
        OnAsk(history_.back());
}

bool TScriptedDialogs::OpenFile(QWidget*, TFileDialogSettings& dialog)
{
    Asked asked = Question("OpenFile", {}, dialog.FileName);
    // Copied before the answer is written into dialog, so the history keeps the settings as the
    // caller passed them.
    asked.file = dialog;
    Record(asked);
    const std::optional<QString> answer = Next(openFiles_, asked);
    if (!answer)
        return false;
    dialog.FileName = *answer;
    return true;
}

bool TScriptedDialogs::SaveFile(QWidget*, TFileDialogSettings& dialog)
{
    Asked asked = Question("SaveFile", {}, dialog.FileName);
    asked.file = dialog;
    Record(asked);
    const std::optional<QString> answer = Next(saveFiles_, asked);
    if (!answer)
        return false;
    dialog.FileName = *answer;
    return true;
}

bool TScriptedDialogs::ChooseFont(QWidget*, TFont& font)
{
    const Asked asked = Question("ChooseFont");
    Record(asked);
    const std::optional<TFont> answer = Next(fonts_, asked);
    if (!answer)
        return false;
    font = *answer;
    return true;
}

bool TScriptedDialogs::Print(QWidget*)
{
    const Asked asked = Question("Print");
    Record(asked);
    return Next(prints_, asked);
}

bool TScriptedDialogs::PrintSetup(QWidget*)
{
    const Asked asked = Question("PrintSetup");
    Record(asked);
    return Next(printSetups_, asked);
}

// A maxLength of 0 or less sets no limit; with 4, the answer "abcdef" arrives as "abcd".
bool TScriptedDialogs::InputQuery(QWidget*, const QString& caption, const QString& prompt, QString& value,
                                  int maxLength)
{
    const Asked asked = Question("InputQuery", caption, prompt);
    Record(asked);
    const std::optional<QString> answer = Next(inputs_, asked);
    if (!answer)
        return false;
    // The real field takes no more than maxLength characters.
    value = maxLength > 0 ? answer->left(maxLength) : *answer;
    return true;
}

TModalResult TScriptedDialogs::MessageBox(QWidget*, const QString& caption, const QString& text, TMsgIcon icon,
                                          TMsgButtons buttons, TPosition position)
{
    Asked asked = Question("MessageBox", caption, text);
    asked.icon = icon;
    asked.buttons = buttons;
    asked.position = position;
    Record(asked);
    return Next(messages_, asked);
}

TScriptedDialogs& TScriptedDialogs::Install()
{
    auto scripted = std::make_unique<TScriptedDialogs>();
    // Taken before ownership moves on: the object itself stays in place, so the reference holds
    // for as long as the new owner keeps it.
    TScriptedDialogs& installed = *scripted;
    TApplication::Instance()->SetDialogs(std::move(scripted));
    return installed;
}
