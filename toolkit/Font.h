#pragma once
// A font with its colour, as the editor and the font dialog carry it.
#include <QColor>
#include <QFont>

struct TFont {
    QFont Font;
    QColor Color;
    bool operator==(const TFont&) const = default;
};
