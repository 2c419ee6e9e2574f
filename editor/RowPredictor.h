#pragma once
// Rows of a wrapped plain-text line, known without laying it out, in a font that gives
// the Latin letters and digits one advance, or in a font of many advances that draws
// every two of them and the blank as the two alone (no kerning, no ligature: the font
// Wine gives for a missing Consolas may be such a one). Words of letters of the Latin
// blocks, decimal digits and . , : ; are measured by counting, or by adding up their
// advances; any other run between blanks (a chunk: emoji, combining marks, Arabic,
// Korean, Hindi, a number with a point) is laid out once per font, where the layout may
// break inside it and the advance of each part kept by its units, so that the next time
// it costs a lookup. A run of the scripts written without blanks (Chinese, Japanese,
// Thai) is kept by its clusters instead (Thai's by pairs, which its fonts kern), and
// asked where it may break (Thai by the dictionary) only when it does not fit the row
// whole; a run of ideographs, kana and their punctuation alone is cut by the rule of
// each pair, without asking. Beside a font of many advances, whose fallback fonts may
// kern between any clusters, such runs are left to the layout. What a chunk cannot tell
// (tabs, other blanks, soft hyphens, controls, the other scripts broken by dictionary,
// left and right to left inside one line, digits and punctuation after blanks in a
// script drawn in a font of its own), and every row decision too close to the edge to
// be sure of, is left to a real layout.
//
// The rows follow the greedy filling of QTextLine: a word joins the row when the row,
// the blanks before the word and the word fit the width, the ink of the word's last
// character counted too when the font says it may overhang; otherwise the word opens
// a new row and the blanks hang at the end of the one before. A row whose single word
// does not fit is broken inside the word, which is left to the layout.
#include <QChar>
#include <QFont>
#include <QStringView>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class TRowPredictor {
public:
    // Word characters all lie below this code point.
    static constexpr char16_t kTableEnd = 0x250;

    // True for the characters a word may hold here. Between two of them Qt's line
    // breaking offers no break, except between . , : ; and a digit, which Rows leaves
    // to the layout. After a run of blanks the layout may always break, whatever the
    // line breaking says of the character that follows (it does not ask there).
    static bool IsWordChar(char16_t c);
    static bool IsWordPunctuation(char16_t c) { return c == u'.' || c == u',' || c == u':' || c == u';'; }

    // Takes the advances of a font as the plain-text layout gets them. Prediction stays
    // off when the font cannot promise that a word is as wide as its characters: in a
    // font of many advances, every two word characters and the blank are laid out once.
    void Measure(const QFont& font, bool designMetrics);
    bool Enabled() const { return enabled_; }

    // Rows that Qt's word-boundary wrapping makes of one line at the given width (the
    // width its text lines get), or -1 when only a real layout can tell.
    int Rows(QStringView text, qreal available) const { return Scan(text, available, nullptr); }
    // The same, and where each row starts (offsets into text, the first 0) put in starts;
    // -1 and starts left in any state when only a real layout can tell.
    int RowStarts(QStringView text, qreal available, std::vector<qsizetype>& starts) const
    {
        starts.clear();
        return Scan(text, available, &starts);
    }

    // Empty when every chunk kept is what measuring it again gives, otherwise the first
    // that is not. Lays every one out again.
    std::string Check() const;
    std::size_t ChunksKept() const { return chunks_.size(); }

