#include "MemoAccessible.h"
#include "MemoView.h"
#include "QtText.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

using ardelka::LineNo;
using ardelka::TextChange;
using ardelka::TextPos;
using ardelka::TextStore;

namespace {

// A word, a character or a sentence is found in this much of its line around the
// offset, so that a long line is not copied for each question.
constexpr TextPos kUnitWindow = 4096;
// An event carries at most this many characters: a larger change (a load, a paste, a
// deletion of everything) is told as several, each with its true place and its own
// part of the text, since the accessibility bus takes the length from the text and
// refuses messages of over 128 MiB.
constexpr qsizetype kEventTextLimit = qsizetype(1) << 20;
// The text of [from, to) as the accessibility side sees it: every CR LF one "\n".
QString AccessibleText(const TextStore& text, TextPos from, TextPos to)
{
    QString out;
    out.reserve(static_cast<qsizetype>(std::max<TextPos>(0, to - from)));
    text.ForEachPiece(from, to - from, [&out](std::u16string_view piece) {
        // Every CR is the first half of a break: the runs between them go in whole.
        for (std::size_t cr; (cr = piece.find(u'\r')) != std::u16string_view::npos; piece.remove_prefix(cr + 1))
            out.append(reinterpret_cast<const QChar*>(piece.data()), static_cast<qsizetype>(cr));
        out.append(reinterpret_cast<const QChar*>(piece.data()), static_cast<qsizetype>(piece.size()));
    });
    return out;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether pos falls between the halves of a surrogate pair.
bool SplitsPair(const TextStore& text, TextPos pos)
{
    return pos > 0 && pos < text.Length() && IsHighSurrogate(text.CharAt(pos - 1)) && IsLowSurrogate(text.CharAt(pos));
}

// Calls f(const QString&) with the accessible text of what walk gives, in parts of at
// most kEventTextLimit characters.
template <class Walk, class F>
void ForEachEventText(Walk&& walk, F&& f)
{
    QString part;
    walk([&](std::u16string_view piece) {
        for (const char16_t c : piece) {
            if (c == u'\r')
                continue;
            part.append(QChar(c));
            if (part.size() == kEventTextLimit) {
                f(part);
                part.clear();
            }
        }
    });
    if (!part.isEmpty())
        f(part);
}

int ClampToInt(TextPos value) { return static_cast<int>(std::clamp<TextPos>(value, INT_MIN, INT_MAX)); }

} // namespace

TMemoAccessible::TMemoAccessible(TMemoView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

TMemoAccessible::Observer TMemoAccessible::observer_ = nullptr;

bool TMemoAccessible::Listening() { return observer_ || QAccessible::isActive(); }

void TMemoAccessible::Send(QAccessibleEvent& event)
{
    if (observer_)
        observer_(&event);
    QAccessible::updateAccessibility(&event);
}

TMemoAccessible* TMemoAccessible::Attach(TMemoView& view)
{
    auto* accessible = new TMemoAccessible(&view);
    accessible->reported_ = {view.AnchorPosition(), view.CaretPosition()};
    QAccessible::registerAccessibleInterface(accessible);
    view.SetListener(accessible);
    return accessible;
}

TMemoView* TMemoAccessible::View() const { return static_cast<TMemoView*>(widget()); }

const TextStore& TMemoAccessible::Store() const { return View()->Store(); }

// --- offsets --------------------------------------------------------------------

TextPos TMemoAccessible::AccessibleOffset(const TextStore& text, TextPos pos)
{
    pos = text.Snap(pos);
    return pos - text.LineFromPosition(pos); // each break before it is one unit less
}

TextPos TMemoAccessible::StorePosition(const TextStore& text, TextPos offset)
{
    const LineNo lines = text.LineCount();
    offset = std::clamp<TextPos>(offset, 0, text.Length() - (lines - 1));
    // The last line whose start, as an offset (LineStart(l) - l, strictly rising with l),
    // is not past offset.
    LineNo low = 0;
    LineNo high = lines - 1;
    while (low < high) {
        const LineNo mid = low + (high - low + 1) / 2;
        if (text.LineStart(mid) - mid <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    return offset + low;
}

int TMemoAccessible::ToOffset(TextPos pos) const { return ClampToInt(AccessibleOffset(Store(), pos)); }

int TMemoAccessible::characterCount() const
{
    const TextStore& text = Store();
    return ClampToInt(text.Length() - (text.LineCount() - 1));
}

QString TMemoAccessible::text(int startOffset, int endOffset) const
{
    const TextStore& store = Store();
    const TextPos from = ToStore(startOffset);
    TextPos cut = store.Snap(from + kReplyLimit);
    if (SplitsPair(store, cut)) // an answer cut short ends before the pair, which the next one begins with
        --cut;
    const TextPos to = std::min(ToStore(endOffset), cut);
    return from < to ? AccessibleText(store, from, to) : QString();
}

// --- the object -----------------------------------------------------------------

void* TMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role TMemoAccessible::role() const { return QAccessible::EditableText; }

QAccessible::State TMemoAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.multiLine = true;
    st.editable = !View()->ReadOnly();
    st.readOnly = View()->ReadOnly();
    st.selectableText = true;
    return st;
}

QString TMemoAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

// --- caret and selection --------------------------------------------------------

int TMemoAccessible::cursorPosition() const { return ToOffset(View()->CaretPosition()); }

void TMemoAccessible::setCursorPosition(int position) { View()->SetSel(WholeRange(position, position).first, 0); }

int TMemoAccessible::selectionCount() const { return View()->SelLength() > 0 ? 1 : 0; }

void TMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || View()->SelLength() == 0)
        return;
    *startOffset = ToOffset(View()->SelStart());
    *endOffset = ToOffset(View()->SelStart() + View()->SelLength());
}

void TMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const auto [from, to] = WholeRange(startOffset, endOffset);
    // A selection made backwards stays so: its caret at the start.
    if (endOffset < startOffset)
        View()->SetSel(to, from - to);
    else
        View()->SetSel(from, to - from);
}

