/*
 * Shows the search settings in a modeless window and passes button presses to the caller's
 * handlers. Execute builds a TWindow, which fills its fields from the TFindDialog; a command
 * button first copies the fields back and then calls its handler, so handlers read the settings
 * and not the controls. Rejecting the window, from Storno or CloseDialog, emits finished, which
 * stores the window's place, clears window_ and schedules the deletion. Edits not followed by a
 * command button are lost on closing.
 */
#include "FindDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A box for one line of at most the dialog's length; a pasted line break ends the line.
QLineEdit* TextBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(TFindDialog::kMaxTextLength);
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        // Cutting at the first break, "ab\ncd" to "ab", emits textChanged again; the nested call
        // finds no break, which ends the recursion.
        if (lineEnd >= 0)
            box->setText(text.left(lineEnd));
    });
    return box;
}

} // namespace

// Works on the settings through a reference to its TFindDialog. The controls belong to Qt's parent
// tree. replaceBox_, replaceOne_ and replaceAll_ stay null in a find dialog, up_ and down_ in a
// replace dialog, so code shared by both kinds tests them first.
class TFindDialog::TWindow : public QDialog {
public:
    TWindow(TFindDialog& owner, QWidget* parent) : QDialog(parent), dialog_(owner)
    {
        const bool replace = owner.Kind() == TKind::Replace;
        setWindowTitle(replace ? QStringLiteral("Nahradit") : QStringLiteral("Najít"));
        setModal(false);

        auto* fields = new QGridLayout;
        findBox_ = TextBox(this);
        auto* findLabel = new QLabel(QStringLiteral("&Najít:"), this);
        findLabel->setBuddy(findBox_);
        fields->addWidget(findLabel, 0, 0);
        fields->addWidget(findBox_, 0, 1);
        if (replace) {
            replaceBox_ = TextBox(this);
            auto* replaceLabel = new QLabel(QStringLiteral("Na&hradit čím:"), this);
            replaceLabel->setBuddy(replaceBox_);
            fields->addWidget(replaceLabel, 1, 0);
            fields->addWidget(replaceBox_, 1, 1);
        }
        wholeWord_ = new QCheckBox(QStringLiteral("Pouze &celá slova"), this);
        matchCase_ = new QCheckBox(QStringLiteral("&Rozlišovat malá a velká písmena"), this);
        auto* options = new QVBoxLayout;
        options->addWidget(wholeWord_);
        options->addWidget(matchCase_);
        options->addStretch();
        auto* lower = new QHBoxLayout;
        lower->addLayout(options);
        if (!replace) {
            auto* direction = new QGroupBox(QStringLiteral("Směr"), this);
            // Having the group box as their common parent makes the two radio buttons exclude each
            // other.
            up_ = new QRadioButton(QStringLiteral("N&ahoru"), direction);
            down_ = new QRadioButton(QStringLiteral("D&olů"), direction);
            auto* choices = new QHBoxLayout(direction);
            choices->addWidget(up_);
            choices->addWidget(down_);
            lower->addWidget(direction, 0, Qt::AlignTop);
        }
        // Spans both columns, below one field row in a find dialog and two in a replace dialog.
        fields->addLayout(lower, replace ? 2 : 1, 0, 1, 2);

        auto* buttons = new QVBoxLayout;
        findNext_ = new QPushButton(QStringLiteral("Najít &další"), this);
        findNext_->setDefault(true);
        buttons->addWidget(findNext_);
        // The handler is looked up at the click, so one assigned while the window is open takes
        // effect.
        connect(findNext_, &QPushButton::clicked, this, [this] { Press(dialog_.OnFind); });
        if (replace) {
            replaceOne_ = new QPushButton(QStringLiteral("Nahr&adit"), this);
            replaceAll_ = new QPushButton(QStringLiteral("Nahradit &vše"), this);
            buttons->addWidget(replaceOne_);
            buttons->addWidget(replaceAll_);
            connect(replaceOne_, &QPushButton::clicked, this, [this] { Press(dialog_.OnReplace); });
            connect(replaceAll_, &QPushButton::clicked, this, [this] { Press(dialog_.OnReplaceAll); });
        }
        auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
        buttons->addStretch();

        auto* whole = new QHBoxLayout(this);
        whole->addLayout(fields, 1);
        whole->addLayout(buttons);
        // Holds the window at its size hint, so the user can't resize it.
        whole->setSizeConstraint(QLayout::SetFixedSize);

        connect(findBox_, &QLineEdit::textChanged, this, [this] { EnableButtons(); });
        Fill();
    }

