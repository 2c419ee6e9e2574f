#include "RowPredictor.h"

#include "LineLayout.h"

#include <QChar>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace {

std::int32_t Fixed(qreal pixels) { return static_cast<std::int32_t>(std::lround(pixels * 64)); }

// Characters a chunk cannot be measured with: other blanks and tabs end a word where
// a chunk would not, a soft hyphen adds a hyphen where the row breaks at it, controls
// and format characters change the layout around them (the joiner of emoji sequences
// aside), variation selectors are shaped with the character before them, and the
// scripts broken by dictionary other than Thai (whose words the boundary finder gives
// as the layout has them) break elsewhere in a line.
bool Unmodelled(char32_t u)
{
    if (QChar::isSpace(u) || u == 0xAD || u == 0xFFFC)
        return true;
    if ((u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xE0100 && u <= 0xE01EF))
        return true; // a variation selector's glyph of its own breaks the sums of a cluster
    if (u >= 0x1F1E6 && u <= 0x1F1FF)
        return true; // flags pair regional indicators by counting from far before
    switch (QChar::category(u)) {
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return true;
    case QChar::Other_Format:
        return u != 0x200D;
    default:
        break;
    }
    switch (QChar::script(u)) {
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
    case QChar::Script_TaiTham:
    case QChar::Script_TaiViet:
    case QChar::Script_NewTaiLue:
        return true;
    case QChar::Script_Hangul:
        return u >= 0xFFA0; // the halfwidth letters break unlike the others
    default:
        return false;
    }
}

// Korean letters, which the layout's line breaking treats as it does Latin ones (a
// Korean word breaks at blanks, not between its syllables); the boundary finder alone
// would break between them.
bool IsKoreanLetter(char16_t c)
{
    return (c >= 0x1100 && c < 0x1200) || (c >= 0x3130 && c < 0x3190) || (c >= 0xA960 && c < 0xA980) ||
        (c >= 0xAC00 && c < 0xD800);
}

bool IsMark(char32_t u)
{
    const QChar::Category category = QChar::category(u);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
        category == QChar::Mark_Enclosing;
}

// Calls f(u) for each code point of text until it says no; false for a lone surrogate.
template <class F>
bool ForEachCodePoint(QStringView text, F&& f)
{
    for (qsizetype i = 0; i < text.size();) {
        char32_t u = text[i].unicode();
        qsizetype next = i + 1;
        if (QChar::isHighSurrogate(u) && next < text.size() && text[next].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(static_cast<char16_t>(u), text[next].unicode());
            ++next;
        } else if (QChar::isSurrogate(u)) {
            return false;
        }
        if (!f(u))
            return true;
        i = next;
    }
    return true;
}

// Where the layout may break inside a run between blanks, from the left: the places
// Qt's line breaking gives it after a blank, or at the start of the line (which it
// treats otherwise: "3.14" may break after the point there, and not after a blank), and
// with what follows it given.
class TBreaks {
public:
    TBreaks(QStringView units, bool lineStart, QStringView before = u" ", QStringView after = {})
        : text_(Tailored((lineStart ? QString() : before.toString()).append(units).append(after))),
          skip_(lineStart ? 0 : before.size()), end_(skip_ + units.size()), finder_(QTextBoundaryFinder::Line, text_)
    {
        finder_.setPosition(skip_);
    }
    // The next place, or the run's end.
    qsizetype Next()
    {
        const qsizetype next = finder_.toNextBoundary();
        return (next < 0 || next > end_ ? end_ : next) - skip_;
    }

private:
    static QString Tailored(QString text)
    {
        for (QChar& ch : text) {
            if (IsKoreanLetter(ch.unicode()))
                ch = QChar(u'a');
        }
        return text;
    }

    QString text_;
    qsizetype skip_;
    qsizetype end_;
    QTextBoundaryFinder finder_;
};

// True when text holds characters of the scripts written without blanks between words
// (CJK ideographs, kana, fullwidth forms, Thai), whose runs are as many as their lines.
bool BreaksAnywhere(QStringView text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c >= 0x2E80 && c < 0xA4D0 && !(c >= 0x3130 && c < 0x3190)) || (c >= 0xF900 && c < 0xFB00) ||
            (c >= 0xFF00 && c < 0xFFF0) || (c >= 0x0E00 && c < 0x0E80))
            return true;
    }
    return false;
}

bool IsThai(char16_t c) { return c >= 0x0E00 && c < 0x0E80; }

// Scripts whose clusters are shaped alone, whatever stands beside them, so that a run of
// them is as wide as its clusters (Thai's kerning between them aside, which is measured).
// Others join, reorder or form conjuncts across clusters (Arabic, Devanagari).
bool ShapedByCluster(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
    case QChar::Script_Thai:
        return true;
    default:
        return false;
    }
}

