#include "MemoRows.h"

#include <QChar>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

std::int32_t Fixed(qreal pixels) { return static_cast<std::int32_t>(std::lround(pixels * 64)); }

} // namespace

bool TRowPredictor::IsWordChar(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || IsWordPunctuation(c))
        return true;
    return c >= u'A' && c < kTableEnd && QChar::isLetter(c);
}

void TRowPredictor::Measure(const QFont& font, bool designMetrics)
{
    enabled_ = false;
    kind_.fill(kUnknown);
    overhang_.fill(0);
    maxOverhang_ = 0;
    const bool plainSpacing = (font.letterSpacing() == 0 ||
                               (font.letterSpacingType() == QFont::PercentageSpacing && font.letterSpacing() == 100)) &&
        font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
    if (!plainSpacing || designMetrics)
        return;
    const QFontMetricsF metrics(font);
    // Only where the plain letters and digits share one advance: in other fonts kerning
    // and ligatures make a word narrower or wider than its characters.
    advance_ = Fixed(metrics.horizontalAdvance(QChar(u'0')));
    for (const char16_t* range : {u"09", u"AZ", u"az"}) {
        for (char16_t c = range[0]; c <= range[1]; ++c) {
            if (!metrics.inFont(QChar(c)) || Fixed(metrics.horizontalAdvance(QChar(c))) != advance_)
                return;
        }
    }
    blank_ = Fixed(metrics.horizontalAdvance(QChar(u' ')));
    // A row that ends before hanging blanks is measured with the blank's overhang.
    if (advance_ <= 0 || blank_ <= 0 || !metrics.inFont(QChar(u' ')) || metrics.rightBearing(QChar(u' ')) < 0)
        return;

    QString sample;
    std::int64_t sampleWidth = 0;
    for (char16_t c = u' '; c < kTableEnd; ++c) {
        if (!IsWordChar(c) || !metrics.inFont(QChar(c)) || Fixed(metrics.horizontalAdvance(QChar(c))) != advance_)
            continue;
        kind_[c] = IsWordPunctuation(c) ? kPunctuation : (c >= u'0' && c <= u'9') ? kDigit : kLetter;
        overhang_[c] = std::max(0, -Fixed(metrics.rightBearing(QChar(c))));
        maxOverhang_ = std::max(maxOverhang_, overhang_[c]);
        sample += QChar(c);
        sampleWidth += advance_;
        if (sample.size() % 7 == 0) {
            sample += QChar(u' ');
            sampleWidth += blank_;
        }
    }
    // Shaped as one run, as the layout shapes a line, the words must come out exactly
    // as wide as their characters.
    if (Fixed(metrics.horizontalAdvance(sample)) != sampleWidth) {
        kind_.fill(kUnknown);
        return;
    }
    kind_[u' '] = kBlankKind;
    // The layout truncates the bound to 1/64 pixel.
    fontOverhang_ = std::max<std::int64_t>(0, -static_cast<std::int64_t>(metrics.minRightBearing() * 64));
    enabled_ = true;
}

int TRowPredictor::Scan(QStringView text, qreal available, std::vector<qsizetype>* starts) const
{
    if (!enabled_)
        return -1;
    const std::int64_t width = std::llround(available * 64);
    const std::int64_t fits = width - kSlack;      // content up to here certainly stays on the row
    const std::int64_t overflows = width + kSlack; // and beyond here certainly does not

    const char16_t* p = text.utf16();
    const char16_t* const begin = p;
    const char16_t* const end = p + text.size();
    if (starts)
        starts->push_back(0);

    // A line that fits whole is one row wherever it could break: only its characters
    // have to be known.
    if (static_cast<std::int64_t>(text.size()) * std::max(advance_, blank_) + maxOverhang_ <= fits) {
        unsigned kinds = 0;
        for (const char16_t* q = p; q != end; ++q)
            kinds |= kind_[*q];
        return (kinds & kUnknown) ? -1 : 1;
    }

    int rows = 1;
    std::int64_t row = -1; // width of the current row without its hanging blanks; -1 before the first word
    std::int64_t lastOverhang = 0;
    bool endsInBlanks = true;
    while (p != end) {
        const char16_t* const blanksStart = p;
        while (p != end && *p == u' ')
            ++p;
        const std::int64_t blanks = (p - blanksStart) * static_cast<std::int64_t>(blank_);
        if (blanks > fits)
            return -1; // blanks wider than the row end it where they are
        if (p == end)
            break; // blanks at the end of the line hang in its last row

        const char16_t* const wordStart = p;
        unsigned previous = 0;
        for (; p != end; ++p) {
            const unsigned kind = kind_[*p];
            if (kind & (kUnknown | kBlankKind)) {
                if (kind & kUnknown)
                    return -1;
                break;
            }
            if ((previous >> 1) & kind)
                return -1; // punctuation before a digit: a break opportunity inside the word
            previous = kind;
        }
        const std::int64_t word = (p - wordStart) * static_cast<std::int64_t>(advance_);
        const std::int64_t overhang = overhang_[p[-1]];
        endsInBlanks = p != end;

        if (row < 0) {
            // The first word always stays on the first row, with the blanks before it;
            // too wide, it would be broken inside.
            row = blanks + word;
            if (row > fits)
                return -1;
            lastOverhang = overhang;
            continue;
        }
        const std::int64_t extended = row + blanks + word;
        if (extended + std::min(overhang, fontOverhang_) <= fits) {
            row = extended;
        } else if (extended > overflows && word <= fits) {
            ++rows; // the blanks hang at the end of the row before
            row = word;
            if (starts)
                starts->push_back(wordStart - begin);
        } else {
            return -1;
        }
        lastOverhang = overhang;
    }
    // The last row is measured with the ink of its last character; wider than the
    // row, it would be broken inside a word.
    if (!endsInBlanks && row + lastOverhang > fits)
        return -1;
    return rows;
}