// The view has one selection: adding one replaces it.
void TMemoAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TMemoAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        View()->SetSel(View()->CaretPosition(), 0);
}

// --- units of text --------------------------------------------------------------

std::pair<int, int> TMemoAccessible::Boundaries(int offset, QAccessible::TextBoundaryType type) const
{
    const TextStore& text = Store();
    const int count = characterCount();
    offset = std::clamp(offset, 0, count);
    const TextPos pos = ToStore(offset);
    const LineNo line = text.LineFromPosition(pos);
    const TextPos lineStart = text.LineStart(line);
    const TextPos lineEnd = text.LineEnd(line);
    switch (type) {
    case QAccessible::NoBoundary: return {0, count};
    case QAccessible::ParagraphBoundary: return {ToOffset(lineStart), ToOffset(lineEnd)};
    case QAccessible::LineBoundary: {
        // The displayed row: the view's rows with word wrap on, its lines with it off.
        const long long row = View()->LineFromChar(pos);
        const TextPos rowStart = std::max(lineStart, TextPos(View()->LineIndex(row)));
        const TextPos next = View()->LineIndex(row + 1);
        const TextPos rowEnd = next < 0 || next > lineEnd ? lineEnd : next;
        return {ToOffset(rowStart), ToOffset(rowEnd)};
    }
    case QAccessible::CharBoundary:
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: break;
    }
    if (pos >= lineEnd) // the line break, or the end of the text
        return {offset, std::min(offset + 1, count)};
    const TextPos from = std::max(lineStart, pos - kUnitWindow);
    const TextPos to = std::min(lineEnd, pos + kUnitWindow);
    const std::u16string window = text.Range(from, to - from);
    const QTextBoundaryFinder::BoundaryType kind = type == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme
        : type == QAccessible::WordBoundary                                          ? QTextBoundaryFinder::Word
                                                                                     : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(kind, QStringView(window.data(), static_cast<qsizetype>(window.size())).toString());
    finder.setPosition(static_cast<qsizetype>(pos - from));
    qsizetype first = finder.position();
    if (!finder.isAtBoundary())
        first = finder.toPreviousBoundary();
    finder.setPosition(static_cast<qsizetype>(pos - from));
    qsizetype last = finder.toNextBoundary();
    if (first < 0)
        first = 0;
    if (last < 0)
        last = static_cast<qsizetype>(window.size());
    return {ToOffset(from + first), ToOffset(from + last)};
}

QString TMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                      int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > characterCount())
        return {};
    std::tie(*startOffset, *endOffset) = Boundaries(offset, boundaryType);
    return Answer(startOffset, endOffset);
}

QString TMemoAccessible::Answer(int* startOffset, int* endOffset) const
{
    QString answer = text(*startOffset, *endOffset);
    *endOffset = std::min<int>(*endOffset, *startOffset + static_cast<int>(answer.size()));
    return answer;
}

QString TMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > characterCount())
        return {};
    const int start = Boundaries(offset, boundaryType).first;
    if (start <= 0)
        return {};
    std::tie(*startOffset, *endOffset) = Boundaries(start - 1, boundaryType);
    return Answer(startOffset, endOffset);
}

QString TMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return {};
    int end = Boundaries(offset, boundaryType).second;
    // A line ends before its break: the next one starts after it (Qt's editor gives the
    // same line again there, which leaves a reader going line by line stuck).
    bool pastBreak = false;
    if ((boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) && end < count &&
        Store().CharAt(ToStore(end)) == u'\r') {
        ++end;
        pastBreak = true;
    }
    if (end > count || (end == count && !pastBreak))
        return {};
    std::tie(*startOffset, *endOffset) = Boundaries(end, boundaryType);
    return Answer(startOffset, endOffset);
}

QString TMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One font and colour for the whole text: nothing that sets a run apart.
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// --- the screen -----------------------------------------------------------------

QRect TMemoAccessible::characterRect(int offset) const
{
    const QRect inView = View()->CharacterRect(ToStore(offset));
    if (inView.isNull())
        return {};
    return QRect(View()->viewport()->mapToGlobal(inView.topLeft()), inView.size());
}

int TMemoAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inView = View()->viewport()->mapFromGlobal(point);
    if (!View()->viewport()->rect().contains(inView))
        return -1;
    return ToOffset(View()->PositionAt(inView));
}

void TMemoAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    (void)endIndex;
    TMemoView& view = *View();
    QScrollBar* bar = view.verticalScrollBar();
    const long long row = view.LineFromChar(ToStore(startIndex));
    if (row < bar->value() || row >= bar->value() + view.VisibleRows())
        bar->setValue(static_cast<int>(row));
}

// --- editing --------------------------------------------------------------------

std::pair<TextPos, TextPos> TMemoAccessible::WholeRange(int startOffset, int endOffset) const
{
    const TextStore& store = Store();
    TextPos from = ToStore(std::min(startOffset, endOffset));
    TextPos to = ToStore(std::max(startOffset, endOffset));
    // A client that counts an emoji as one character means the place after it.
    if (from == to)
        return SplitsPair(store, from) ? std::pair{from + 1, from + 1} : std::pair{from, from};
    if (SplitsPair(store, from))
        --from;
    if (SplitsPair(store, to))
        ++to;
    return {from, to};
}

void TMemoAccessible::Replace(int startOffset, int endOffset, const QString& text)
{
    if (View()->ReadOnly())
        return;
    const auto [from, to] = WholeRange(startOffset, endOffset);
    View()->ReplaceText(from, to, U16View(text));
}

void TMemoAccessible::deleteText(int startOffset, int endOffset) { Replace(startOffset, endOffset, {}); }

void TMemoAccessible::insertText(int offset, const QString& text) { Replace(offset, offset, text); }

void TMemoAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    Replace(startOffset, endOffset, text);
}

// --- the view's hooks -----------------------------------------------------------

void TMemoAccessible::TextChanging(TextPos from, TextPos to)
{
    changing_ = Listening();
    if (changing_) // kept without a copy until the events are made
        removed_ = Store().Snapshot(from, to - from);
}

void TMemoAccessible::TextChanged(const TextChange& change)
{
    if (changing_) {
        const TextPos from = change.pos;
        const TextPos end = change.End();
        TMemoView* view = View();
        const TextStore& text = Store();
        const int at = ClampToInt(AccessibleOffset(text, from));
        const auto removed = [this](auto&& f) { removed_.ForEachPiece(f); };
        const auto inserted = [&](auto&& f) { text.ForEachPiece(from, end - from, f); };
        const bool removes = removed_.Length() > 0;
        const bool inserts = end > from;
        if (removes && inserts && removed_.Length() <= kEventTextLimit && end - from <= kEventTextLimit) {
            QString before;
            ForEachEventText(removed, [&before](const QString& part) { before = part; });
            QAccessibleTextUpdateEvent update(view, at, before, AccessibleText(text, from, end));
            Send(update);
        } else {
            // Each part removed where the text now continues, each part inserted after the one before.
            ForEachEventText(removed, [&](const QString& part) {
                QAccessibleTextRemoveEvent event(view, at, part);
                Send(event);
            });
            int next = at;
            ForEachEventText(inserted, [&](const QString& part) {
                QAccessibleTextInsertEvent event(view, next, part);
                Send(event);
                next += static_cast<int>(part.size());
            });
        }
        changing_ = false;
        removed_ = {};
    }
    SelectionMoved();
}

void TMemoAccessible::SelectionMoved()
{
    const TMemoView& view = *View();
    const TextPos anchorNow = view.AnchorPosition();
    const TextPos caretNow = view.CaretPosition();
    const auto [anchor, caret] = reported_;
    if (anchor == anchorNow && caret == caretNow)
        return;
    reported_ = {anchorNow, caretNow};
    if (!Listening())
        return;
    const TextStore& text = view.Store();
    const int caretOffset = ClampToInt(AccessibleOffset(text, caretNow));
    if (anchor != caret || anchorNow != caretNow) {
        QAccessibleTextSelectionEvent event(View(), ClampToInt(AccessibleOffset(text, anchorNow)), caretOffset);
        Send(event);
    }
    if (caret != caretNow) {
        QAccessibleTextCursorEvent event(View(), caretOffset);
        Send(event);
    }
}

// --- the check ------------------------------------------------------------------

std::string TMemoAccessible::Check() const
{
    const TextStore& store = Store();
    const TextPos count = store.Length() - (store.LineCount() - 1);
    if (characterCount() != count)
        return "characterCount is not the length less one unit per break";
    for (TextPos offset = 0; offset <= count; ++offset) {
        const TextPos pos = StorePosition(store, offset);
        if (store.Snap(pos) != pos)
            return "offset " + std::to_string(offset) + " maps between the CR and the LF of a break";
        if (AccessibleOffset(store, pos) != offset)
            return "offset " + std::to_string(offset) + " does not map back to itself";
    }
    QString expected = ToQString(store.Text());
    expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString read;
    for (QString part; read.size() < count && !(part = text(static_cast<int>(read.size()), static_cast<int>(count))).isEmpty();)
        read += part;
    if (read != expected)
        return "the text is not the view's text with its breaks made \"\\n\"";
    return {};
}