// The end of the cluster that starts at from: a character with the marks on it (Thai's
// sara am among them, which its shaping moves over the marks before it), an emoji with
// its modifier or the emoji it is joined to. Null for a lone surrogate; a cluster that
// opens with a mark or a joiner is left to the layout when it is measured.
const char16_t* ClusterEnd(const char16_t* from, const char16_t* end)
{
    const char16_t* p = from;
    bool joined = true; // the next character belongs to the cluster whatever it is
    while (p != end) {
        char32_t u = *p;
        const char16_t* next = p + 1;
        if (QChar::isHighSurrogate(u) && next != end && QChar::isLowSurrogate(*next))
            u = QChar::surrogateToUcs4(static_cast<char16_t>(u), *next++);
        else if (QChar::isSurrogate(u))
            return nullptr;
        if (!joined && !(IsMark(u) || u == 0x0E33 || u == 0x200D || (u >= 0x1F3FB && u <= 0x1F3FF)))
            break;
        joined = u == 0x200D;
        p = next;
    }
    return p;
}

// How the line breaking treats the ideographs, the kana and the punctuation of Chinese
// and Japanese between two of them, where only the two decide: a break before and after
// each (Ideographic), none before (Closing: full stops, closing brackets, small kana,
// the prolonged sound mark) or none after (Opening: opening brackets). Other: not one
// of them, or one whose breaks hang on more than its neighbour. BreakingTable has each
// unit's.
enum class Breaking : std::uint8_t { kOther, kIdeographic, kClosing, kOpening };

const std::array<Breaking, 0x10000>& BreakingTable()
{
    static const std::array<Breaking, 0x10000> table = [] {
        std::array<Breaking, 0x10000> kinds{};
        // Every ideograph, assigned or not, breaks on both sides.
        for (const auto& [first, last] : {std::pair{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}}) {
            for (int c = first; c <= last; ++c)
                kinds[c] = Breaking::kIdeographic;
        }
        // The kana and the punctuation as this Qt's line breaking has them, asked between
        // two ideographs.
        auto ask = [&kinds](char16_t c) {
            const QString text = QString(QChar(u'\u4E2D')) + QChar(c) + QChar(u'\u4E2D');
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
            finder.setPosition(1);
            const bool before = finder.isAtBoundary();
            finder.setPosition(2);
            const bool after = finder.isAtBoundary();
            kinds[c] = before && after ? Breaking::kIdeographic
                : after                ? Breaking::kClosing
                : before               ? Breaking::kOpening
                                       : Breaking::kOther;
        };
        for (char16_t c = 0x3041; c <= 0x30FF; ++c)
            ask(c);
        for (char16_t c = 0x3001; c <= 0x3002; ++c)
            ask(c);
        for (char16_t c = 0x3008; c <= 0x3011; ++c)
            ask(c);
        for (char16_t c = 0x3014; c <= 0x301B; ++c)
            ask(c);
        for (const char16_t c : {u'\uFF01', u'\uFF08', u'\uFF09', u'\uFF0C', u'\uFF0E', u'\uFF1A', u'\uFF1B', u'\uFF1F',
                                 u'\uFF5B', u'\uFF5D'})
            ask(c);
        return kinds;
    }();
    return table;
}

// True for the units ClusterEnd may take into the cluster before them, and surrogates,
// which it reads; any other unit after a unit of the BMP starts a cluster of its own.
bool MayJoin(char16_t c)
{
    static const std::vector<bool> joins = [] {
        std::vector<bool> table(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u)
            table[u] = QChar::isSurrogate(u) || IsMark(u) || u == 0x0E33 || u == 0x200D;
        return table;
    }();
    return joins[c];
}

struct RowWidths {
    std::int32_t advance; // the glyphs' advances summed
    std::int32_t natural; // and the ink of the last one past its advance
};

// Lays out the layout's text as one row, without wrapping, as the editor's options shape it.
QTextLine LayOutAsOneRow(QTextLayout& layout)
{
    layout.setTextOption(EditorTextOption(80, false));
    layout.setCacheEnabled(false);
    layout.beginLayout();
    const QTextLine row = layout.createLine();
    layout.endLayout();
    return row;
}

// One row of text as the layout gives it, without wrapping.
RowWidths LayOutOneRow(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    const QTextLine row = LayOutAsOneRow(layout);
    return {Fixed(row.horizontalAdvance()), Fixed(row.naturalTextWidth())};
}

} // namespace

bool TRowPredictor::IsWordChar(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || IsWordPunctuation(c))
        return true;
    return c >= u'A' && c < kTableEnd && QChar::isLetter(c) && QChar::script(c) == QChar::Script_Latin;
}

