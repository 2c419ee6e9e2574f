#include "uMain.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMenuBar>
#include <filesystem>
#include <memory>

#include "Application.h"
#include "Bitmaps.h"
#include "Files.h"
#include "QtText.h"
#include "TextFile.h"
#include "Texts.h"
#include "Unicode.h"

using namespace ardelka;

namespace {

// ---- The window's stored description ----

enum class ActionClass {
    Action, FileOpen, FileSaveAs, FileExit, EditCut, EditCopy, EditPaste, EditSelectAll, EditUndo,
    EditDelete, FontEdit, SearchFind, SearchFindNext, SearchReplace, PrintDlg, FilePrintSetup
};

struct ActionRow {
    const char* name;
    ActionClass cls;
    const char* category;
    const char* caption;
    TShortCut shortCut;
    int imageIndex;
    const char* hint;
};

const ActionRow kActionRows[] = {
    {"FileOpen1", ActionClass::FileOpen, "File", "&Open...", 16463, 7, "Open|Opens an existing file"},
    {"FileSaveAs1", ActionClass::FileSaveAs, "File", "Save &As...", 0, 30, "Save As|Saves the active file with a new name"},
    {"FileExit1", ActionClass::FileExit, "File", "E&xit", 0, 43, "Exit|Quits the application"},
    {"EditCut1", ActionClass::EditCut, "Edit", "Cu&t", 16472, 0, "Cut|Cuts the selection and puts it on the Clipboard"},
    {"EditCopy1", ActionClass::EditCopy, "Edit", "&Copy", 16451, 1, "Copy|Copies the selection and puts it on the Clipboard"},
    {"EditPaste1", ActionClass::EditPaste, "Edit", "&Paste", 16470, 2, "Paste|Inserts Clipboard contents"},
    {"EditSelectAll1", ActionClass::EditSelectAll, "Edit", "Select &All", 16449, -1, "Select All|Selects the entire document"},
    {"EditUndo1", ActionClass::EditUndo, "Edit", "&Undo", 16474, 3, "Undo|Reverts the last action"},
    {"EditDelete1", ActionClass::EditDelete, "Edit", "&Delete", 46, 5, "Delete|Erases the selection"},
    {"DialogFontEdit1", ActionClass::FontEdit, "Dialog", "Select &Font...", 0, -1, "Font Select"},
    {"SearchFind1", ActionClass::SearchFind, "Search", "&Find...", 16454, 34, "Find|Finds the specified text"},
    {"SearchFindNext1", ActionClass::SearchFindNext, "Search", "Find &Next", 114, 33, "Find Next|Repeats the last find"},
    {"SearchReplace1", ActionClass::SearchReplace, "Search", "&Replace", 0, 32, "Replace|Replaces specific text with different text"},
    {"FileSave", ActionClass::Action, "File", "&Save", 0, -1, ""},
    {"WordWrap", ActionClass::Action, "", "&Word Wrap", 0, -1, ""},
    {"GoToLine", ActionClass::Action, "", "&Go to...", 0, -1, ""},
    {"DialogPrintDlg1", ActionClass::PrintDlg, "Dialog", "&Print...", 16464, 14, ""},
    {"FilePrintSetup1", ActionClass::FilePrintSetup, "File", "Print Set&up...", 0, -1, "Print Setup"},
};

struct MenuRow {
    int depth; // 0: a menu of the bar, 1: an entry of that menu
    const char* name;
    const char* caption; // empty: none stored
    TShortCut shortCut;  // own shortcut, 0: none stored
    const char* action;  // linked action, or null
    bool visible;
};

const MenuRow kMenuRows[] = {
    {0, "File1", "&Soubor", 0, nullptr, true},
    {1, "New1", "Nový", 16462, nullptr, true},
    {1, "Open1", "Otevřít...", 0, "FileOpen1", true},
    {1, "Save1", "Uložit", 16467, "FileSave", true},
    {1, "SaveAs1", "Uložit jako...", 24659, "FileSaveAs1", true},
    {1, "N2", "-", 0, nullptr, true},
    {1, "Print1", "Tisk...", 0, "DialogPrintDlg1", true},
    {1, "PrintSetup1", "", 0, "FilePrintSetup1", false},
    {1, "N1", "-", 0, nullptr, true},
    {1, "Exit1", "Ukončit", 32883, "FileExit1", true},
    {0, "Edit1", "Úpr&avy", 0, nullptr, true},
    {1, "Undo1", "Zpět", 0, "EditUndo1", true},
    {1, "N5", "-", 0, nullptr, true},
    {1, "Cut1", "Vyjmout", 0, "EditCut1", true},
    {1, "Copy1", "Kopírovat", 0, "EditCopy1", true},
    {1, "Paste1", "Vložit", 0, "EditPaste1", true},
    {1, "Delete1", "Odstranit", 0, "EditDelete1", true},
    {1, "N4", "-", 0, nullptr, true},
    {1, "Find1", "Najít...", 0, "SearchFind1", true},
    {1, "FindNext1", "Najít další", 0, "SearchFindNext1", true},
    {1, "Replace1", "Nahradit...", 16456, "SearchReplace1", true},
    {1, "GoTo1", "Přejít...", 16455, "GoToLine", true},
    {1, "N3", "-", 0, nullptr, true},
    {1, "SelectAll1", "Vybrat vše", 0, "EditSelectAll1", true},
    {1, "DateTime1", "Čas a datum", 116, nullptr, true},
    {0, "Format1", "&Formát", 0, nullptr, true},
    {1, "WordWrap1", "Zalamování řádků", 0, "WordWrap", true},
    {1, "Font1", "Písmo...", 0, "DialogFontEdit1", true},
    {0, "Help1", "Nápo&věda", 0, nullptr, true},
    {1, "About1", "O programu...", 0, nullptr, true},
};

// The About window's logo, stored with the window's description.
const QString kAboutLogo = QStringLiteral(":/forms/AboutLogo.bmp");

const QString kFileFilter = QStringLiteral("Textové soubory|*.txt|Všechny soubory|*.*");
const QString kDefaultExt = QStringLiteral(".txt");

std::unique_ptr<TAction> MakeAction(const ActionRow& row, TDialogs& dialogs, QWidget* owner)
{
    const QString name = QString::fromUtf8(row.name);
    switch (row.cls) {
    case ActionClass::Action: return std::make_unique<TAction>(name);
    case ActionClass::FileOpen: return std::make_unique<TFileOpen>(name, dialogs, owner);
    case ActionClass::FileSaveAs: return std::make_unique<TFileSaveAs>(name, dialogs, owner);
    case ActionClass::FileExit: return std::make_unique<TFileExit>(name, owner);
    case ActionClass::EditCut: return std::make_unique<TEditCut>(name);
    case ActionClass::EditCopy: return std::make_unique<TEditCopy>(name);
    case ActionClass::EditPaste: return std::make_unique<TEditPaste>(name);
    case ActionClass::EditSelectAll: return std::make_unique<TEditSelectAll>(name);
    case ActionClass::EditUndo: return std::make_unique<TEditUndo>(name);
    case ActionClass::EditDelete: return std::make_unique<TEditDelete>(name);
    case ActionClass::FontEdit: return std::make_unique<TFontEdit>(name, dialogs, owner);
    case ActionClass::SearchFind: return std::make_unique<TSearchFind>(name, owner);
    case ActionClass::SearchFindNext: return std::make_unique<TSearchFindNext>(name);
    case ActionClass::SearchReplace: return std::make_unique<TSearchReplace>(name, owner);
    case ActionClass::PrintDlg: return std::make_unique<TPrintDlg>(name, dialogs, owner);
    case ActionClass::FilePrintSetup: return std::make_unique<TFilePrintSetup>(name, dialogs, owner);
    }
    return nullptr;
}

template <typename T>
T* ActionNamed(TActionList& list, const char* name)
{
    return dynamic_cast<T*>(list.Find(QString::fromUtf8(name)));
}

// Shows the wait cursor while a load or a save runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

TApplication& App()
{
    return *TApplication::Instance();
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
    const std::filesystem::path path(FileNameToBytes(ToU16(fileName)));
    const auto status = std::filesystem::symlink_status(path, error);
    return status.type() == std::filesystem::file_type::not_found;
}

} // namespace

