/*
 * Checks the captions AssignAccelerators returns for a whole menu, in menu order. Small helpers
 * build the entries: full menus mix in separators and hidden items, while the table of single
 * rules turns plain captions into visible entries. The expected results fix the rules: existing
 * marks reserve their letters first, then an unmarked caption takes its first free letter,
 * compared without case, and a second attempt replaces the first only if it marks more entries.
 */
#include "Accelerators.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace ardelka {
namespace {

using Captions = std::vector<std::u16string>;

MenuCaption Entry(std::u16string caption) { return MenuCaption{std::move(caption), true, false}; }

MenuCaption Separator() { return MenuCaption{u"-", true, true}; }

// The first flag is what sets this apart from Entry. A hidden caption must come back untouched,
// including a mark it already carries.
MenuCaption Hidden(std::u16string caption) { return MenuCaption{std::move(caption), false, false}; }

std::vector<MenuCaption> Entries(const Captions& captions)
{
    std::vector<MenuCaption> entries;
    for (const std::u16string& caption : captions) {
        entries.push_back(Entry(caption));
    }
    return entries;
}

TEST(AssignAccelerators, TheFourMenusOfTheMainWindow)
{
    struct Menu {
        const char* name;
        std::vector<MenuCaption> entries;
        Captions shown;
    };
    // In the second menu "Najít..." takes n, so "Najít další" moves on to a and "Nahradit..." to
    // h. "Čas a datum" skips Č, which is outside the pool, finds a taken and ends with s. In the
    // first menu the hidden "Print Set&up..." doesn't hold u, so "Uložit" still gets it.
    const Menu menus[] = {
        {"Soubor",
         {Entry(u"Nový"), Entry(u"Otevřít..."), Entry(u"Uložit"), Entry(u"Uložit jako..."), Separator(),
          Entry(u"Tisk..."), Hidden(u"Print Set&up..."), Separator(), Entry(u"Ukončit")},
         {u"&Nový", u"&Otevřít...", u"&Uložit", u"U&ložit jako...", u"-", u"&Tisk...", u"Print Set&up...", u"-",
          u"U&končit"}},
        {"Úpravy",
         {Entry(u"Zpět"), Separator(), Entry(u"Vyjmout"), Entry(u"Kopírovat"), Entry(u"Vložit"), Entry(u"Odstranit"),
          Separator(), Entry(u"Najít..."), Entry(u"Najít další"), Entry(u"Nahradit..."), Entry(u"Přejít..."),
          Separator(), Entry(u"Vybrat vše"), Entry(u"Čas a datum")},
         {u"&Zpět", u"-", u"&Vyjmout", u"&Kopírovat", u"V&ložit", u"&Odstranit", u"-", u"&Najít...", u"N&ajít další",
          u"Na&hradit...", u"&Přejít...", u"-", u"V&ybrat vše", u"Ča&s a datum"}},
        {"Formát", {Entry(u"Zalamování řádků"), Entry(u"Písmo...")}, {u"&Zalamování řádků", u"&Písmo..."}},
        {"Nápověda", {Entry(u"O programu...")}, {u"&O programu..."}},
    };
    for (const Menu& menu : menus) {
        EXPECT_EQ(AssignAccelerators(menu.entries), menu.shown) << menu.name;
    }
}

TEST(AssignAccelerators, SyntheticCases)
{
    struct Row {
        const char* what;
        Captions captions;
        Captions shown;
    };
    // For AB, A, BC, B the first attempt gives a to AB and b to BC, two marks. The retry starts
    // with the losers A and B, then AB finds nothing free and BC takes c, three marks, so it wins.
    // For A, A both attempts reach one mark and the first result stays.
    const Row rows[] = {
        {"existing marks are kept and reserve their letter first",
         {u"Alpha", u"B&eta", u"Gamma"},
         {u"&Alpha", u"B&eta", u"&Gamma"}},
        {"a later duplicate mark is dropped and reassigned", {u"&Open", u"&Other"}, {u"&Open", u"O&ther"}},
        {"a duplicate mark is judged in lower case too",
         {u"&Open", u"S&ave", u"L&oad"},
         {u"&Open", u"S&ave", u"&Load"}},
        {"a dropped mark with no free letter leaves the entry unmarked",
         {u"&Ab", u"&Ba", u"&ab"},
         {u"&Ab", u"&Ba", u"ab"}},
        {"a mark outside the pool stays and takes no slot", {u"&Čas", u"Čas"}, {u"&Čas", u"Č&as"}},
        {"only 0-9 and ASCII letters are in the pool", {u"Čřý ž", u"...", u"2. krok"}, {u"Čřý ž", u"...", u"&2. krok"}},
        {"a literal ampersand is no mark and has no slot", {u"A&&B", u"&&C"}, {u"&A&&B", u"&&&C"}},
        {"the retry puts the losers first and wins by marking more", {u"AB", u"A"}, {u"A&B", u"&A"}},
        {"the retry also wins when it marks more, not all", {u"AB", u"A", u"BC", u"B"}, {u"AB", u"&A", u"B&C", u"&B"}},
        {"the first attempt stands when the retry marks no more", {u"A", u"A"}, {u"&A", u"A"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AssignAccelerators(Entries(row.captions)), row.shown) << row.what;
    }
}

TEST(AssignAccelerators, HiddenEntriesAndSeparatorsNeitherChangeNorReserve)
{
    // Both hidden captions start with h, one of them already marked, yet "Hello" still receives h.
    const std::vector<MenuCaption> menu = {Hidden(u"&Hidden"), Hidden(u"Help"), Separator(), Entry(u"Hello")};
    EXPECT_EQ(AssignAccelerators(menu), (Captions{u"&Hidden", u"Help", u"-", u"&Hello"}));
    EXPECT_TRUE(AssignAccelerators({}).empty());
}

} // namespace
} // namespace ardelka
