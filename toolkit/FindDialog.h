#pragma once
// The find and replace dialogs: modeless, owned by a window and above it. The
// dialog object keeps its settings for as long as it lives; its window exists only
// while the dialog is open, and reopens where it was closed.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

class TFindDialog {
public:
    enum class TKind { Find, Replace };
    // The longest search or replacement text that can be entered.
    static constexpr int kMaxTextLength = 255;

    TFindDialog(TKind kind, QWidget* owner);
    ~TFindDialog();
    TFindDialog(const TFindDialog&) = delete;
    TFindDialog& operator=(const TFindDialog&) = delete;

    // Settings: what the dialog shows when it opens, and what its last button press
    // left there. A replace dialog always searches down.
    QString FindText;
    QString ReplaceText;
    bool MatchCase = false;
    bool WholeWord = false;
    bool Down = true;
    // Where the dialog's frame stood when it was last closed; none before.
    std::optional<QPoint> Position;

    TKind Kind() const { return kind_; }
    // Opens the dialog, or only raises it when it is open.
    void Execute();
    // Closes it as Storno does.
    void CloseDialog();
    // The open dialog's window; null while closed.
    QDialog* Window() const;

    // Button presses, after the dialog's fields have been taken into the settings.
    std::function<void()> OnFind;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;

private:
    class TWindow;
    void Closed(QPoint position);
    // Where a dialog of this size first shows: centred on the monitor of the active
    // window, a third of the free height above it.
    QPoint FirstPosition(const QDialog& window) const;

    TKind kind_;
    QPointer<QWidget> owner_;
    QPointer<TWindow> window_;
};
