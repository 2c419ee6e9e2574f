#include "uMain.h"
#include "MainDescription.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QScopeGuard>
#include <filesystem>
#include <memory>
#include <optional>

#include "Application.h"
#include "Bitmaps.h"
#include "CommandGate.h"
#include "Files.h"
#include "ProgressDisplay.h"
#include "QtText.h"
#include "TextFile.h"
#include "Texts.h"
#include "Unicode.h"

using namespace ardelka;

namespace {

// The About window's logo, stored with the window's description.
const QString kAboutLogo = QStringLiteral(":/forms/AboutLogo.bmp");

const QString kFileFilter = QStringLiteral("Textové soubory|*.txt|Všechny soubory|*.*");
const QString kDefaultExt = QStringLiteral(".txt");

// Shows the wait cursor while a load or a save runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

TApplication& App() { return *TApplication::Instance(); }

// What the progress of a load or a save says, with the file's name without its folder.
QString ProgressText(const QString& what, const QString& fileName)
{
    return what.arg(ToQString(ShownText(ToU16(QFileInfo(fileName).fileName()))));
}

// The locale's time separator: what stands between the hours and the minutes
// of its short time format.
QString TimeSeparator()
{
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format[i] != u'h' && format[i] != u'H')
        ++i;
    while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
        ++i;
    QString separator;
    for (; i < format.size() && format[i] != u'm'; ++i) {
        if (format[i] != u'\'')
            separator += format[i];
    }
    return separator;
}

bool NameDoesNotExist(const QString& fileName)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(FileSystemPath(ToU16(fileName)), error);
    return status.type() == std::filesystem::file_type::not_found;
}

} // namespace

TfrmMain::TfrmMain(std::vector<QString> params, std::unique_ptr<TextFileLoad> loadAhead, QWidget* parent)
    : TForm(parent), params_(std::move(params)), loadAhead_(std::move(loadAhead))
{
    CreateComponents();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The menu entries unlink from the actions as they go.
    delete MainMenu1;
    delete ActionList1;
}