void TRowPredictor::Measure(const QFont& font, bool designMetrics)
{
    enabled_ = false;
    chunks_.clear();
    slots_.clear();
    short_.entries.clear();
    plainIn_.fill(0);
    font_ = font;
    kind_.fill(kUnknown);
    overhang_.fill(0);
    maxOverhang_ = 0;
    const bool plainSpacing = (font.letterSpacing() == 0 ||
                               (font.letterSpacingType() == QFont::PercentageSpacing && font.letterSpacing() == 100)) &&
        font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
    if (!plainSpacing || designMetrics)
        return;
    const QFontMetricsF metrics(font);
    // Where the plain letters and digits share one advance, a word is as wide as its
    // length times that advance; in other fonts kerning and ligatures may make it
    // narrower or wider than its characters, unless every pair is seen to be plain.
    advance_ = Fixed(metrics.horizontalAdvance(QChar(u'0')));
    proportional_ = false;
    for (const char16_t* range : {u"09", u"AZ", u"az"}) {
        for (char16_t c = range[0]; c <= range[1]; ++c) {
            if (!metrics.inFont(QChar(c)))
                return;
            proportional_ = proportional_ || Fixed(metrics.horizontalAdvance(QChar(c))) != advance_;
        }
    }
    blank_ = Fixed(metrics.horizontalAdvance(QChar(u' ')));
    // A row that ends before hanging blanks is measured with the blank's overhang.
    if (advance_ <= 0 || blank_ <= 0 || !metrics.inFont(QChar(u' ')) || metrics.rightBearing(QChar(u' ')) < 0)
        return;

    QString sample;
    std::int64_t sampleWidth = 0;
    advances_.fill(0);
    widest_ = blank_;
    // Of many advances, the font's own characters alone: those of a fallback font are
    // drawn at their own advances in another font, which the pairs would not show.
    const QRawFont raw = proportional_ ? QRawFont::fromFont(font) : QRawFont();
    for (char16_t c = u' '; c < kTableEnd; ++c) {
        if (!IsWordChar(c) || !metrics.inFont(QChar(c)) || (proportional_ && !raw.supportsCharacter(QChar(c))))
            continue;
        const std::int32_t advance = Fixed(metrics.horizontalAdvance(QChar(c)));
        if (proportional_ ? advance <= 0 : advance != advance_)
            continue;
        kind_[c] = IsWordPunctuation(c) ? kPunctuation : (c >= u'0' && c <= u'9') ? kDigit : kLetter;
        advances_[c] = advance;
        widest_ = std::max(widest_, advance);
        overhang_[c] = std::max(0, -Fixed(metrics.rightBearing(QChar(c))));
        maxOverhang_ = std::max(maxOverhang_, overhang_[c]);
        sample += QChar(c);
        sampleWidth += advance;
        if (sample.size() % 7 == 0) {
            sample += QChar(u' ');
            sampleWidth += blank_;
        }
    }
    // Shaped as one run, as the layout shapes a line, the words must come out exactly
    // as wide as their characters; in a font of many advances, every pair of them.
    if (Fixed(metrics.horizontalAdvance(sample)) != sampleWidth || (proportional_ && !PairsArePlain())) {
        kind_.fill(kUnknown);
        return;
    }
    kind_[u' '] = kBlankKind;
    // The layout truncates the bound to 1/64 pixel.
    fontOverhang_ = std::max<std::int64_t>(0, -static_cast<std::int64_t>(metrics.minRightBearing() * 64));
    enabled_ = true;
}

bool TRowPredictor::PairsArePlain() const
{
    QString alphabet(QChar(u' '));
    for (char16_t c = 0; c < kTableEnd; ++c) {
        if (kind_[c] != kUnknown)
            alphabet += QChar(c);
    }
    const QRawFont raw = QRawFont::fromFont(font_);
    const QList<quint32> glyphs = raw.glyphIndexesForString(alphabet);
    if (glyphs.size() != alphabet.size())
        return false;
    auto advance = [&](qsizetype i) { return i == 0 ? blank_ : advances_[alphabet[i].unicode()]; };
    // "a a b a c a ... a" for each a holds every pair with a, both ways, in one line
    // as the layout shapes it: each character must be its own glyph, in the font, at
    // its own advance.
    std::vector<qsizetype> line;
    QString text;
    for (qsizetype a = 0; a < alphabet.size(); ++a) {
        line.assign(1, a);
        for (qsizetype b = a; b < alphabet.size(); ++b) {
            line.push_back(b);
            line.push_back(a);
        }
        text.clear();
        for (const qsizetype i : line)
            text += alphabet[i];
        QTextLayout layout(text, font_);
        const QTextLine row = LayOutAsOneRow(layout);
        std::size_t at = 0;
        std::int32_t x = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            if (run.rawFont() != raw)
                return false;
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < indexes.size(); ++g, ++at) {
                if (at >= line.size() || indexes[g] != glyphs[line[at]] || Fixed(positions[g].x()) != x)
                    return false;
                x += advance(line[at]);
            }
        }
        if (at != line.size() || Fixed(row.horizontalAdvance()) != x)
            return false;
    }
    return true;
}

