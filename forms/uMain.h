#pragma once
// The main window: one editor, a status bar, four menus and the document state.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AboutBox.h"
#include "EditActions.h"
#include "Detection.h"
#include "Encoding.h"
#include "Files.h"
#include "Forms.h"
#include "Memo.h"
#include "Menus.h"
#include "TextFile.h"
#include "VersionInfo.h"

class TfrmMain : public TForm {
    Q_OBJECT
public:
    // params: the command-line arguments after the program's own path. loadAhead: the
    // load of the file they name, begun before the window (null: none); taken when that
    // file opens.
    explicit TfrmMain(std::vector<QString> params, std::unique_ptr<ardelka::TextFileLoad> loadAhead = nullptr,
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The file that params name for the window to open once it is shown; empty: none.
    static QString OpenAfterRun(const std::vector<QString>& params);

    // Components, in the order the window declares them.
    TStatusBar* StatusBar1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMemo* Memo1 = nullptr;
    TMenuItem *File1 = nullptr, *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
              *Print1 = nullptr, *PrintSetup1 = nullptr, *Exit1 = nullptr, *N1 = nullptr, *N2 = nullptr,
              *Format1 = nullptr, *Help1 = nullptr, *Edit1 = nullptr, *Undo1 = nullptr, *Cut1 = nullptr,
              *Copy1 = nullptr, *Paste1 = nullptr, *Find1 = nullptr, *Replace1 = nullptr, *GoTo1 = nullptr,
              *N3 = nullptr, *N4 = nullptr, *N5 = nullptr, *SelectAll1 = nullptr, *DateTime1 = nullptr,
              *FindNext1 = nullptr, *WordWrap1 = nullptr, *About1 = nullptr, *Font1 = nullptr, *Delete1 = nullptr;
    TActionList* ActionList1 = nullptr;
    TFileOpen* FileOpen1 = nullptr;
    TFileSaveAs* FileSaveAs1 = nullptr;
    TFileExit* FileExit1 = nullptr;
    TEditCut* EditCut1 = nullptr;
    TEditCopy* EditCopy1 = nullptr;
    TEditPaste* EditPaste1 = nullptr;
    TEditSelectAll* EditSelectAll1 = nullptr;
    TEditUndo* EditUndo1 = nullptr;
    TEditDelete* EditDelete1 = nullptr;
    TFontEdit* DialogFontEdit1 = nullptr;
    TSearchFind* SearchFind1 = nullptr;
    TSearchFindNext* SearchFindNext1 = nullptr;
    TSearchReplace* SearchReplace1 = nullptr;
    TAction* FileSave = nullptr;
    TAction* WordWrap = nullptr;
    TAction* GoToLine = nullptr;
    TPrintDlg* DialogPrintDlg1 = nullptr;
    TFilePrintSetup* FilePrintSetup1 = nullptr;
    TAboutBox* AboutBox1 = nullptr;
    TVersionInfo* RzVersionInfo1 = nullptr;

    // Document state.
    QString FFileName;
    const ardelka::TEncoding* FEncoding = nullptr; // null: unset
    bool FHasBOM = false;
    bool FLoading = false;
    QString FOpenAfterRun;
    // The file whose last load dropped characters the editor cannot hold (the text
    // after a NUL, an odd last byte of UTF-16); empty when the load dropped nothing.
    QString FDroppedFrom;
    // Among what it dropped was the rest of a line after a NUL.
    bool FDroppedNul = false;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    // Files dropped on the window: the first opens as Open opens a file.
    void FormDropFiles(const QStringList& files);
    void Memo1Change();
    void Memo1KeyUp();
    void Memo1MouseUp();
    void New1Click();
    void DateTime1Click();
    void FileOpen1Accept();
    void FileSaveAs1Accept();
    void FileSaveExecute();
    void FileSaveUpdate();
    void WordWrapExecute();
    void WordWrapUpdate();
    void GoToLineExecute();
    void GoToLineUpdate();
    void DialogFontEdit1BeforeExecute();
    void DialogFontEdit1Accept();
    void DialogPrintDlg1Accept();
    void DialogPrintDlg1Update();
    void About1Click();

    QString EncodingDisplayName() const;

private:
    void CreateComponents();
    void SetFileName(const QString& name);
    void UpdateCaption();
    void UpdateStatusBar();
    void OpenDocument(const QString& name);
    void LoadFile(const QString& AFileName);
    // The encoding and mark of a file that was read; nothing when none was detected.
    void TakeEncoding(const ardelka::DetectedEncoding& detected);
    // The font every load shows its text in.
    TFont LoadedTextFont() const;
    // The loaded text into the editor, in that font; clears the modified flag. measures
    // are those of the font learned ahead; counted is told how far the rows' count has come.
    void ShowLoadedText(std::u16string&& text, TMemoRowCounter::Measures&& measures,
                        const std::function<void(double)>& counted);
    // Writes the editor's text as it stands now in the document's encoding (SaveTextFile:
    // unset writes ANSI, UTF-8 carries its mark when hasBOM is true). True when the editor
    // still holds exactly the text written: nothing edited it meanwhile.
    bool SaveToFile(const QString& fileName, bool hasBOM);
    // The warning that saves of the file were interrupted, naming what they left.
    void WarnOfSaveLeftovers(const QString& fileName, const std::vector<ardelka::SaveLeftover>& leftovers);
    // False when the user declines to save text that ANSI cannot hold.
    bool ConfirmAnsiLoss();
    // True when fileName is the file whose load dropped characters.
    bool OntoDroppedFile(const QString& fileName) const;
    // False when the user declines to write that file without the dropped characters.
    bool ConfirmDroppedLoss();

    std::vector<QString> params_;
    std::unique_ptr<ardelka::TextFileLoad> loadAhead_;
};