void TfrmMain::CreateComponents()
{
    SetCaption(QStringLiteral("Bez názvu - Ardelka"));

    StatusBar1 = new TStatusBar(this);
    setStatusBar(StatusBar1);

    Memo1 = new TMemo(this);
    setCentralWidget(Memo1);
    TFont font;
    font.Font.setFamilies({QStringLiteral("Consolas")});
    font.Font.setStyleHint(QFont::Monospace);
    font.Font.setPixelSize(15);
    font.Color = Memo1->palette().color(QPalette::Text);
    Memo1->SetFont(font);
    Memo1->SetScrollBars(TScrollStyle::ssVertical);
    Memo1->SetWordWrap(true);
    Memo1->SetModified(false);
    Memo1->SetEditProgress(App().Title(), QStringLiteral("Vkládání textu…"));
    Memo1->OnChange = [this] { Memo1Change(); };
    Memo1->OnKeyUp = [this](int, Qt::KeyboardModifiers) { Memo1KeyUp(); };
    Memo1->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Memo1MouseUp(); };

    Q_ASSERT_X(DescriptionFaults(MainActionRows(), MainMenuRows()).empty(), "TfrmMain",
               "the window's description has faults: see DescriptionFaults");

    ActionList1 = new TActionList;
    for (const TActionRow& row : MainActionRows()) {
        auto action = row.create(*this, QString::fromUtf8(row.name), App().Dialogs());
        action->Category = QString::fromUtf8(row.category);
        action->Caption = QString::fromUtf8(row.caption);
        action->ShortCut = row.shortCut;
        action->ImageIndex = row.imageIndex;
        action->Hint = QString::fromUtf8(row.hint);
        ActionList1->Add(std::move(action));
    }

    for (TEditAction* action :
         std::initializer_list<TEditAction*>{EditCut1, EditCopy1, EditPaste1, EditSelectAll1, EditUndo1, EditDelete1,
                                             SearchFind1, SearchFindNext1, SearchReplace1})
        action->Target = Memo1;
    SearchFindNext1->SearchFind = SearchFind1;
    for (TFileDialogSettings* dialog : {&FileOpen1->Dialog, &FileSaveAs1->Dialog}) {
        dialog->Filter = kFileFilter;
        dialog->DefaultExt = kDefaultExt;
    }

    MainMenu1 = new TMainMenu;
    TMenuItem* menu = nullptr;
    std::vector<std::pair<TMenuItem*, const TMenuRow*>> entries;
    for (const TMenuRow& row : MainMenuRows()) {
        auto item = std::make_unique<TMenuItem>(QString::fromUtf8(row.name), QString::fromUtf8(row.caption));
        item->ShortCut = row.shortCut;
        item->Visible = row.visible;
        TMenuItem* added = row.depth == 0 ? MainMenu1->Add(std::move(item)) : menu->Add(std::move(item));
        if (row.depth == 0)
            menu = added;
        this->*row.field = added;
        entries.emplace_back(added, &row);
    }
    // Entries take what they do not store from their actions once everything exists.
    for (auto& [item, row] : entries) {
        if (row->action)
            item->SetAction(ActionList1->Find(QString::fromUtf8(row->action)));
    }

    // Event bindings.
    New1->OnClick = [this] { New1Click(); };
    DateTime1->OnClick = [this] { DateTime1Click(); };
    FileOpen1->OnAccept = [this] { FileOpen1Accept(); };
    FileSaveAs1->OnAccept = [this] { FileSaveAs1Accept(); };
    FileSave->OnExecute = [this] { FileSaveExecute(); };
    FileSave->OnUpdate = [this] { FileSaveUpdate(); };
    WordWrap->OnExecute = [this] { WordWrapExecute(); };
    WordWrap->OnUpdate = [this] { WordWrapUpdate(); };
    GoToLine->OnExecute = [this] { GoToLineExecute(); };
    GoToLine->OnUpdate = [this] { GoToLineUpdate(); };
    DialogFontEdit1->BeforeExecute = [this] { DialogFontEdit1BeforeExecute(); };
    DialogFontEdit1->OnAccept = [this] { DialogFontEdit1Accept(); };
    DialogPrintDlg1->OnAccept = [this] { DialogPrintDlg1Accept(); };
    DialogPrintDlg1->OnUpdate = [this] { DialogPrintDlg1Update(); };
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnDropFiles = [this](const QStringList& files) { FormDropFiles(files); };

    // In their stored order: ShowModal False fills the still hidden About window
    // once, before the button settings that reach it at once.
    AboutBox1 = new TAboutBox(this);
    AboutBox1->SetLogoPicture(LoadBitmapFile(kAboutLogo));
    AboutBox1->SetProductName(QStringLiteral("Ardelka"));
    AboutBox1->SetYourCompanyName(QStringLiteral("Kavrin"));
    AboutBox1->SetOtherTM(true);
    AboutBox1->SetOtherText(QStringLiteral("Ardelka je malý a rychlý editor prostého textu, který pozná kódování "
                                           "souboru a uloží jej tak, jak jej našel."));
    AboutBox1->SetFormCaption(QStringLiteral("O aplikaci Ardelka"));
    AboutBox1->SetRegistredFrom(2011);
    AboutBox1->SetRegistredUpto(2026);
    AboutBox1->SetShowModal(false);
    AboutBox1->SetInfBtn(false);
    AboutBox1->SetWWWBtn(true);
    AboutBox1->SetInfBtnCaption(QStringLiteral("&Informace..."));
    AboutBox1->SetWWWBtnCaption(QStringLiteral("Web aplikace"));
    AboutBox1->SetURL(QStringLiteral("https://ardelka.example.com/"));
    About1->OnClick = [this] { About1Click(); };

    // Reads the version when created and once more with the window's settings applied.
    RzVersionInfo1 = new TVersionInfo(this);
    RzVersionInfo1->Loaded();

    MainMenu1->Attach(menuBar());
    SetCommandSources(MainMenu1, ActionList1);

    // The design size, for window systems that choose none.
    resize(706, 380 + menuBar()->sizeHint().height());
}

// ---- Start-up ----

QString TfrmMain::OpenAfterRun(const std::vector<QString>& params)
{
    return params.size() == 1 ? params.front() : QString();
}

void TfrmMain::FormCreate() { FOpenAfterRun = OpenAfterRun(params_); }

void TfrmMain::FormShow()
{
    if (FOpenAfterRun.isEmpty())
        return;
    OpenDocument(FOpenAfterRun);
}

void TfrmMain::FormDropFiles(const QStringList& files)
{
    if (!files.isEmpty())
        OpenDocument(files.front());
}

// ---- Caption and status bar ----