    // Shows the settings.
    void Fill()
    {
        findBox_->setText(dialog_.FindText);
        findBox_->selectAll();
        if (replaceBox_)
            replaceBox_->setText(dialog_.ReplaceText);
        wholeWord_->setChecked(dialog_.WholeWord);
        matchCase_->setChecked(dialog_.MatchCase);
        if (down_) {
            down_->setChecked(dialog_.Down);
            up_->setChecked(!dialog_.Down);
        }
        // An empty box given empty text emits no textChanged, so the buttons' first state has to
        // be set here.
        EnableButtons();
    }

private:
    // Takes the fields into the settings, then runs the button's command.
    void Press(const std::function<void()>& command)
    {
        // Storno doesn't come through here, so after it the settings keep the values of the last
        // command.
        dialog_.FindText = findBox_->text();
        if (replaceBox_)
            dialog_.ReplaceText = replaceBox_->text();
        dialog_.WholeWord = wholeWord_->isChecked();
        dialog_.MatchCase = matchCase_->isChecked();
        dialog_.Down = down_ ? down_->isChecked() : true;
        if (command)
            command();
    }

    void EnableButtons()
    {
        // Reads the box and not the signal's text, which can be out of date once TextBox has cut a
        // pasted line break.
        const bool any = !findBox_->text().isEmpty();
        for (QPushButton* button : {findNext_, replaceOne_, replaceAll_})
            if (button)
                button->setEnabled(any);
    }

    TFindDialog& dialog_;
    QLineEdit* findBox_ = nullptr;
    QLineEdit* replaceBox_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QPushButton* findNext_ = nullptr;
    QPushButton* replaceOne_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
};

TFindDialog::TFindDialog(TKind kind, QWidget* owner) : kind_(kind), owner_(owner) {}

// An owner that is destroyed first deletes the window as its child; the QPointer is then null and
// this delete does nothing. TWindow must be a complete type here.
TFindDialog::~TFindDialog() { delete window_.data(); }

QDialog* TFindDialog::Window() const { return window_.data(); }

void TFindDialog::Execute()
{
    // An open window isn't refilled: settings the caller changes meanwhile appear at the next
    // opening.
    if (!window_) {
        window_ = new TWindow(*this, owner_);
        TWindow* window = window_;
        QObject::connect(window, &QDialog::finished, window, [this, window] {
            // The window goes; the settings and where it stood stay.
            if (window_ == window)
                Closed(window->pos());
            // A handler may close the dialog from inside Press; deferring the deletion keeps the
            // window alive until control is back in the event loop.
            window->deleteLater();
        });
        // Sized before it is placed, because FirstPosition works from the window's size.
        window->adjustSize();
        window->move(Position ? *Position : FirstPosition(*window));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TFindDialog::CloseDialog()
{
    // reject() emits finished before it returns, so window_ is already null afterwards.
    if (window_)
        window_->reject();
}

void TFindDialog::Closed(QPoint position)
{
    // Comes from pos(), which like move() means the frame's corner, so reopening here doesn't
    // shift the window.
    Position = position;
    window_ = nullptr;
}

QPoint TFindDialog::FirstPosition(const QDialog& window) const
{
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect monitor = screen->geometry();
    const QSize size = window.frameGeometry().size();
    // On a 1920x1080 monitor a 400x180 dialog gets x = (1920 - 400) / 2 = 760 and y = (1080 - 180)
    // / 3 = 300; left() and top() carry this over to a monitor that doesn't start at 0,0.
    return {monitor.left() + (monitor.width() - size.width()) / 2,
            monitor.top() + (monitor.height() - size.height()) / 3};
}