// The rows of one line as they fill, a word or a chunk's part at a time: what the steps
// share, and the steps, each false where only a real layout can tell. The steps are
// inline, so that Scan holds them whole and the state stays in registers.
struct TRowPredictor::Fill {
    Fill(const TRowPredictor& owner, QStringView line, std::int64_t rowWidth, std::vector<qsizetype>* rowStarts)
        : predictor(owner), begin(line.utf16()), end(line.utf16() + line.size()), starts(rowStarts), width(rowWidth),
          blankWidth(owner.blank_)
    {
    }

    // Without ink past the advances the sums are the layout's own, and a row exactly as
    // wide as the width still holds its content (as rows of ideographs often are).
    std::int64_t Limit(std::int64_t ink) const { return ink > 0 ? fits : width; }
    // Puts a word or a chunk's part on the rows, after blanks (none between the parts of
    // a chunk). A chunk's part comes with its own overhang, which the layout counts
    // whenever it may reach the edge; a counted word's is counted only where the font's
    // bound says it may.
    bool Place(std::int64_t blanks, std::int64_t word, std::int64_t overhang, bool ownOverhang, qsizetype at);
    // Takes the context, the font of the blanks and the direction a chunk leaves.
    bool Enter(const Chunk& chunk);
    // Puts a long run without blanks, or one of Chinese, Japanese or Thai, which break
    // between almost any two characters or words, on the rows: its clusters are kept,
    // not the run. A run that fits whole needs no places to break (the dictionary of
    // Thai is not asked); one that does not is cut where the layout may break it.
    bool PlaceRun(std::int64_t blanks, const char16_t* from, const char16_t* to);
    // Puts the parts of a chunk on the rows.
    bool PlaceChunk(std::int64_t blanks, const char16_t* from, const char16_t* to);
    // The last row is measured with the ink of its last character; wider than the row,
    // it would be broken inside a word.
    bool LastRowFits(bool endsInBlanks) const { return endsInBlanks || row + lastOverhang <= Limit(lastOverhang); }

    const TRowPredictor& predictor;
    const char16_t* const begin; // the line
    const char16_t* const end;
    std::vector<qsizetype>* const starts; // where each row starts, when asked
    const std::int64_t width;
    const std::int64_t fits = width - kSlack;      // content up to here certainly stays on the row
    const std::int64_t overflows = width + kSlack; // and beyond here certainly does not

    int rows = 1;
    std::int64_t row = -1; // width of the current row without its hanging blanks; -1 before the first word
    std::int64_t lastOverhang = 0;
    Context context;
    // What comes before any script belongs to the run of the first script after it, and
    // is drawn in that script's font (blanks too) as if it came straight after it. Found
    // once the line is not known to be one row.
    Context opening;
    // A blank takes the font of the glyph before it: the plain one after a counted word.
    std::int64_t blankWidth;
    // Both directions in one line are left to the layout: its runs of each direction
    // are laid out apart, in ways the parts measured alone do not show.
    bool left = false;
    bool right = false;
};

inline bool TRowPredictor::Fill::Place(std::int64_t blanks, std::int64_t word, std::int64_t overhang, bool ownOverhang,
                                qsizetype at)
{
    if (row < 0) {
        // The first word always stays on the first row, with the blanks before it;
        // too wide, it would be broken inside.
        row = blanks + word;
        lastOverhang = overhang;
        return row <= fits;
    }
    const std::int64_t extended = row + blanks + word;
    bool joins = false; // the word joins the row
    bool opens = false; // or opens the next one; neither: only the layout can tell
    if (!ownOverhang && overhang <= predictor.fontOverhang_) {
        // A counted word's ink within the font's bound is the one the layout finds for
        // its last glyph whenever the bound lets it reach the edge: the word joins the
        // row where it and its ink fit, ties included, and otherwise opens the next,
        // where alone it and its ink must fit too.
        joins = extended + overhang <= width;
        opens = !joins && word + overhang <= width;
    } else {
        const std::int64_t ink = ownOverhang ? overhang : std::min(overhang, predictor.fontOverhang_);
        joins = extended + ink <= Limit(ink);
        // Without blanks between, the row ends in the last glyph before the break,
        // measured with its ink; wider than the row, it would be broken inside a word.
        opens = !joins && extended > (ink > 0 ? overflows : width) && word <= fits &&
            !(blanks == 0 && row + lastOverhang > Limit(lastOverhang));
    }
    if (joins) {
        row = extended;
    } else if (opens) {
        ++rows; // the blanks hang at the end of the row before
        row = word;
        if (starts)
            starts->push_back(at);
    } else {
        return false;
    }
    lastOverhang = overhang;
    return true;
}