TfrmMain::TfrmMain(std::vector<QString> params, QWidget* parent)
    : TForm(parent), params_(std::move(params))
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
    Memo1->OnChange = [this] { Memo1Change(); };
    Memo1->OnKeyUp = [this](int, Qt::KeyboardModifiers) { Memo1KeyUp(); };
    Memo1->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Memo1MouseUp(); };

    ActionList1 = new TActionList;
    for (const ActionRow& row : kActionRows) {
        auto action = MakeAction(row, App().Dialogs(), this);
        action->Category = QString::fromUtf8(row.category);
        action->Caption = QString::fromUtf8(row.caption);
        action->ShortCut = row.shortCut;
        action->ImageIndex = row.imageIndex;
        action->Hint = QString::fromUtf8(row.hint);
        ActionList1->Add(std::move(action));
    }
    FileOpen1 = ActionNamed<TFileOpen>(*ActionList1, "FileOpen1");
    FileSaveAs1 = ActionNamed<TFileSaveAs>(*ActionList1, "FileSaveAs1");
    FileExit1 = ActionNamed<TFileExit>(*ActionList1, "FileExit1");
    EditCut1 = ActionNamed<TEditCut>(*ActionList1, "EditCut1");
    EditCopy1 = ActionNamed<TEditCopy>(*ActionList1, "EditCopy1");
    EditPaste1 = ActionNamed<TEditPaste>(*ActionList1, "EditPaste1");
    EditSelectAll1 = ActionNamed<TEditSelectAll>(*ActionList1, "EditSelectAll1");
    EditUndo1 = ActionNamed<TEditUndo>(*ActionList1, "EditUndo1");
    EditDelete1 = ActionNamed<TEditDelete>(*ActionList1, "EditDelete1");
    DialogFontEdit1 = ActionNamed<TFontEdit>(*ActionList1, "DialogFontEdit1");
    SearchFind1 = ActionNamed<TSearchFind>(*ActionList1, "SearchFind1");
    SearchFindNext1 = ActionNamed<TSearchFindNext>(*ActionList1, "SearchFindNext1");
    SearchReplace1 = ActionNamed<TSearchReplace>(*ActionList1, "SearchReplace1");
    FileSave = ActionNamed<TAction>(*ActionList1, "FileSave");
    WordWrap = ActionNamed<TAction>(*ActionList1, "WordWrap");
    GoToLine = ActionNamed<TAction>(*ActionList1, "GoToLine");
    DialogPrintDlg1 = ActionNamed<TPrintDlg>(*ActionList1, "DialogPrintDlg1");
    FilePrintSetup1 = ActionNamed<TFilePrintSetup>(*ActionList1, "FilePrintSetup1");

    for (TEditAction* action : std::initializer_list<TEditAction*>{
             EditCut1, EditCopy1, EditPaste1, EditSelectAll1, EditUndo1, EditDelete1, SearchFind1,
             SearchFindNext1, SearchReplace1})
        action->Target = Memo1;
    SearchFindNext1->SearchFind = SearchFind1;
    for (TFileDialogSettings* dialog : {&FileOpen1->Dialog, &FileSaveAs1->Dialog}) {
        dialog->Filter = kFileFilter;
        dialog->DefaultExt = kDefaultExt;
    }

    MainMenu1 = new TMainMenu;
    TMenuItem* menu = nullptr;
    std::vector<std::pair<TMenuItem*, const MenuRow*>> entries;
    for (const MenuRow& row : kMenuRows) {
        auto item = std::make_unique<TMenuItem>(QString::fromUtf8(row.name), QString::fromUtf8(row.caption));
        item->ShortCut = row.shortCut;
        item->Visible = row.visible;
        TMenuItem* added = row.depth == 0 ? MainMenu1->Add(std::move(item)) : menu->Add(std::move(item));
        if (row.depth == 0)
            menu = added;
        entries.emplace_back(added, &row);
    }
    // Entries take what they do not store from their actions once everything exists.
    for (auto& [item, row] : entries) {
        if (row->action)
            item->SetAction(ActionList1->Find(QString::fromUtf8(row->action)));
    }
    const std::pair<TMenuItem**, const char*> fields[] = {
        {&File1, "File1"}, {&New1, "New1"}, {&Open1, "Open1"}, {&Save1, "Save1"},
        {&SaveAs1, "SaveAs1"}, {&Print1, "Print1"}, {&PrintSetup1, "PrintSetup1"}, {&Exit1, "Exit1"},
        {&N1, "N1"}, {&N2, "N2"}, {&Format1, "Format1"}, {&Help1, "Help1"}, {&Edit1, "Edit1"},
        {&Undo1, "Undo1"}, {&Cut1, "Cut1"}, {&Copy1, "Copy1"}, {&Paste1, "Paste1"}, {&Find1, "Find1"},
        {&Replace1, "Replace1"}, {&GoTo1, "GoTo1"}, {&N3, "N3"}, {&N4, "N4"}, {&N5, "N5"},
        {&SelectAll1, "SelectAll1"}, {&DateTime1, "DateTime1"}, {&FindNext1, "FindNext1"},
        {&WordWrap1, "WordWrap1"}, {&About1, "About1"}, {&Font1, "Font1"}, {&Delete1, "Delete1"}};
    for (auto& [field, name] : fields)
        *field = MainMenu1->Find(QString::fromUtf8(name));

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

    // In their stored order: ShowModal False fills the still hidden About window
    // once, before the button settings that reach it at once.
    AboutBox1 = new TAboutBox(this);
    AboutBox1->SetLogoPicture(LoadBitmapFile(kAboutLogo));
    AboutBox1->SetProductName(QStringLiteral("Ardelka"));
    AboutBox1->SetYourCompanyName(QStringLiteral("Kavrin"));
    AboutBox1->SetOtherTM(true);
    AboutBox1->SetOtherText(QStringLiteral(
        "Ardelka je malý a rychlý editor prostého textu, který pozná kódování souboru a uloží jej tak, jak jej našel."));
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

