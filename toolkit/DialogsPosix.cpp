#include "DialogsPlatform.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QRegularExpression>
#include <algorithm>

#include "Files.h"
#include "QtText.h"
#include "Unicode.h"

// Qt's own file and font dialogs, the same on every desktop.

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

// What the last file dialog of the run showed (its folder, the folders before it, its
// view), for the next one: Qt would keep it in its settings, which keep nothing.
QByteArray& LastFileDialogState()
{
    static QByteArray state;
    return state;
}

} // namespace

namespace dialogs {

bool RunFileDialog(QWidget* owner, TFileDialogSettings& settings, TFileDialogKind kind)
{
    TFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.restoreState(LastFileDialogState());
    dialog.setAcceptMode(kind == TFileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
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

    const int result = dialog.exec();
    LastFileDialogState() = dialog.saveState();
    if (result != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    settings.FileName = QDir::toNativeSeparators(ToQString(ardelka::ResolveShownFileName(ToU16(chosen.first()))));
    if (const qsizetype index = filters.indexOf(dialog.selectedNameFilter()); index >= 0)
        settings.FilterIndex = static_cast<int>(index) + 1;
    return true;
}

bool RunFontDialog(QWidget* owner, TFont& font)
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

} // namespace dialogs
