/*
 * Describes the main window's commands and menus as two constant tables and checks such tables for
 * mistakes. The window walks the action rows first: a row's create function builds the action and
 * fills the window's field, and the window then copies caption, shortcut and the rest from the
 * same row. It builds the menu rows next and links them to actions by name only when both sets
 * exist. The check runs inside an assertion before the first row is used, so builds without Qt's
 * assertions skip it.
 */
#include "MainDescription.h"

#include <algorithm>
#include <type_traits>

#include "uMain.h"

using namespace ShortCuts;

namespace {

// The action class is the class of the field it fills; dialog actions take the
// dialogs, window actions their window.
template <auto Field>
std::unique_ptr<TAction> Create(TfrmMain& form, const QString& name, TDialogs& dialogs)
{
    using T = std::remove_pointer_t<std::remove_cvref_t<decltype(form.*Field)>>;
    // The first constructor that fits is chosen at compile time, so a class needs just one of the
    // three forms; one that has none of them does not compile.
    std::unique_ptr<T> action;
    if constexpr (std::is_constructible_v<T, QString, TDialogs&, QWidget*>)
        action = std::make_unique<T>(name, dialogs, &form);
    else if constexpr (std::is_constructible_v<T, QString, QWidget*>)
        action = std::make_unique<T>(name, &form);
    else
        action = std::make_unique<T>(name);
    // The field gets a plain pointer while ownership goes to the caller, so it is usable only as
    // long as the caller's owner keeps the action alive.
    form.*Field = action.get();
    return action;
}

// The name is the key that menu rows link by, so renaming an action here means changing the action
// column of kMenuRows too. Each Create instance is a separate function per field, which lets
// DescriptionFaults recognise two rows that fill the same field by comparing pointers.
const TActionRow kActionRows[] = {
    {"FileOpen1", Create<&TfrmMain::FileOpen1>, "File", "&Open...", scCtrl | 'O', 7, "Open|Opens an existing file"},
    {"FileSaveAs1", Create<&TfrmMain::FileSaveAs1>, "File", "Save &As...", None, 30,
     "Save As|Saves the active file with a new name"},
    {"FileExit1", Create<&TfrmMain::FileExit1>, "File", "E&xit", None, 43, "Exit|Quits the application"},
    {"EditCut1", Create<&TfrmMain::EditCut1>, "Edit", "Cu&t", scCtrl | 'X', 0,
     "Cut|Cuts the selection and puts it on the Clipboard"},
    {"EditCopy1", Create<&TfrmMain::EditCopy1>, "Edit", "&Copy", scCtrl | 'C', 1,
     "Copy|Copies the selection and puts it on the Clipboard"},
    {"EditPaste1", Create<&TfrmMain::EditPaste1>, "Edit", "&Paste", scCtrl | 'V', 2,
     "Paste|Inserts Clipboard contents"},
    {"EditSelectAll1", Create<&TfrmMain::EditSelectAll1>, "Edit", "Select &All", scCtrl | 'A', -1,
     "Select All|Selects the entire document"},
    {"EditUndo1", Create<&TfrmMain::EditUndo1>, "Edit", "&Undo", scCtrl | 'Z', 3, "Undo|Reverts the last action"},
    {"EditDelete1", Create<&TfrmMain::EditDelete1>, "Edit", "&Delete", vkDelete, 5, "Delete|Erases the selection"},
    {"DialogFontEdit1", Create<&TfrmMain::DialogFontEdit1>, "Dialog", "Select &Font...", None, -1, "Font Select"},
    {"SearchFind1", Create<&TfrmMain::SearchFind1>, "Search", "&Find...", scCtrl | 'F', 34,
     "Find|Finds the specified text"},
    {"SearchFindNext1", Create<&TfrmMain::SearchFindNext1>, "Search", "Find &Next", vkF3, 33,
     "Find Next|Repeats the last find"},
    {"SearchReplace1", Create<&TfrmMain::SearchReplace1>, "Search", "&Replace", None, 32,
     "Replace|Replaces specific text with different text"},
    {"FileSave", Create<&TfrmMain::FileSave>, "File", "&Save", None, -1, ""},
    {"WordWrap", Create<&TfrmMain::WordWrap>, "", "&Word Wrap", None, -1, ""},
    {"GoToLine", Create<&TfrmMain::GoToLine>, "", "&Go to...", None, -1, ""},
    {"DialogPrintDlg1", Create<&TfrmMain::DialogPrintDlg1>, "Dialog", "&Print...", scCtrl | 'P', 14, ""},
    {"FilePrintSetup1", Create<&TfrmMain::FilePrintSetup1>, "File", "Print Set&up...", None, -1, "Print Setup"},
};

// Row order is the structure: a depth 1 row joins the nearest depth 0 row above it, so New1 to
// Exit1 land in File1 and moving a row past Edit1 changes its menu. A shortcut stored here stands
// beside the action's own: Save1 carries Ctrl+S although FileSave has none, while Open1 leaves its
// shortcut to FileOpen1.
const TMenuRow kMenuRows[] = {
    {0, "File1", &TfrmMain::File1, "&Soubor", None, nullptr, true},
    {1, "New1", &TfrmMain::New1, "Nový", scCtrl | 'N', nullptr, true},
    {1, "Open1", &TfrmMain::Open1, "Otevřít...", None, "FileOpen1", true},
    {1, "Save1", &TfrmMain::Save1, "Uložit", scCtrl | 'S', "FileSave", true},
    {1, "SaveAs1", &TfrmMain::SaveAs1, "Uložit jako...", scCtrl | scShift | 'S', "FileSaveAs1", true},
    {1, "N2", &TfrmMain::N2, "-", None, nullptr, true},
    {1, "Print1", &TfrmMain::Print1, "Tisk...", None, "DialogPrintDlg1", true},
    {1, "PrintSetup1", &TfrmMain::PrintSetup1, "", None, "FilePrintSetup1", false},
    {1, "N1", &TfrmMain::N1, "-", None, nullptr, true},
    {1, "Exit1", &TfrmMain::Exit1, "Ukončit", scAlt | vkF4, "FileExit1", true},
    {0, "Edit1", &TfrmMain::Edit1, "Úpr&avy", None, nullptr, true},
    {1, "Undo1", &TfrmMain::Undo1, "Zpět", None, "EditUndo1", true},
    {1, "N5", &TfrmMain::N5, "-", None, nullptr, true},
    {1, "Cut1", &TfrmMain::Cut1, "Vyjmout", None, "EditCut1", true},
    {1, "Copy1", &TfrmMain::Copy1, "Kopírovat", None, "EditCopy1", true},
    {1, "Paste1", &TfrmMain::Paste1, "Vložit", None, "EditPaste1", true},
    {1, "Delete1", &TfrmMain::Delete1, "Odstranit", None, "EditDelete1", true},
    {1, "N4", &TfrmMain::N4, "-", None, nullptr, true},
    {1, "Find1", &TfrmMain::Find1, "Najít...", None, "SearchFind1", true},
    {1, "FindNext1", &TfrmMain::FindNext1, "Najít další", None, "SearchFindNext1", true},
    {1, "Replace1", &TfrmMain::Replace1, "Nahradit...", scCtrl | 'H', "SearchReplace1", true},
    {1, "GoTo1", &TfrmMain::GoTo1, "Přejít...", scCtrl | 'G', "GoToLine", true},
    {1, "N3", &TfrmMain::N3, "-", None, nullptr, true},
    {1, "SelectAll1", &TfrmMain::SelectAll1, "Vybrat vše", None, "EditSelectAll1", true},
    {1, "DateTime1", &TfrmMain::DateTime1, "Čas a datum", vkF5, nullptr, true},
    {0, "Format1", &TfrmMain::Format1, "&Formát", None, nullptr, true},
    {1, "WordWrap1", &TfrmMain::WordWrap1, "Zalamování řádků", None, "WordWrap", true},
    {1, "Font1", &TfrmMain::Font1, "Písmo...", None, "DialogFontEdit1", true},
    {0, "Help1", &TfrmMain::Help1, "Nápo&věda", None, nullptr, true},
    {1, "About1", &TfrmMain::About1, "O programu...", None, nullptr, true},
};

// Null is tested first because the second test reads the character.
bool Named(const char* name) { return name != nullptr && *name != '\0'; }

// Compares the characters, case included, since equal literals need not share an address. Neither
// argument may be null.
bool SameName(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

} // namespace

std::span<const TActionRow> MainActionRows() { return kActionRows; }

// The span views a static table, so the row addresses the window keeps while linking stay valid.
std::span<const TMenuRow> MainMenuRows() { return kMenuRows; }

// Gathers the faults of both tables instead of stopping at the first. Rows are compared only with
// earlier ones, so a name shared by rows 3 and 7 is reported once, at row 7.
std::vector<std::string> DescriptionFaults(std::span<const TActionRow> actions, std::span<const TMenuRow> menus)
{
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const TActionRow& row = actions[i];
        if (!Named(row.name)) {
            // With no name to quote, the message gives the row's position, counted from 0.
            faults.push_back("action row " + std::to_string(i) + " has no name");
            continue;
        }
        if (row.create == nullptr)
            faults.push_back(std::string("action ") + row.name + " fills no field");
        for (std::size_t j = 0; j < i; ++j) {
            // The name is compared first, so a pair that shares both name and field gives one
            // message. Missing create functions are left out, or two rows without one would seem
            // to fill the same field.
            if (Named(actions[j].name) && SameName(actions[j].name, row.name))
                faults.push_back(std::string("action ") + row.name + " is described twice");
            else if (row.create != nullptr && actions[j].create == row.create)
                faults.push_back(std::string("actions ") + actions[j].name + " and " + row.name + " fill one field");
        }
    }
    // Nameless actions never match, so a link to an empty name counts as missing.
    const auto actionExists = [&](const char* name) {
        return std::any_of(actions.begin(), actions.end(),
                           [&](const TActionRow& a) { return Named(a.name) && SameName(a.name, name); });
    };
    // Turns true at the first named depth 0 row and stays so. The window adds entries through a
    // pointer that is null until its first menu.
    bool inMenu = false;
    for (std::size_t i = 0; i < menus.size(); ++i) {
        const TMenuRow& row = menus[i];
        if (!Named(row.name)) {
            faults.push_back("menu row " + std::to_string(i) + " has no name");
            // Skipping also passes over the depth: if row 0 is a nameless menu, the entries after
            // it are reported as coming before any menu as well.
            continue;
        }
        const std::string name = row.name;
        // One depth message at most per row: depth 2 is reported as such, even when no menu has
        // come yet.
        if (row.depth == 0)
            inMenu = true;
        else if (row.depth != 1)
            faults.push_back("menu entry " + name + " has depth " + std::to_string(row.depth) + ", not 0 or 1");
        else if (!inMenu)
            faults.push_back("menu entry " + name + " comes before any menu");
        if (row.field == nullptr)
            faults.push_back("menu entry " + name + " fills no field");
        // A null action is allowed: New1, DateTime1 and About1 have none and get their click
        // handlers from the window.
        if (row.action != nullptr && !actionExists(row.action))
            faults.push_back("menu entry " + name + " links the missing action " + row.action);
        for (std::size_t j = 0; j < i; ++j) {
            if (Named(menus[j].name) && SameName(menus[j].name, row.name))
                faults.push_back("menu entry " + name + " is described twice");
            else if (row.field != nullptr && menus[j].field == row.field)
                faults.push_back(std::string("menu entries ") + menus[j].name + " and " + name + " fill one field");
        }
    }
    return faults;
}
