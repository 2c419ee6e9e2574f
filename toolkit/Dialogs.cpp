#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "Files.h"
#include "QtText.h"
#include "Unicode.h"

QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" means every file, also those without a dot.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return result;
}

namespace {

// A filter of definite extensions ("*.txt"), as opposed to a catch-all such as "*".
bool NamesExtension(const QString& nameFilter)
{
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)$"));
    const QRegularExpressionMatch match = patterns.match(nameFilter);
    if (!match.hasMatch())
        return false;
    const QStringList list = match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(list.begin(), list.end(), [](const QString& pattern) {
        const QString extension = pattern.mid(2);
        return pattern.startsWith(QLatin1String("*.")) && !extension.isEmpty() &&
            !extension.contains(QLatin1Char('*')) && !extension.contains(QLatin1Char('?'));
    });
}

// Qt adds the default extension to every name typed without a dot. Opening, a file that
// exists under the name as typed is taken by that name: the extension is for names that
// do not exist.
class TFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QString extension = defaultSuffix();
        if (acceptMode() == AcceptOpen && !extension.isEmpty()) {
            setDefaultSuffix(QString());
            const QStringList typed = selectedFiles();
            if (typed.size() == 1 && QFileInfo(typed.first()).isFile()) {
                QFileDialog::accept();
                return;
            }
            setDefaultSuffix(extension);
        }
        QFileDialog::accept();
    }
};

bool RunFileDialog(QWidget* owner, TFileDialogSettings& settings, QFileDialog::AcceptMode mode)
{
    TFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // Any name may be typed, also for opening: a missing file is for the caller to report.
    dialog.setFileMode(QFileDialog::AnyFile);

    const QStringList filters = QtNameFilters(settings.Filter);
    QString extension = settings.DefaultExt;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    // The default extension is added only while a filter of definite extensions is chosen.
    const auto followFilter = [&dialog, extension, hasFilters = !filters.isEmpty()](const QString& nameFilter) {
        dialog.setDefaultSuffix(!hasFilters || NamesExtension(nameFilter) ? extension : QString());
    };
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype index = std::clamp<qsizetype>(settings.FilterIndex, 1, filters.size());
        dialog.selectNameFilter(filters[index - 1]);
    }
    followFilter(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    // Qt lists no name that does not decode, and a proposed one can only be shown
    // with U+FFFD for each such byte; the name that comes back is matched to the
    // file it shows, so that the dialog never leads to a file of another name.
    if (!settings.FileName.isEmpty())
        dialog.selectFile(ToQString(ardelka::ShownText(ToU16(settings.FileName))));

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    settings.FileName = QDir::toNativeSeparators(ToQString(ardelka::ResolveShownFileName(ToU16(chosen.first()))));
    if (const qsizetype index = filters.indexOf(dialog.selectedNameFilter()); index >= 0)
        settings.FilterIndex = static_cast<int>(index) + 1;
    return true;
}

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
TQtDialogs::~TQtDialogs() = default;

QPrinter& TQtDialogs::Printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool TQtDialogs::OpenFile(QWidget* owner, TFileDialogSettings& dialog)
{
    return RunFileDialog(owner, dialog, QFileDialog::AcceptOpen);
}

bool TQtDialogs::SaveFile(QWidget* owner, TFileDialogSettings& dialog)
{
    return RunFileDialog(owner, dialog, QFileDialog::AcceptSave);
}

namespace {

// The font as the screen shows it: the face, style and size it was matched to, which the
// font dialog lists even where the font names a family that is not installed.
QFont ShownFont(const QFont& font)
{
    const QFontInfo shown(font);
    QFont result(shown.family());
    result.setStyleName(shown.styleName());
    result.setPointSizeF(shown.pointSizeF());
    result.setUnderline(font.underline());
    result.setStrikeOut(font.strikeOut());
    return result;
}

// The dialog's sizes are whole points.
bool LooksAlike(const QFont& a, const QFont& b)
{
    const QFontInfo x(a), y(b);
    return x.family() == y.family() && x.styleName() == y.styleName() && x.pointSize() == y.pointSize() &&
        x.underline() == y.underline() && x.strikeOut() == y.strikeOut();
}

} // namespace

bool TQtDialogs::ChooseFont(QWidget* owner, TFont& font)
{
    // Qt's font dialog offers strikeout and underline but no colour: the colour stays as passed.
    const QFont shown = ShownFont(font.Font);
    QFontDialog dialog(shown, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Taken as it was shown, the font stays as it was, its name and exact size included.
    if (!LooksAlike(dialog.selectedFont(), shown))
        font.Font = dialog.selectedFont();
    return true;
}

bool TQtDialogs::Print(QWidget* owner)
{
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
    if (maxLength > 0)
        if (auto* edit = dialog.findChild<QLineEdit*>())
            edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return false;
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
    box.setTextFormat(Qt::PlainText);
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
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return TModalResult::Ok;
    case QMessageBox::Yes: return TModalResult::Yes;
    case QMessageBox::No: return TModalResult::No;
    case QMessageBox::Cancel: return TModalResult::Cancel;
    default: return TModalResult::None;
    }
}
