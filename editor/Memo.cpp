/*
 * Attaches the accessibility interface when the control is built, and hands out windows of the
 * text, viewed in place where the store has them in one piece and copied otherwise.
 */
#include "Memo.h"
#include "MemoAccessible.h"

#include <algorithm>

TMemo::TMemo(QWidget* parent) : TMemoView(parent) { TMemoAccessible::Attach(*this); }

TMemo::~TMemo() = default;

std::u16string_view TMemo::ReadText(long long from, long long count, long long& start, std::u16string& buffer) const
{
    const ardelka::TextStore& store = Store();
    // From inside a line break the window starts at its CR; one cut at the end comes whole.
    const long long first = store.Snap(from);
    long long end = std::clamp(from + std::max(0LL, count), first, store.Length());
    // A window ending between CR and LF takes the LF too: 3 units from 0 of "ab", CR, LF end at 4.
    if (end > first && end < store.Length() && store.CharAt(end - 1) == u'\r')
        ++end;
    start = first;
    std::u16string_view piece;
    int pieces = 0;
    store.ForEachPiece(first, end - first, [&](std::u16string_view run) {
        if (pieces++ == 0)
            piece = run;
    });
    if (pieces <= 1)
        return piece;
    buffer.resize(static_cast<std::size_t>(end - first));
    buffer.resize(static_cast<std::size_t>(store.Read(first, end - first, buffer.data())));
    return buffer;
}
