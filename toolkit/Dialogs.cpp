/*
 * Answers the program's modal questions with real windows: each call builds a dialog on the stack,
 * runs it to its end and turns the outcome into a bool or a TModalResult. File and font questions
 * go on to the platform's functions in namespace dialogs, while printing, text input and message
 * boxes are built here from Qt's own classes. Printing and page setup work on one shared QPrinter,
 * so what is accepted in one is what the other starts from. Input and message boxes go through a
 * template that can centre them on the screen.
 */
#include "Dialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "DialogsPlatform.h"

QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in pairs, so a last description without a pattern is dropped and an empty
    // filter gives an empty list. "Text|*.txt;*.text|All|*.*" splits into four parts and yields
    // "Text (*.txt *.text)" and "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" means every file, also those without a dot.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Both values go into one arg call, so a "%2" within a description is left as it is.
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return result;
}

namespace {

// A dialog that, asked to, centres itself (its frame, where the window system has told it)
// on its owner's screen as it shows, at the size it shows with (a message box takes its
// size only then).
template <class Dialog>
class TPlacedDialog final : public Dialog {
public:
    TPlacedDialog(TPosition position, QWidget* owner) : Dialog(owner), position_(position) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base class comes first: it settles the size and does Qt's own placing over the
        // owner, which the move below then overrides. For poOwnerFormCenter that placing stands.
        Dialog::showEvent(event);
        if (position_ == TPosition::poScreenCenter && this->screen())
            this->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, this->frameGeometry().size(),
                                           this->screen()->geometry())
                           .topLeft());
    }

private:
    TPosition position_;
};

QMessageBox::Icon QtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

TQtDialogs::TQtDialogs() = default;
// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TQtDialogs::~TQtDialogs() = default;

QPrinter& TQtDialogs::Printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool TQtDialogs::OpenFile(QWidget* owner, TFileDialogSettings& dialog)
{
    return dialogs::RunFileDialog(owner, dialog, dialogs::TFileDialogKind::Open);
}

bool TQtDialogs::SaveFile(QWidget* owner, TFileDialogSettings& dialog)
{
    return dialogs::RunFileDialog(owner, dialog, dialogs::TFileDialogKind::Save);
}

bool TQtDialogs::ChooseFont(QWidget* owner, TFont& font) { return dialogs::RunFontDialog(owner, font); }

bool TQtDialogs::Print(QWidget* owner)
{
    // This only asks: on acceptance the choices are in the shared printer, and the drawing is left
    // to the caller.
    QPrintDialog dialog(&Printer(), owner);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

bool TQtDialogs::PrintSetup(QWidget* owner)
{
    QPageSetupDialog dialog(&Printer(), owner);
    return dialog.exec() == QDialog::Accepted;
}

bool TQtDialogs::InputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value,
                            int maxLength)
{
    TPlacedDialog<QInputDialog> dialog(TPosition::poScreenCenter, owner);
    dialog.setWindowTitle(caption);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    // The field is looked up once the input mode is set, since it must exist by then. Zero or less
    // sets no limit; a longer proposed value is cut to maxLength.
    if (maxLength > 0)
        if (auto* edit = dialog.findChild<QLineEdit*>())
            edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only on OK, so cancelling leaves the caller's value untouched.
    value = dialog.textValue();
    return true;
}

TModalResult TQtDialogs::MessageBox(QWidget* owner, const QString& caption, const QString& text, TMsgIcon icon,
                                    TMsgButtons buttons, TPosition position)
{
    TPlacedDialog<QMessageBox> box(position, owner);
    box.setIcon(QtIcon(icon));
    box.setWindowTitle(caption);
    box.setText(text);
    // Markup in the text, such as "<b>", is shown literally.
    box.setTextFormat(Qt::PlainText);
    // The first entry becomes the default and the last the answer to Esc, so each case must fill
    // the list. For YesNo, Enter gives Yes and Esc gives No.
    std::vector<QMessageBox::StandardButton> order;
    switch (buttons) {
    case TMsgButtons::Ok: order = {QMessageBox::Ok}; break;
    case TMsgButtons::YesNo: order = {QMessageBox::Yes, QMessageBox::No}; break;
    case TMsgButtons::YesNoCancel: order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    }
    for (QMessageBox::StandardButton button : order)
        box.addButton(button);
    box.setDefaultButton(order.front());
    // Esc and the close box answer Cancel where there is one, otherwise the last button.
    box.setEscapeButton(order.back());
    box.exec();
    // Esc counts as a click on the escape button; with no button clicked, the result is None.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return TModalResult::Ok;
    case QMessageBox::Yes: return TModalResult::Yes;
    case QMessageBox::No: return TModalResult::No;
    case QMessageBox::Cancel: return TModalResult::Cancel;
    default: return TModalResult::None;
    }
}