inline bool TRowPredictor::Fill::Enter(const Chunk& chunk)
{
    if (chunk.after.script != QChar::Script_Common)
        context = chunk.after;
    blankWidth = chunk.blankAfter;
    left = left || chunk.left;
    right = right || chunk.right;
    return !(left && right);
}

inline bool TRowPredictor::Fill::PlaceRun(std::int64_t blanks, const char16_t* from, const char16_t* to)
{
    // Beside a font of many advances the fallback fonts are of many advances too, and
    // may kern between the clusters (Japanese kana do): laid out.
    if (predictor.proportional_)
        return false;
    std::vector<Cluster>& clusters = predictor.clusters_;
    const std::array<Breaking, 0x10000>& breaking = BreakingTable();
    clusters.clear();
    std::int64_t advance = 0;
    // The layout looks at the ink of the glyph before each place it may break at:
    // looked at after every cluster, the run fits whole where each is inside the row.
    std::int64_t reach = 0;
    std::int64_t ink = 0; // the most of any cluster
    bool adjacent = false; // a character of a script came before in the run
    bool ideographic = true; // every cluster one unit whose breaking is known
    for (const char16_t* q = from; q != to;) {
        const char16_t* const next =
            !QChar::isSurrogate(*q) && (q + 1 == to || !MayJoin(q[1])) ? q + 1 : ClusterEnd(q, to);
        ideographic = ideographic && next == q + 1 && breaking[*q] != Breaking::kOther;
        Context here = context;
        here.adjacent = adjacent;
        const bool lineStart = q == begin;
        const Short found = next ? predictor.FindCluster(QStringView(q, next), lineStart, here, opening) : Short{};
        if (!found.chunk || !Enter(*found.chunk))
            return false;
        // No blank inside a run: digits and punctuation go on in the script before them.
        adjacent = adjacent || found.chunk->after.script != QChar::Script_Common;
        const std::int64_t own = found.advance;
        const std::int64_t overhang = found.overhang;
        // Thai is kerned between its clusters: the pair as it is drawn gives the
        // cluster before its share, as the layout adds it to that one's last glyph.
        if (!clusters.empty() && IsThai(*q) && IsThai(*clusters.back().start)) {
            Cluster& before = clusters.back();
            const Short pair = predictor.FindCluster(QStringView(before.start, next), before.start == begin, {}, {});
            if (!pair.chunk)
                return false;
            const std::int64_t kerning = pair.advance - before.advance - own;
            before.advance += kerning;
            advance += kerning;
            reach = std::max(reach, advance + before.overhang);
        }
        advance += own;
        reach = std::max(reach, advance + overhang);
        ink = std::max(ink, overhang);
        clusters.push_back({q, next, own, overhang});
        q = next;
    }
    if (reach <= Limit(ink) - std::max<std::int64_t>(row, 0) - blanks) {
        row = std::max<std::int64_t>(row, 0) + blanks + advance;
        lastOverhang = clusters.back().overhang;
        return true;
    }
    if (ideographic) {
        // Only each pair decides where such a run may break: cut without asking.
        std::int64_t part = 0;
        qsizetype start = 0;
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            part += clusters[i].advance;
            if (i + 1 < clusters.size() && (breaking[*clusters[i + 1].start] == Breaking::kClosing ||
                                             breaking[*clusters[i].start] == Breaking::kOpening))
                continue;
            if (!Place(blanks, part, clusters[i].overhang, true, (from - begin) + start))
                return false;
            blanks = 0;
            part = 0;
            start = static_cast<qsizetype>(i) + 1;
        }
        return true;
    }
    // One that opens with a digit or a point may break where the text before it says.
    const bool lineStart = from == begin;
    if (!lineStart && (QChar(*from).isDigit() || IsWordPunctuation(*from) || *from == u'/'))
        return false;
    // Asked with the text around it, which the places may hang on.
    const char16_t* around = std::max(begin, from - 8);
    if (around != begin && QChar::isLowSurrogate(*around))
        --around;
    TBreaks breaks(QStringView(from, to), lineStart, QStringView(around, from),
                   to == end ? QStringView() : QStringView(u" "));
    std::size_t next = 0;
    for (qsizetype start = 0; start < to - from;) {
        const qsizetype stop = breaks.Next();
        std::int64_t part = 0;
        for (; next < clusters.size() && clusters[next].end - from <= stop; ++next)
            part += clusters[next].advance;
        if (next == 0 || clusters[next - 1].end - from != stop) // a break inside a cluster
            return false;
        if (!Place(blanks, part, clusters[next - 1].overhang, true, (from - begin) + start))
            return false;
        blanks = 0;
        start = stop;
    }
    return true;
}