void TfrmMain::SetFileName(const QString& name)
{
    FFileName = name;
    FileSaveAs1->Dialog.FileName = FFileName;
    FileOpen1->Dialog.FileName = FFileName;
    SetCaption(ToQString(CaptionText(ShownText(ToU16(FFileName)), false)));
}

void TfrmMain::UpdateCaption() { SetCaption(ToQString(CaptionText(ShownText(ToU16(FFileName)), Memo1->Modified()))); }

void TfrmMain::Memo1Change()
{
    if (!FLoading)
        UpdateCaption();
}

QString TfrmMain::EncodingDisplayName() const { return ToQString(ardelka::EncodingDisplayName(FEncoding, FHasBOM)); }

void TfrmMain::UpdateStatusBar()
{
    const TCaretPos pos = Memo1->CaretPos();
    StatusBar1->SetSimpleText(ToQString(StatusText(pos.Y + 1, pos.X + 1, ToU16(EncodingDisplayName()))));
}

void TfrmMain::Memo1KeyUp() { UpdateStatusBar(); }

void TfrmMain::Memo1MouseUp() { UpdateStatusBar(); }

// ---- Loading ----

void TfrmMain::FileOpen1Accept() { OpenDocument(FileOpen1->Dialog.FileName); }

// Names the document, loads it, and puts the earlier document's name and
// encoding back when an existing file fails to load, so that a later Save
// cannot write the old text over that file.
void TfrmMain::OpenDocument(const QString& name)
{
    const QString oldFileName = FFileName;
    const QString oldCaption = Caption();
    const TEncoding* oldEncoding = FEncoding;
    const bool oldHasBOM = FHasBOM;

    SetFileName(name);
    FLoading = true;
    try {
        LoadFile(FFileName);
    } catch (...) {
        FLoading = false;
        if (!NameDoesNotExist(name)) {
            SetFileName(oldFileName);
            SetCaption(oldCaption);
            FEncoding = oldEncoding;
            FHasBOM = oldHasBOM;
            UpdateStatusBar();
        }
        throw;
    }
    FLoading = false;
}

