#include "DialogForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

TDialogForm::TDialogForm(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowModality(Qt::ApplicationModal);
}

TDialogForm::~TDialogForm() = default;

void TDialogForm::SetClientSize(int width, int height) { setFixedSize(width, height); }

TModalResult TDialogForm::ShowModal()
{
    QScreen* screen = nullptr;
    if (QWidget* active = QApplication::activeWindow(); active && active != this) {
        screen = active->screen();
        // Kept above the window it was called from, without a task bar entry of its own.
        create();
        if (windowHandle() && active->windowHandle())
            windowHandle()->setTransientParent(active->windowHandle());
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Moved by hand, so Qt does not place it over a parent instead.
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    modalResult_ = TModalResult::None;
    exec();
    return modalResult_;
}

void TDialogForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    done(result == TModalResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void TDialogForm::Close()
{
    if (isVisible()) {
        SetModalResult(TModalResult::Cancel);
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    if (AllowClose(action) && action == TCloseAction::caFree)
        deleteLater();
}

bool TDialogForm::AllowClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(action);
    return action != TCloseAction::caNone;
}

// Every end of the modal display passes here: accept and reject from the buttons
// and Esc, and the close event of the title bar's close button through reject.
void TDialogForm::done(int result)
{
    TCloseAction action = TCloseAction::caHide;
    if (!AllowClose(action)) {
        modalResult_ = TModalResult::None;
        return;
    }
    if (modalResult_ == TModalResult::None)
        modalResult_ = result == QDialog::Accepted ? TModalResult::Ok : TModalResult::Cancel;
    QDialog::done(result);
    if (action == TCloseAction::caFree)
        deleteLater();
}

void TDialogForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && CancelButton &&
        CancelButton->isVisible() && CancelButton->isEnabled()) {
        CancelButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ActiveControl)
        ActiveControl->setFocus(Qt::ActiveWindowFocusReason);
}
