#pragma once
// A fixed-size dialog window shown modally, closing as the toolkit's forms do:
// every way out (a button, Esc, the title bar's close button, Close()) asks
// OnClose what to do with the window, and hiding it is the default.
#include <QDialog>
#include <functional>

#include "Dialogs.h"

class QPushButton;

// What a window does once it is asked to close.
enum class TCloseAction { caNone, caHide, caFree };

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(QWidget* parent = nullptr);
    ~TDialogForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // The client area in logical pixels (pixels at 96 DPI); the user cannot resize it.
    void SetClientSize(int width, int height);

    // The control that has the focus when the window is shown.
    QWidget* ActiveControl = nullptr;
    // Esc presses this button.
    QPushButton* CancelButton = nullptr;

    // Asked at every close; caNone keeps the window open, caFree deletes it later.
    std::function<void(TCloseAction& action)> OnClose;

    // Centres the window on the screen of the active window, shows it modally
    // over the application and returns once it has closed.
    TModalResult ShowModal();
    // Ends a modal display with this result, through OnClose.
    void SetModalResult(TModalResult result);
    // Asks the window to close: OnClose runs even when the window is hidden already.
    void Close();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Runs OnClose; false when the window is to stay open.
    bool AllowClose(TCloseAction& action);

    TModalResult modalResult_ = TModalResult::None;
};