void TfrmMain::FormCreate()
{
    FOpenAfterRun = params_.size() == 1 ? params_.front() : QString();
}

void TfrmMain::FormShow()
{
    if (FOpenAfterRun.isEmpty())
        return;
    OpenDocument(FOpenAfterRun);
}

// ---- Caption and status bar ----

void TfrmMain::SetFileName(const QString& name)
{
    FFileName = name;
    FileSaveAs1->Dialog.FileName = FFileName;
    FileOpen1->Dialog.FileName = FFileName;
    SetCaption(ToQString(CaptionText(ShownText(ToU16(FFileName)), false)));
}

void TfrmMain::UpdateCaption()
{
    SetCaption(ToQString(CaptionText(ShownText(ToU16(FFileName)), Memo1->Modified())));
}

void TfrmMain::Memo1Change()
{
    if (!FLoading)
        UpdateCaption();
}

QString TfrmMain::EncodingDisplayName() const
{
    return ToQString(ardelka::EncodingDisplayName(FEncoding, FHasBOM));
}

void TfrmMain::UpdateStatusBar()
{
    const TCaretPos pos = Memo1->CaretPos();
    StatusBar1->SetSimpleText(ToQString(StatusText(pos.Y + 1, pos.X + 1, ToU16(EncodingDisplayName()))));
}