inline bool TRowPredictor::Fill::PlaceChunk(std::int64_t blanks, const char16_t* from, const char16_t* to)
{
    const QStringView units(from, to);
    if (units.size() > kShortChunk || BreaksAnywhere(units))
        return PlaceRun(blanks, from, to);
    const Chunk* chunk = predictor.FindChunk(units, from == begin, context, opening);
    if (!chunk)
        return false;
    qsizetype at = from - begin;
    for (const Part& part : chunk->parts) {
        if (!Place(blanks, part.advance, part.overhang, true, at))
            return false;
        blanks = 0;
        at = (from - begin) + part.end;
    }
    return Enter(*chunk);
}

template <bool Proportional>
int TRowPredictor::ScanIn(QStringView text, qreal available, std::vector<qsizetype>* starts) const
{
    if (!enabled_)
        return -1;
    Fill fill(*this, text, std::llround(available * 64), starts);
    const char16_t* p = fill.begin;
    const char16_t* const end = fill.end;
    if (starts)
        starts->push_back(0);

    // A line that fits whole is one row wherever it could break: only its characters
    // have to be known.
    if (static_cast<std::int64_t>(text.size()) * widest_ + maxOverhang_ <= fill.fits) {
        unsigned kinds = 0;
        for (const char16_t* q = p; q != end; ++q)
            kinds |= kind_[*q];
        if (!(kinds & kUnknown))
            return 1;
    }

    fill.opening = FirstScript(text);
    if (p != end && *p == u' ' && !PlainIn(fill.opening))
        return -1;
    bool endsInBlanks = true;
    while (p != end) {
        const char16_t* const blanksStart = p;
        while (p != end && *p == u' ')
            ++p;
        const std::int64_t blanks = (p - blanksStart) * fill.blankWidth;
        if (blanks > fill.fits)
            return -1; // blanks wider than the row end it where they are
        if (p == end)
            break; // blanks at the end of the line hang in its last row

        const char16_t* const wordStart = p;
        unsigned previous = 0;
        unsigned kinds = 0;
        std::int64_t width = 0; // of the word, where its characters' advances differ
        // Digits and punctuation before a word's first letter take the script before
        // them, and with it the font that script is drawn in: measured as a chunk there.
        bool chunk = !(kind_[*p] & kLetter) && !PlainIn(fill.context.script == QChar::Script_Common ? fill.opening : fill.context);
        for (; !chunk && p != end; ++p) {
            const unsigned kind = kind_[*p];
            if (kind & kBlankKind)
                break;
            // An unknown character, or punctuation before a digit (a break opportunity
            // inside the word): the run up to the next blank is measured as a chunk.
            if ((kind & kUnknown) || ((previous >> 1) & kind)) {
                chunk = true;
                break;
            }
            previous = kind;
            kinds |= kind;
            if constexpr (Proportional)
                width += advances_[*p];
        }
        if (chunk) {
            while (p != end && *p != u' ')
                ++p;
            endsInBlanks = p != end;
            if (!fill.PlaceChunk(blanks, wordStart, p))
                return -1;
            continue;
        }
        endsInBlanks = p != end;
        if constexpr (!Proportional)
            width = (p - wordStart) * static_cast<std::int64_t>(advance_);
        if (!fill.Place(blanks, width, overhang_[p[-1]], false, wordStart - fill.begin))
            return -1;
        if (kinds & kLetter) {
            fill.context = {QChar::Script_Latin, p[-1]};
            fill.left = true;
            if (fill.right)
                return -1;
        }
        fill.blankWidth = blank_;
    }
    return fill.LastRowFits(endsInBlanks) ? fill.rows : -1;
}

int TRowPredictor::Scan(QStringView text, qreal available, std::vector<qsizetype>* starts) const
{
    return proportional_ ? ScanIn<true>(text, available, starts) : ScanIn<false>(text, available, starts);
}

TRowPredictor::Context TRowPredictor::FirstScript(QStringView text) const
{
    Context found;
    ForEachCodePoint(text, [&](char32_t u) {
        if (u < kTableEnd && (kind_[u] & kLetter)) {
            found = {QChar::Script_Latin, u, true};
            return false;
        }
        if (u < 0x80)
            return true;
        const QChar::Script script = QChar::script(u);
        if (script > QChar::Script_Common && !IsMark(u)) {
            found = {script, u, true};
            return false;
        }
        return true;
    });
    return found;
}

