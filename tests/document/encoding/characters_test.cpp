// The case mappings and word classes of single units, as the search step and the
// application's title use them: ICU on Linux, the system's tables on Windows.
#include "Characters.h"

#include <string>

#include <gtest/gtest.h>

namespace ardelka {
namespace {

struct Unit {
    const char* name;
    char16_t unit;
    char16_t upper;
    char16_t lower;
    bool word;
};

const Unit kUnits[] = {
    {"Latin letter", u'a', u'A', u'a', true},
    {"Czech small letter", u'ž', u'Ž', u'ž', true},
    {"Czech capital letter", u'Ř', u'Ř', u'ř', true},
    {"y with diaeresis leaves Latin-1", u'\u00FF', u'\u0178', u'\u00FF', true},
    {"sharp s has no single-unit capital", u'\u00DF', u'\u00DF', u'\u00DF', true},
    {"a ligature stays one unit", u'\uFB01', u'\uFB01', u'\uFB01', true},
    {"modifier letter", u'\u02B0', u'\u02B0', u'\u02B0', true},
    // Where Unicode's classes and the system's tables part, each platform follows its own:
    // Linux Unicode's (through ICU), Windows the system's, as every program there does.
#ifdef _WIN32
    {"superscript two is a digit to Windows", u'\u00B2', u'\u00B2', u'\u00B2', true},
    {"Roman numeral one is a letter to Windows", u'\u2160', u'\u2160', u'\u2170', true},
    // The title-case letter U+01C5 is left out here: Wine's tables keep it as it is in
    // both cases, and what Windows itself does could not be checked on this machine.
#else
    {"superscript two is no decimal digit", u'\u00B2', u'\u00B2', u'\u00B2', false},
    {"Roman numeral one is no letter", u'\u2160', u'\u2160', u'\u2170', false},
    {"title-case letter", u'\u01C5', u'\u01C4', u'\u01C6', true},
#endif
    {"ideograph", u'\u4E00', u'\u4E00', u'\u4E00', true},
    {"ASCII digit", u'7', u'7', u'7', true},
    {"Arabic-Indic digit", u'\u0663', u'\u0663', u'\u0663', true},
    {"full stop", u'.', u'.', u'.', false},
    {"underscore", u'_', u'_', u'_', false},
    {"space", u' ', u' ', u' ', false},
    {"no-break space", u'\u00A0', u'\u00A0', u'\u00A0', false},
    {"combining acute accent", u'\u0301', u'\u0301', u'\u0301', false},
    {"line break", u'\n', u'\n', u'\n', false},
    {"high surrogate alone", u'\xD83D', u'\xD83D', u'\xD83D', false},
    {"low surrogate alone", u'\xDE00', u'\xDE00', u'\xDE00', false},
};

TEST(Characters, EachUnitIsMappedAndClassedOnItsOwn)
{
    std::u16string units;
    for (const Unit& u : kUnits)
        units += u.unit;
    std::u16string upper = units;
    std::u16string lower = units;
    characters::ToUpper(upper);
    characters::ToLower(lower);
    bool word[std::size(kUnits)] = {};
    characters::MarkWordUnits(units, word);
    for (std::size_t i = 0; i < std::size(kUnits); ++i) {
        SCOPED_TRACE(kUnits[i].name);
        EXPECT_EQ(static_cast<int>(upper[i]), static_cast<int>(kUnits[i].upper));
        EXPECT_EQ(static_cast<int>(lower[i]), static_cast<int>(kUnits[i].lower));
        EXPECT_EQ(word[i], kUnits[i].word);
    }
}

// The search builds its tables from all 65,536 units at once: the mapping keeps the
// length and the count of letters is that of a full Unicode table, not a few scripts.
TEST(Characters, TheWholeRangeOfUnitsAtOnce)
{
    std::u16string all(0x10000, u'\0');
    for (std::size_t c = 0; c < all.size(); ++c)
        all[c] = static_cast<char16_t>(c);
    std::u16string upper = all;
    characters::ToUpper(upper);
    ASSERT_EQ(upper.size(), all.size());
    EXPECT_EQ(upper[u'č'], u'Č');
    EXPECT_EQ(upper[0xFFFF], u'\uFFFF');
    static bool word[0x10000];
    characters::MarkWordUnits(all, word);
    std::size_t words = 0;
    for (bool w : word)
        words += w ? 1 : 0;
    // Unicode has about 48,000 letters and digits in the BMP, most of them ideographs.
    EXPECT_GT(words, 40000u);
    EXPECT_LT(words, 60000u);
    EXPECT_TRUE(word[u'Z'] && word[u'9'] && !word[u'\0'] && !word[u'-']);
}

} // namespace
} // namespace ardelka