private:
    // The state of one line's rows as Scan fills them, and its steps.
    struct Fill;
    int Scan(QStringView text, qreal available, std::vector<qsizetype>* starts) const;
    // Proportional: a counted word is as wide as its characters' advances added up,
    // otherwise as its length times the one advance.
    template <bool Proportional>
    int ScanIn(QStringView text, qreal available, std::vector<qsizetype>* starts) const;
    // In a font of many advances: true when each pair of the word characters kept and the
    // blank is drawn as the two alone.
    bool PairsArePlain() const;

    // The script that Qt's itemizing gives the characters of no script of their own
    // (digits, punctuation, emoji) at a place of a line: that of the last character
    // with one before them, or, if none, of the first after. The font falls back by it.
    struct Context {
        QChar::Script script = QChar::Script_Common; // Common: none yet
        char32_t ch = 0;                             // a character of it
        // What follows comes straight after that character, no blank between: where the
        // script has a font of its own, the only place its digits and punctuation are
        // measured in (after blanks and more of them the layout draws them otherwise).
        bool adjacent = false;
    };
    // A part of a chunk, up to a place where the layout may break or to the chunk's end:
    // its advance and how far its last glyph's ink reaches past it (1/64 pixel).
    struct Part {
        std::int32_t end;
        std::int32_t advance;
        std::int32_t overhang;
        bool operator==(const Part&) const = default;
    };
    struct Chunk {
        bool known = false;        // false: only a real layout can place it
        bool lineStart = false;    // it opens its line, where the line breaking differs
        // Before its first script (or with none) it has characters of none, which take
        // the context's script, and the font the context's script is drawn in.
        bool leadingCommon = false;
        // One of them the font lacks: the font that draws it falls back by that script.
        bool needsContext = false;
        bool left = false;  // it holds a character written left to right
        bool right = false; // or right to left
        Context measuredIn;
        QChar::Script opens = QChar::Script_Common; // its first script (Common: none)
        Context after; // the context it leaves (Common: the one before it)
        std::vector<Part> parts;
        // A blank after it: drawn in the font of its last glyph, which may be another's.
        std::int32_t blankAfter = 0;
    };
    // Chunks longer than this are split where the layout may break, and the parts kept.
    static constexpr qsizetype kShortChunk = 32;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << 17;

    // The chunk measured in its context; null when only a layout can place it. opening
    // is the line's first script, the context when none came before.
    const Chunk* FindChunk(QStringView units, bool lineStart, Context context, Context opening) const;
    const Chunk& Kept(QStringView units, bool lineStart, Context context) const;
    Chunk MeasureChunk(QStringView units, bool lineStart, Context context) const;
    static char16_t Key(bool lineStart, Context context)
    {
        return static_cast<char16_t>(context.script | (lineStart ? 0x8000 : 0) | (context.adjacent ? 0x4000 : 0));
    }
    // The first script in text, as the context of what comes before it.
    Context FirstScript(QStringView text) const;
    // True when digits, punctuation and blanks after a character of this script are drawn
    // in the font's own advances (the layout may take another font for all of a script's
    // text, or keep a fallback font for the blanks).
    bool PlainIn(Context context) const;

    // What a character is to the rows, one bit each; the shift test in Rows relies on
    // kPunctuation being kDigit one place up.
    enum Kind : std::uint8_t {
        kLetter = 0x01,
        kDigit = 0x04,
        kPunctuation = 0x08,
        kBlankKind = 0x10,
        kUnknown = 0x80, // only a real layout can place it
    };
    // Decisions this close to the edge (1/64 pixel) are left to the layout where ink past
    // an advance counts and may lie beyond the font's bound (a chunk's, drawn in another
    // font). Every width here is already in the layout's own 1/64 pixel, so exact ties with
    // such ink are all it skips; a counted word's ink is the layout's own, and decides.
    static constexpr std::int64_t kSlack = 1;

    bool enabled_ = false;
    // Indexed by any UTF-16 unit, so that the scan needs no range test.
    std::array<std::uint8_t, 0x10000> kind_{};
    // Advances in 1/64 pixel, as the layout adds them up: one for every word character
    // where the font has one for all, otherwise each character's own.
    bool proportional_ = false;
    std::int32_t advance_ = 0;
    std::array<std::int32_t, kTableEnd> advances_{};
    std::int32_t widest_ = 0; // of the word characters and the blank
    std::int32_t blank_ = 0;
    // How far each character's ink reaches past its advance (1/64 pixel): the layout
    // counts it for the last character of a word that comes near the edge.
    std::array<std::int32_t, kTableEnd> overhang_{};
    std::int32_t maxOverhang_ = 0;
    // The font's own bound of that overhang, below which the layout does not look.
    std::int64_t fontOverhang_ = 0;

    QFont font_;
    // The chunks kept, each under its key: where it stands and the context's script in
    // one unit, then its units. Found through an open table of their places (a power of
    // two long, at most half full), looked at on every run of every line.
    struct KeptChunk {
        std::u16string key;
        Chunk chunk;
    };
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t entry = 0; // one past its place in chunks_; 0: free
    };
    // The clusters of the run being placed, kept here so that no line allocates them.
    struct Cluster {
        const char16_t* start;
        const char16_t* end;
        std::int64_t advance;
        std::int64_t overhang;
    };
    mutable std::vector<Cluster> clusters_;
    // The short clusters of runs (an ideograph, a kana, a Thai letter with its marks, a
    // Thai pair) found in a context, straight by their units: a run looks up one for each
    // character. Points into chunks_, so a copy of the predictor starts with none.
    struct Short {
        std::uint64_t key = 0; // the context's key and up to three units; 0: free
        const Chunk* chunk = nullptr; // null: only a layout can place it in a run
        std::int32_t advance = 0;     // its parts' advances summed
        std::int32_t overhang = 0;    // its last part's
    };
    struct ShortTable {
        ShortTable() = default;
        ShortTable(const ShortTable&) {}
        ShortTable& operator=(const ShortTable&)
        {
            entries.clear();
            return *this;
        }
        std::vector<Short> entries;
    };
    static constexpr int kShortBits = 13;
    static constexpr std::size_t kShortEntries = std::size_t{1} << kShortBits;
    // The cluster (or Thai pair) in its context, with its advance and ink; its chunk null
    // when only a layout can place it in a run. Kept by its units where they are few and
    // what they are drawn in does not hang on the line (a context, or no script at all).
    Short FindCluster(QStringView units, bool lineStart, Context context, Context opening) const
    {
        if (units.size() > 3 || (context.script == QChar::Script_Common && opening.script != QChar::Script_Common)) {
            Short measured;
            FillShort(measured, 0, units, lineStart, context, opening);
            return measured;
        }
        std::uint64_t key = Key(lineStart, context); // never 0: no script's number is
        for (const QChar ch : units)
            key = key << 16 | ch.unicode();
        if (short_.entries.empty())
            short_.entries.resize(kShortEntries);
        Short& slot = short_.entries[(key * 0x9E3779B97F4A7C15u) >> (64 - kShortBits)];
        if (slot.key != key)
            FillShort(slot, key, units, lineStart, context, opening);
        return slot;
    }
    void FillShort(Short& slot, std::uint64_t key, QStringView units, bool lineStart, Context context,
                   Context opening) const;
    mutable ShortTable short_;
    mutable std::deque<KeptChunk> chunks_; // a deque: what Kept returned stays where it is
    mutable std::vector<Slot> slots_;
    mutable std::array<std::int8_t, QChar::ScriptCount> plainIn_{}; // 0 not known yet, 1 yes, -1 no
};