bool TRowPredictor::PlainIn(Context context) const
{
    if (context.script == QChar::Script_Common)
        return true;
    std::int8_t& plain = plainIn_[static_cast<std::size_t>(context.script)];
    if (plain == 0) {
        const QString before = QString::fromUcs4(&context.ch, 1);
        // The blank too: after a glyph of a fallback font the layout may draw it in that
        // font, across the digits and punctuation between (Thai's font does so).
        const std::int32_t added = LayOutOneRow(before + QStringLiteral("0. "), font_).advance -
            LayOutOneRow(before, font_).advance;
        plain = added == advances_[u'0'] + advances_[u'.'] + blank_ ? 1 : -1;
    }
    return plain > 0;
}

const TRowPredictor::Chunk* TRowPredictor::FindChunk(QStringView units, bool lineStart, Context context,
                                                     Context opening) const
{
    const Chunk& plain = Kept(units, lineStart, {});
    if (!plain.known)
        return nullptr;
    if (!plain.leadingCommon)
        return &plain; // it opens with a script of its own: drawn as measured alone
    if (context.script == QChar::Script_Common) {
        if (plain.after.script != QChar::Script_Common)
            return &plain; // what opens it takes its own first script, as measured alone
        context = opening;
        if (context.script == QChar::Script_Common)
            return &plain; // no script anywhere in the line: as measured alone
    }
    // What opens it is drawn in the font whatever the script, unless the font lacks it or
    // the script before has a font of its own. Alone, it takes the script after it, which
    // Windows's font matching may draw in a font of its own even where the font has what
    // opens it ("3개의" after Latin): kept as measured alone where that is the script
    // before, or where it holds none.
    if (PlainIn(context)) {
        if (!plain.needsContext && (plain.opens == QChar::Script_Common || plain.opens == context.script))
            return &plain;
        context.adjacent = false;
    } else if (!context.adjacent) {
        return nullptr;
    }
    const Chunk& within = Kept(units, lineStart, context);
    return within.known ? &within : nullptr;
}

void TRowPredictor::FillShort(Short& slot, std::uint64_t key, QStringView units, bool lineStart, Context context,
                              Context opening) const
{
    // The slot is written after the chunk is found: finding it may drop every chunk kept.
    const Chunk* chunk = FindChunk(units, lineStart, context, opening);
    slot = {key, chunk && ShapedByCluster(chunk->after.script) ? chunk : nullptr, 0, 0};
    if (slot.chunk) {
        for (const Part& part : chunk->parts)
            slot.advance += part.advance;
        slot.overhang = chunk->parts.back().overhang;
    }
}

const TRowPredictor::Chunk& TRowPredictor::Kept(QStringView units, bool lineStart, Context context) const
{
    const char16_t tag = Key(lineStart, context);
    const std::u16string_view unitsView(reinterpret_cast<const char16_t*>(units.utf16()),
                                        static_cast<std::size_t>(units.size()));
    std::uint64_t hash = 0xcbf29ce484222325u ^ tag;
    for (const char16_t c : unitsView)
        hash = (hash ^ c) * 0x100000001b3u;
    hash ^= hash >> 32;
    if (slots_.empty())
        slots_.resize(1024);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    for (; slots_[at].entry; at = (at + 1) & mask) {
        if (slots_[at].hash != hash)
            continue;
        const KeptChunk& kept = chunks_[slots_[at].entry - 1];
        if (kept.key[0] == tag && std::u16string_view(kept.key).substr(1) == unitsView)
            return kept.chunk;
    }
    if (chunks_.size() >= kMaxChunks) { // text of ever new runs: measured again as they come
        chunks_.clear();
        slots_.assign(slots_.size(), Slot{});
        short_.entries.assign(short_.entries.size(), Short{}); // in place: FillShort holds a slot
        at = static_cast<std::size_t>(hash) & mask;
    }
    std::u16string key(1, tag);
    key.append(unitsView);
    chunks_.push_back({std::move(key), MeasureChunk(units, lineStart, context)});
    slots_[at] = {hash, static_cast<std::uint32_t>(chunks_.size())};
    if (chunks_.size() * 2 > slots_.size()) { // grown past half: twice the places
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t wider = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.entry)
                continue;
            std::size_t to = static_cast<std::size_t>(slot.hash) & wider;
            while (slots_[to].entry)
                to = (to + 1) & wider;
            slots_[to] = slot;
        }
    }
    return chunks_.back().chunk;
}

