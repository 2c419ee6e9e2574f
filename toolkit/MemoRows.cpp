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
    advance_.fill(kUnknown);
    overhang_.fill(0);
    const bool plainSpacing = (font.letterSpacing() == 0
                               || (font.letterSpacingType() == QFont::PercentageSpacing && font.letterSpacing() == 100))
                              && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
    if (!plainSpacing || designMetrics)
        return;
    const QFontMetricsF metrics(font);
    // Only where the plain letters and digits share one advance: in other fonts kerning
    // and ligatures make a word narrower or wider than its characters.
    const std::int32_t common = Fixed(metrics.horizontalAdvance(QChar(u'0')));
    for (const char16_t* range : {u"09", u"AZ", u"az"}) {
        for (char16_t c = range[0]; c <= range[1]; ++c) {
            if (!metrics.inFont(QChar(c)) || Fixed(metrics.horizontalAdvance(QChar(c))) != common)
                return;
        }
    }
    blank_ = Fixed(metrics.horizontalAdvance(QChar(u' ')));
    // A row that ends before hanging blanks is measured with the blank's overhang.
    if (common <= 0 || blank_ <= 0 || !metrics.inFont(QChar(u' ')) || metrics.rightBearing(QChar(u' ')) < 0)
        return;

    QString sample;
    std::int64_t sampleWidth = 0;
    for (char16_t c = u' '; c < kTableEnd; ++c) {
        if (!IsWordChar(c) || !metrics.inFont(QChar(c)) || Fixed(metrics.horizontalAdvance(QChar(c))) != common)
            continue;
        advance_[c] = common;
        overhang_[c] = std::max(0, -Fixed(metrics.rightBearing(QChar(c))));
        sample += QChar(c);
        sampleWidth += common;
        if (sample.size() % 7 == 0) {
            sample += QChar(u' ');
            sampleWidth += blank_;
        }
    }
    // Shaped as one run, as the layout shapes a line, the words must come out exactly
    // as wide as their characters.
    if (Fixed(metrics.horizontalAdvance(sample)) != sampleWidth) {
        advance_.fill(kUnknown);
        return;
    }
    advance_[u' '] = kBlank;
    // The layout truncates the bound to 1/64 pixel.
    fontOverhang_ = std::max<std::int64_t>(0, -static_cast<std::int64_t>(metrics.minRightBearing() * 64));
    enabled_ = true;
}

int TRowPredictor::Rows(QStringView text, qreal available) const
{
    if (!enabled_)
        return -1;
    const std::int64_t width = std::llround(available * 64);
    const std::int64_t fits = width - kSlack;      // content up to here certainly stays on the row
    const std::int64_t overflows = width + kSlack; // and beyond here certainly does not

    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    int rows = 1;
    std::int64_t row = -1; // width of the current row without its hanging blanks; -1 before the first word
    std::int64_t lastOverhang = 0;
    bool endsInBlanks = true;
    while (p != end) {
        std::int64_t blanks = 0;
        while (p != end && *p == u' ') {
            blanks += blank_;
            ++p;
        }
        if (blanks > fits)
            return -1; // blanks wider than the row end it where they are
        if (p == end)
            break; // blanks at the end of the line hang in its last row
        std::int64_t word = 0;
        char16_t last = 0;
        do {
            const char16_t c = *p;
            if (c >= kTableEnd)
                return -1;
            const std::int32_t advance = advance_[c];
            if (advance < 0) {
                if (advance == kBlank)
                    break;
                return -1;
            }
            if (c <= u'9' && c >= u'0' && IsWordPunctuation(last))
                return -1; // a break opportunity inside the word
            word += advance;
            last = c;
            ++p;
        } while (p != end);
        endsInBlanks = p != end;
        const std::int64_t overhang = overhang_[last];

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