void TfrmMain::LoadFile(const QString& AFileName)
{
    WaitCursor wait;
    // Commands wait for the whole load, its warning box included.
    const TCommandGate::Work loading;
    // Gone before a warning, an error box or the window shows.
    std::optional<TProgressDisplay> progress(std::in_place, App().Title(),
                                             ProgressText(QStringLiteral("Otevírání souboru %1…"), AFileName));
    std::exception_ptr failure;
    TextFileLoad::Found found;
    // The rows of the file's first lines are measured while the rest is read and decoded,
    // so that counting the rows of the whole text finds them done.
    TMemoRowCounter::Measures measures = Memo1->RowMeasuresFor(LoadedTextFont().Font);
    try {
        // Read and decoded beside the window, which stays painted; filled into the editor
        // here. Meanwhile nothing may edit the text that the file is about to replace.
        const std::u16string name = ToU16(AFileName);
        Memo1->SetReadOnly(true);
        const auto editable = qScopeGuard([this] { Memo1->SetReadOnly(false); });
        // The file named at start-up has been loading since before the window was built.
        std::unique_ptr<TextFileLoad> load = std::move(loadAhead_);
        if (!load || load->FileName() != name)
            load = std::make_unique<TextFileLoad>(name);
        progress->Run(0, 0.8, [&](const ProgressFn& report) {
            found =
                load->Take(report, [&measures](std::u16string_view firstLines, const std::function<bool()>& loaded) {
                    measures.Learn(firstLines, loaded);
                });
        });
        failure = found.failure;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!found.leftovers.empty()) {
        progress.reset();
        WarnOfSaveLeftovers(AFileName, found.leftovers);
    }
    // A file that was read but not decoded is still taken for what it was detected as.
    TakeEncoding(found.detected);
    if (!failure) {
        try {
            // The rows are counted inside: the bar moves on, nothing else may run.
            ShowLoadedText(std::move(found.loaded.text), std::move(measures), [&progress](double counted) {
                if (progress)
                    progress->Paint(0.8 + 0.2 * counted);
            });
            if (progress)
                progress->Step(1);
            FDroppedFrom = found.loaded.dropped ? AFileName : QString();
            FDroppedNul = found.loaded.cutAtNul;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    progress.reset();
    UpdateStatusBar();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmMain::WarnOfSaveLeftovers(const QString& fileName, const std::vector<SaveLeftover>& leftovers)
{
    std::vector<LeftoverLine> lines;
    for (const SaveLeftover& leftover : leftovers) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(leftover.modified).toLocalTime();
        lines.push_back({ShownText(leftover.fileName), leftover.size,
                         LocalDateTime{when.date().year(), when.date().month(), when.date().day(), when.time().hour(),
                                       when.time().minute()},
                         leftover.kind});
    }
    const std::u16string shownName = ShownText(ToU16(QFileInfo(fileName).fileName()));
    App().Dialogs().MessageBox(this, App().Title(), ToQString(SaveLeftoversText(shownName, lines)), TMsgIcon::Warning,
                               TMsgButtons::Ok);
}

void TfrmMain::TakeEncoding(const DetectedEncoding& detected)
{
    if (detected.encoding == nullptr)
        return;
    FEncoding = detected.encoding;
    FHasBOM = detected.hasBOM;
}

TFont TfrmMain::LoadedTextFont() const
{
    TFont font = Memo1->Font();
    font.Font.setFamilies({QStringLiteral("Consolas")});
    font.Font.setPointSize(10);
    return font;
}

void TfrmMain::ShowLoadedText(std::u16string&& text, TMemoRowCounter::Measures&& measures,
                              const std::function<void(double)>& counted)
{
    // The font goes in before the text, so the rows are laid out once, in it.
    Memo1->TakeRowMeasures(std::move(measures));
    Memo1->SetFont(LoadedTextFont());
    Memo1->SetLinesText(std::move(text), counted);
    Memo1->SetModified(false);
}

// ---- Saving ----

bool TfrmMain::ConfirmAnsiLoss()
{
    return App().Dialogs().MessageBox(
               this, App().Title(),
               QStringLiteral("Dokument obsahuje znaky, které v kódování ANSI nelze uložit. V souboru "
                              "budou nahrazeny jinými znaky. Chcete přesto uložit?"),
               TMsgIcon::Warning, TMsgButtons::YesNo) == TModalResult::Yes;
}

bool TfrmMain::OntoDroppedFile(const QString& fileName) const
{
    return !FDroppedFrom.isEmpty() && SameFile(ToU16(fileName), ToU16(FDroppedFrom));
}

bool TfrmMain::ConfirmDroppedLoss()
{
    // A NUL takes the rest of its line with it: say so, not only that characters went.
    const QString text = FDroppedNul
        ? QStringLiteral("Soubor obsahoval znaky NUL. Text za nimi až do konce řádku nebyl při otevření načten "
                         "a uložením bude ze souboru odstraněn. Chcete přesto uložit?")
        : QStringLiteral("Soubor obsahoval znaky, které editor nedokáže zobrazit, a ty byly při otevření "
                         "vynechány. Uložením budou ze souboru odstraněny. Chcete přesto uložit?");
    return App().Dialogs().MessageBox(this, App().Title(), text, TMsgIcon::Warning, TMsgButtons::YesNo) ==
        TModalResult::Yes;
}

bool TfrmMain::SaveToFile(const QString& fileName, bool hasBOM)
{
    WaitCursor wait;
    TProgressDisplay progress(App().Title(), ProgressText(QStringLiteral("Ukládání souboru %1…"), fileName));
    const std::u16string name = ToU16(fileName);
    const TEncoding* encoding = FEncoding;
    // The text as it stands now, read in place piece by piece. No input reaches the editor
    // meanwhile, but a screen reader may still edit it: such an edit goes to the editor,
    // not into this file.
    const TextStore& store = Memo1->Store();
    const unsigned long long revision = store.Revision();
    const TextSnapshot text = store.Snapshot();
    progress.Run(0, 1, [&](const ProgressFn& report) { SaveTextFile(name, text, encoding, hasBOM, report); });
    return store.Revision() == revision;
}

void TfrmMain::FileSaveExecute()
{
    const bool ontoDropped = OntoDroppedFile(FFileName);
    if (ontoDropped && !ConfirmDroppedLoss())
        return;
    if (SaveReplacesCharacters(FEncoding, Memo1->Store()) && !ConfirmAnsiLoss())
        return;
    // UTF-8 keeps the mark as the file had it.
    const bool written = SaveToFile(FFileName, FHasBOM);
    if (ontoDropped)
        FDroppedFrom.clear(); // the file no longer holds what was dropped
    // An edit made while the file was written is not in it: the document stays modified.
    if (written)
        Memo1->SetModified(false);
    UpdateCaption();
}

void TfrmMain::FileSaveUpdate() { FileSave->SetEnabled(!FFileName.isEmpty()); }

void TfrmMain::FileSaveAs1Accept()
{
    // Asked before anything changes, so that No leaves the document as it was.
    const QString chosen = FileSaveAs1->Dialog.FileName;
    const bool ontoDropped = OntoDroppedFile(chosen);
    if (ontoDropped && !ConfirmDroppedLoss())
        return;
    if (SaveReplacesCharacters(FEncoding, Memo1->Store()) && !ConfirmAnsiLoss())
        return;
    SetFileName(chosen);
    // Also when the write fails: the caption keeps saying that the document is unsaved.
    const auto caption = qScopeGuard([this] { UpdateCaption(); });
    if (FEncoding == nullptr)
        FEncoding = TEncoding::ANSI();
    // Save As writes UTF-8 always with its mark.
    const bool written = SaveToFile(FFileName, true);
    if (ontoDropped)
        FDroppedFrom.clear();
    if (written)
        Memo1->SetModified(false);
}

// ---- Closing and New ----

void TfrmMain::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    if (!Memo1->Modified())
        return;
    switch (App().Dialogs().MessageBox(this, QStringLiteral("Uložit změny"),
                                       QStringLiteral("Soubor byl změněn. Chcete uložit změny?"), TMsgIcon::Question,
                                       TMsgButtons::YesNoCancel)) {
    case TModalResult::Cancel: CanClose = false; break;
    case TModalResult::Yes:
        if (!FFileName.isEmpty())
            FileSaveExecute();
        else
            FileSaveAs1->Execute();
        CanClose = !Memo1->Modified();
        break;
    default: break;
    }
}

void TfrmMain::New1Click()
{
    SetFileName(QString());
    Memo1->Clear();
    Memo1->SetModified(false);
    FEncoding = TEncoding::ANSI();
    FDroppedFrom.clear();
}

// ---- Word wrap, go to line, time and date, font, print ----

void TfrmMain::WordWrapExecute()
{
    Memo1->SetWordWrap(!Memo1->WordWrap());
    Memo1->SetScrollBars(Memo1->WordWrap() ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
}

void TfrmMain::WordWrapUpdate() { WordWrap->SetChecked(Memo1->WordWrap()); }

void TfrmMain::GoToLineUpdate() { GoToLine->SetEnabled(!Memo1->WordWrap()); }

void TfrmMain::GoToLineExecute()
{
    QString entry;
    if (!App().Dialogs().InputQuery(this, QStringLiteral("Go to line number"), QStringLiteral("Specify a line number"),
                                    entry, 255))
        return;
    const int n = StrToIntDef(ToU16(entry), -1);
    if (n == -1)
        return;
    // Numbers below -1 ask for no line that exists.
    const long long index = n < -1 ? -1 : Memo1->LineIndex(static_cast<long long>(n) - 1);
    // No such line: the selection goes, the caret stays where it is.
    Memo1->SetSelStart(index >= 0 ? index : Memo1->CaretPosition());
}

void TfrmMain::DateTime1Click()
{
    const QDateTime now = QDateTime::currentDateTime();
    const LocalDateTime when{now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                             now.time().minute()};
    Memo1->ReplaceSel(FormatTimeDate(when, ToU16(TimeSeparator())), false);
}

void TfrmMain::DialogFontEdit1BeforeExecute() { DialogFontEdit1->DialogFont = Memo1->Font(); }

void TfrmMain::DialogFontEdit1Accept() { Memo1->SetFont(DialogFontEdit1->DialogFont); }

void TfrmMain::DialogPrintDlg1Update() { Print1->Enabled = !Memo1->IsEmpty(); }

void TfrmMain::DialogPrintDlg1Accept()
{
    App().Dialogs().MessageBox(this, App().Title(), QStringLiteral("Not implemented"), TMsgIcon::None, TMsgButtons::Ok,
                               TPosition::poScreenCenter);
}

// ---- About ----

void TfrmMain::About1Click()
{
    AboutBox1->SetOther(ToQString(VersionLine(RzVersionInfo1->MajorVersion(), RzVersionInfo1->MinorVersion(),
                                              RzVersionInfo1->Release(), RzVersionInfo1->Build())));
    AboutBox1->SetShowModal(true);
}
