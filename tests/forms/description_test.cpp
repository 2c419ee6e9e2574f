// The window's stored description: sound as written, faults named, shortcuts as stored.
#include <gmock/gmock.h>

#include <map>

#include "FormFixture.h"
#include "MainDescription.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Applies the checker to the real tables. The parameterised cases below show that the same checker
// does report faults, so an empty result here means something.
TEST(MainDescription, HasNoFaults) { EXPECT_THAT(DescriptionFaults(MainActionRows(), MainMenuRows()), IsEmpty()); }

// Creator functions stand for the field an action fills: the checker treats two rows with the same
// creator as filling one field, and a null creator as filling none.
std::unique_ptr<TAction> CreatePlain(TfrmMain&, const QString& name, TDialogs&)
{
    return std::make_unique<TAction>(name);
}

// Does the same as CreatePlain but has its own address. The case with an action described twice
// needs it, or the two rows would also share a field and give a second fault.
std::unique_ptr<TAction> CreateOther(TfrmMain&, const QString& name, TDialogs&)
{
    return std::make_unique<TAction>(name);
}

// Each case carries small tables that are sound except for one point, so that exactly one message
// is expected.
struct FaultCase {
    const char* name;
    std::vector<TActionRow> actions;
    std::vector<TMenuRow> menus;
    const char* fault; // part of the one fault expected
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the structure.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class DescriptionFault : public testing::TestWithParam<FaultCase> {};

TEST_P(DescriptionFault, IsNamed)
{
    const FaultCase& c = GetParam();
    // ElementsAre with one matcher also demands that the list has one entry, so a side effect
    // reported as a further fault fails the case.
    EXPECT_THAT(DescriptionFaults(c.actions, c.menus), ElementsAre(HasSubstr(c.fault)));
}

// A sound action row that most cases build on; the entries link to it by the name Save.
const TActionRow kSave{"Save", CreatePlain, "", "", ShortCuts::None, -1, ""};
// A sound top-level menu at depth 0. Entries at depth 1 belong to the menu before them, so it
// normally comes first.
const TMenuRow kFile{0, "File1", &TfrmMain::File1, "&File", ShortCuts::None, nullptr, true};

// Row numbers in the messages count from 0: the nameless entry after kFile is row 1, the nameless
// action alone in its table is row 0. An empty name and a null one both count as missing.
INSTANTIATE_TEST_SUITE_P(
    Rows, DescriptionFault,
    testing::Values(
        FaultCase{"MissingAction",
                  {kSave},
                  {kFile, {1, "Open1", &TfrmMain::Open1, "", 0, "Open", true}},
                  "menu entry Open1 links the missing action Open"},
        FaultCase{"EntryWithoutMenu",
                  {kSave},
                  {{1, "Save1", &TfrmMain::Save1, "", 0, "Save", true}, kFile},
                  "menu entry Save1 comes before any menu"},
        FaultCase{"DepthTwo",
                  {kSave},
                  {kFile, {2, "Save1", &TfrmMain::Save1, "", 0, "Save", true}},
                  "menu entry Save1 has depth 2"},
        FaultCase{"EntryWithoutField",
                  {kSave},
                  {kFile, {1, "Save1", nullptr, "", 0, "Save", true}},
                  "menu entry Save1 fills no field"},
        FaultCase{"EntryTwice",
                  {kSave},
                  {kFile,
                   {1, "Save1", &TfrmMain::Save1, "", 0, "Save", true},
                   {1, "Save1", &TfrmMain::SaveAs1, "", 0, nullptr, true}},
                  "menu entry Save1 is described twice"},
        FaultCase{"EntriesOnOneField",
                  {kSave},
                  {kFile,
                   {1, "Save1", &TfrmMain::Save1, "", 0, "Save", true},
                   {1, "SaveAs1", &TfrmMain::Save1, "", 0, nullptr, true}},
                  "menu entries Save1 and SaveAs1 fill one field"},
        FaultCase{"EntryWithoutName",
                  {kSave},
                  {kFile, {1, "", &TfrmMain::Save1, "", 0, "Save", true}},
                  "menu row 1 has no name"},
        FaultCase{"ActionWithoutField", {{"Save", nullptr, "", "", 0, -1, ""}}, {kFile}, "action Save fills no field"},
        FaultCase{"ActionTwice",
                  {kSave, {"Save", CreateOther, "", "", 0, -1, ""}},
                  {kFile},
                  "action Save is described twice"},
        FaultCase{"ActionsOnOneField",
                  {kSave, {"SaveAs", CreatePlain, "", "", 0, -1, ""}},
                  {kFile},
                  "actions Save and SaveAs fill one field"},
        FaultCase{
            "ActionWithoutName", {{nullptr, CreatePlain, "", "", 0, -1, ""}}, {kFile}, "action row 0 has no name"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The shortcuts as the window stores them, in their numeric form; every action
// and entry not listed has none of its own.
TEST_F(FormTest, ShortCutsAreTheStoredNumbers)
{
    const std::map<QString, TShortCut> actions = {
        {"FileOpen1", 16463},      {"EditCut1", 16472},       {"EditCopy1", 16451}, {"EditPaste1", 16470},
        {"EditSelectAll1", 16449}, {"EditUndo1", 16474},      {"EditDelete1", 46},  {"SearchFind1", 16454},
        {"SearchFindNext1", 114},  {"DialogPrintDlg1", 16464}};
    // These are the numbers held in the entries' own rows. Entries that take their shortcut from a
    // linked action are left out and must store 0.
    const std::map<QString, TShortCut> ownOfEntries = {{"New1", 16462},   {"Save1", 16467},    {"SaveAs1", 24659},
                                                       {"Exit1", 32883},  {"Replace1", 16456}, {"GoTo1", 16455},
                                                       {"DateTime1", 116}};
    for (const auto& action : form->ActionList1->Actions()) {
        // The loop runs over the actions themselves and not over the map, so an action that gains
        // a shortcut without being listed fails against the expected 0.
        const auto stored = actions.find(action->Name);
        EXPECT_EQ(action->ShortCut, stored == actions.end() ? 0 : stored->second) << action->Name.toStdString();
    }
    for (const TMenuRow& row : MainMenuRows()) {
        const auto stored = ownOfEntries.find(QString::fromUtf8(row.name));
        EXPECT_EQ(row.shortCut, stored == ownOfEntries.end() ? 0 : stored->second) << row.name;
    }
    // An entry without its own shortcut shows its action's.
    EXPECT_EQ(form->Open1->ShortCut, 16463);
    // FindNext1 is not in the map above, so its row stores 0, yet the finished item reports the
    // 114 of its action.
    EXPECT_EQ(form->FindNext1->ShortCut, 114);
}

// Every row filled its field with the component of its name.
TEST_F(FormTest, EveryRowFillsItsField)
{
    for (const TMenuRow& row : MainMenuRows()) {
        // The row holds a pointer to a member of the form, applied here to the living form. The
        // raw pointer is needed because unique_ptr has no such operator.
        TMenuItem* item = form.get()->*row.field;
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_EQ(item->Name, QString::fromUtf8(row.name));
        // Looking the item up by name must lead to the very same object, which ties field, name
        // and menu together.
        EXPECT_EQ(item, form->MainMenu1->Find(item->Name));
    }
    // Action rows carry a creator function and no member pointer, so the loop can only look for
    // the names; three of the fields are compared by hand below.
    for (const TActionRow& row : MainActionRows())
        ASSERT_NE(form->ActionList1->Find(QString::fromUtf8(row.name)), nullptr) << row.name;
    EXPECT_EQ(form->FileOpen1, form->ActionList1->Find("FileOpen1"));
    EXPECT_EQ(form->GoToLine, form->ActionList1->Find("GoToLine"));
    EXPECT_EQ(form->SearchFindNext1, form->ActionList1->Find("SearchFindNext1"));
}

} // namespace