void TfrmMain::Memo1KeyUp()
{
    UpdateStatusBar();
}

void TfrmMain::Memo1MouseUp()
{
    UpdateStatusBar();
}

// ---- Loading ----

void TfrmMain::FileOpen1Accept()
{
    OpenDocument(FileOpen1->Dialog.FileName);
}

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
    std::exception_ptr failure;
    DetectedEncoding detected{nullptr, false}; // stays unset while the file cannot be read
    try {
        LoadedText loaded = LoadTextFile(ToU16(AFileName), &detected);
        TakeEncoding(detected);
        ShowLoadedText(std::move(loaded.text));
        FDroppedFrom = loaded.dropped ? AFileName : QString();
    } catch (...) {
        failure = std::current_exception();
        // A file that was read but not decoded is still taken for what it was detected as.
        TakeEncoding(detected);
    }
    UpdateStatusBar();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmMain::TakeEncoding(const DetectedEncoding& detected)
{
    if (detected.encoding == nullptr)
        return;
    FEncoding = detected.encoding;
    FHasBOM = detected.hasBOM;
}

void TfrmMain::ShowLoadedText(std::u16string&& text)
{
    // The font goes in before the text, so the rows are laid out once, in it.
    TFont font = Memo1->Font();
    font.Font.setFamilies({QStringLiteral("Consolas")});
    font.Font.setPointSize(10);
    Memo1->SetFont(font);
    Memo1->SetLinesText(std::move(text));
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
    return App().Dialogs().MessageBox(
               this, App().Title(),
               QStringLiteral("Soubor obsahoval znaky, které editor nedokáže zobrazit, a ty byly při otevření "
                              "vynechány. Uložením budou ze souboru odstraněny. Chcete přesto uložit?"),
               TMsgIcon::Warning, TMsgButtons::YesNo) == TModalResult::Yes;
}

void TfrmMain::SaveToFile(const QString& fileName, std::u16string_view text, bool hasBOM)
{
    WaitCursor wait;
    SaveTextFile(ToU16(fileName), text, FEncoding, hasBOM);
}

