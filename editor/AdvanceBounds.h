#pragma once
// Upper bounds of the advances of the characters a font draws itself, so that a line
// whose summed bound fits the row width is known to be one row without laying it out.
#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>

class TAdvanceBounds {
public:
    // Characters below this code point are measured once per font; anything above is laid out.
    static constexpr char16_t kMeasuredEnd = 0x250;

    void Measure(const QFont& font, qreal tabStop)
    {
        // A negative entry means "unknown": a line holding it is laid out.
        width_.fill(-1.0f);
        const bool plainSpacing =
            (font.letterSpacing() == 0 ||
             (font.letterSpacingType() == QFont::PercentageSpacing && font.letterSpacing() == 100)) &&
            font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
        if (!plainSpacing)
            return;
        const QFontMetricsF metrics(font);
        for (char16_t c = 0x20; c < kMeasuredEnd; ++c) {
            if ((c >= 0x7F && c <= 0x9F) || c == 0xAD)
                continue;
            if (metrics.inFont(QChar(c)))
                width_[c] = static_cast<float>(metrics.horizontalAdvance(QChar(c)));
        }
        if (tabStop > 0)
            width_[u'\t'] = static_cast<float>(tabStop);
    }

    // True when the text certainly fits into one row of the given width.
    bool FitsOneRow(QStringView text, qreal available) const
    {
        // Room for kerning and rounding the per-character advances do not show.
        const double limit = (available - 2.0) / 1.02;
        double sum = 0;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c >= kMeasuredEnd || width_[c] < 0)
                return false;
            sum += width_[c];
            if (sum > limit)
                return false;
        }
        return true;
    }

private:
    std::array<float, kMeasuredEnd> width_{};
};