TRowPredictor::Chunk TRowPredictor::MeasureChunk(QStringView units, bool lineStart, Context context) const
{
    Chunk chunk;
    chunk.lineStart = lineStart;
    chunk.measuredIn = context;
    const QFontMetricsF metrics(font_);
    bool scriptSeen = false;
    bool left = false;
    bool right = false;
    bool modelled = true;
    bool first = true;
    const bool wellFormed = ForEachCodePoint(units, [&](char32_t u) {
        // A mark or joiner at the start belongs to the blank before it, in the layout's clusters.
        if (Unmodelled(u) || (first && (IsMark(u) || u == 0x200D))) {
            modelled = false;
            return false;
        }
        first = false;
        const QChar::Direction direction = QChar::direction(u);
        left = left || direction == QChar::DirL;
        right = right || direction == QChar::DirR || direction == QChar::DirAL;
        const QChar::Script script = QChar::script(u);
        if (script > QChar::Script_Common) {
            if (!scriptSeen)
                chunk.opens = script;
            scriptSeen = true;
            if (!IsMark(u))
                chunk.after = {script, u};
        } else if (!scriptSeen) {
            chunk.leadingCommon = true;
            chunk.needsContext = chunk.needsContext || !metrics.inFontUcs4(u);
        }
        return true;
    });
    if (!wellFormed || !modelled || (left && right))
        return chunk;
    chunk.left = left;
    chunk.right = right;

    // Measured after a character of the context and a blank, so that the font falls back
    // as it does in the line; each part as the advance the text gains with it.
    QString measured;
    if (context.script != QChar::Script_Common) {
        measured = QString::fromUcs4(&context.ch, 1);
        if (!context.adjacent)
            measured += QChar(u' ');
    }
    const qsizetype prefix = measured.size();
    std::int32_t before = prefix ? LayOutOneRow(measured, font_).advance : 0;
    measured.append(units);
    // Where it may break must not hang on what came before the blank (a number before
    // ".5" keeps it whole) or on whether a blank or the line's end follows (quotation
    // marks): asked after a letter, a digit, brackets, an ideograph, a full stop and a
    // hyphen, and before a blank and the end, it must agree.
    std::vector<qsizetype> stops;
    for (TBreaks breaks(units, lineStart); stops.empty() || stops.back() < units.size();)
        stops.push_back(breaks.Next());
    static const QStringView kBefore[] = {u" ", u"a ", u"0 ", u") ", u"\u4E2D ", u"\u3002 ", u"( ", u"- "};
    for (const QStringView before : lineStart ? std::span(kBefore, 1) : std::span(kBefore)) {
        for (const QStringView after : {QStringView(), QStringView(u" ")}) {
            TBreaks breaks(units, lineStart, before, after);
            for (const qsizetype stop : stops) {
                if (breaks.Next() != stop)
                    return chunk;
            }
        }
    }
    for (const qsizetype stop : stops) {
        const RowWidths laid = LayOutOneRow(measured.first(prefix + stop), font_);
        chunk.parts.push_back({static_cast<std::int32_t>(stop), laid.advance - before,
                               std::max(0, laid.natural - laid.advance)});
        before = laid.advance;
    }
    // The blanks after it, measured as they follow it; a blank with ink past its advance
    // would count where a row ends before it.
    const RowWidths one = LayOutOneRow(measured + QChar(u' '), font_);
    const RowWidths two = LayOutOneRow(measured + QStringLiteral("  "), font_);
    chunk.blankAfter = one.advance - before;
    if (two.advance - one.advance != chunk.blankAfter || one.natural != one.advance || two.natural != two.advance ||
        chunk.blankAfter <= 0)
        return chunk;
    chunk.known = true;
    return chunk;
}

std::string TRowPredictor::Check() const
{
    std::size_t found = 0;
    for (const Slot& slot : slots_)
        found += slot.entry != 0;
    if (found != chunks_.size())
        return "the table holds " + std::to_string(found) + " places of " + std::to_string(chunks_.size()) + " chunks";
    for (const auto& [key, chunk] : chunks_) {
        const QStringView units(key.data() + 1, static_cast<qsizetype>(key.size() - 1));
        const Chunk again = MeasureChunk(units, chunk.lineStart, chunk.measuredIn);
        if (key[0] != Key(chunk.lineStart, chunk.measuredIn) || again.known != chunk.known ||
            again.needsContext != chunk.needsContext || again.leadingCommon != chunk.leadingCommon ||
            again.parts != chunk.parts ||
            again.blankAfter != chunk.blankAfter || again.opens != chunk.opens ||
            again.after.script != chunk.after.script)
            return "the chunk \"" + units.toString().toStdString() + "\" was kept other than it measures";
        if (chunk.known && (chunk.parts.empty() || chunk.parts.back().end != units.size()))
            return "the parts of \"" + units.toString().toStdString() + "\" do not end where it does";
    }
    return {};
}