void TfrmMain::FileSaveExecute()
{
    const bool ontoDropped = OntoDroppedFile(FFileName);
    if (ontoDropped && !ConfirmDroppedLoss())
        return;
    const std::u16string text = Memo1->Text();
    if (SaveReplacesCharacters(FEncoding, text) && !ConfirmAnsiLoss())
        return;
    // UTF-8 keeps the mark as the file had it.
    SaveToFile(FFileName, text, FHasBOM);
    if (ontoDropped)
        FDroppedFrom.clear(); // the file no longer holds what was dropped
    Memo1->SetModified(false);
    UpdateCaption();
}

void TfrmMain::FileSaveUpdate()
{
    FileSave->SetEnabled(!FFileName.isEmpty());
}

void TfrmMain::FileSaveAs1Accept()
{
    // Asked before anything changes, so that No leaves the document as it was.
    const QString chosen = FileSaveAs1->Dialog.FileName;
    const bool ontoDropped = OntoDroppedFile(chosen);
    if (ontoDropped && !ConfirmDroppedLoss())
        return;
    const std::u16string text = Memo1->Text();
    if (SaveReplacesCharacters(FEncoding, text) && !ConfirmAnsiLoss())
        return;
    SetFileName(chosen);
    if (FEncoding == nullptr)
        FEncoding = TEncoding::ANSI();
    // Save As writes UTF-8 always with its mark.
    SaveToFile(FFileName, text, true);
    if (ontoDropped)
        FDroppedFrom.clear();
    Memo1->SetModified(false);
}

// ---- Closing and New ----

void TfrmMain::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    if (!Memo1->Modified())
        return;
    switch (App().Dialogs().MessageBox(this, QStringLiteral("Uložit změny"),
                                       QStringLiteral("Soubor byl změněn. Chcete uložit změny?"),
                                       TMsgIcon::Question, TMsgButtons::YesNoCancel)) {
    case TModalResult::Cancel:
        CanClose = false;
        break;
    case TModalResult::Yes:
        if (!FFileName.isEmpty())
            FileSaveExecute();
        else
            FileSaveAs1->Execute();
        CanClose = !Memo1->Modified();
        break;
    default:
        break;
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

void TfrmMain::WordWrapUpdate()
{
    WordWrap->SetChecked(Memo1->WordWrap());
}

void TfrmMain::GoToLineUpdate()
{
    GoToLine->SetEnabled(!Memo1->WordWrap());
}

void TfrmMain::GoToLineExecute()
{
    QString entry;
    if (!App().Dialogs().InputQuery(this, QStringLiteral("Go to line number"),
                                    QStringLiteral("Specify a line number"), entry, 255))
        return;
    const int n = StrToIntDef(ToU16(entry), -1);
    if (n == -1)
        return;
    // Numbers below -1 ask for no line that exists.
    const long long index = n < -1 ? -1 : Memo1->LineIndex(static_cast<long long>(n) - 1);
    if (index >= 0) {
        Memo1->SetSelStart(index);
    } else {
        QTextCursor cursor = Memo1->textCursor();
        cursor.clearSelection();
        Memo1->setTextCursor(cursor);
    }
}

void TfrmMain::DateTime1Click()
{
    const QDateTime now = QDateTime::currentDateTime();
    const LocalDateTime when{now.date().year(), now.date().month(), now.date().day(),
                             now.time().hour(), now.time().minute()};
    Memo1->ReplaceSel(FormatTimeDate(when, ToU16(TimeSeparator())), false);
}

void TfrmMain::DialogFontEdit1BeforeExecute()
{
    DialogFontEdit1->DialogFont = Memo1->Font();
}

void TfrmMain::DialogFontEdit1Accept()
{
    Memo1->SetFont(DialogFontEdit1->DialogFont);
}

void TfrmMain::DialogPrintDlg1Update()
{
    Print1->Enabled = !Memo1->IsEmpty();
}

void TfrmMain::DialogPrintDlg1Accept()
{
    App().Dialogs().MessageBox(this, App().Title(), QStringLiteral("Not implemented"), TMsgIcon::None,
                               TMsgButtons::Ok);
}

// ---- About ----

void TfrmMain::About1Click()
{
    AboutBox1->SetOther(ToQString(VersionLine(RzVersionInfo1->MajorVersion(), RzVersionInfo1->MinorVersion(),
                                              RzVersionInfo1->Release(), RzVersionInfo1->Build())));
    AboutBox1->SetShowModal(true);
}
