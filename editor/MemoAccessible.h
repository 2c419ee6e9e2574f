#pragma once
// TMemoAccessible: what screen readers see of a TMemoView: an editable multi-line text,
// its caret, its selection, its characters on the screen, and the edits they may make.
//
// Offsets: the accessibility side counts a line break as the one character "\n", as
// Qt's own editor reports it, while the view counts CR LF as two units. An offset is a
// position less the breaks before it; the conversion is a look-up in the store's line
// index (AccessibleOffset) or a binary search over it (StorePosition), never a copy of
// the text.
//
// Invariant (what Check walks): StorePosition and AccessibleOffset are inverse to each
// other over [0, characterCount()], and text(0, characterCount()), read in the parts it
// is answered in, is the view's text with every CR LF made "\n".
//
// A screen reader's edit or selection never splits a surrogate pair: an offset inside
// one moves to the pair's edge (WholeRange), and an answer cut short ends before a pair.
#include <QAccessibleWidget>
#include <QString>

#include <string>

#include "MemoListener.h"
#include "TextPositions.h"
#include "TextSnapshot.h"

namespace ardelka {
class TextStore;
}
class TMemoView;

class TMemoAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface,
                        private TMemoListener {
public:
    // A text request is answered with at most this many units; the answer says where it
    // ends and the client continues from there. Over the bus a unit costs some 60 ns
    // (32 Mi units took 1.5 to 2.2 s, and clients give up on an answer after a few
    // seconds), so an answer of 1 Mi units takes about 60 ms: well within a quarter of
    // a second even on a machine several times slower.
    static constexpr ardelka::TextPos kReplyLimit = ardelka::TextPos(1) << 20;

    // Gives view its accessible interface, which listens to it from then on; Qt owns
    // the interface and deletes it with the view.
    static TMemoAccessible* Attach(TMemoView& view);

    // Events are made while a screen reader listens through the platform's bridge, or
    // while an observer is set: an in-process listener, to which Qt gives no events
    // while no bridge is active. Each event goes to the observer, then to Qt.
    using Observer = void (*)(QAccessibleEvent* event);
    static bool Listening();
    static void SetObserver(Observer observer) { observer_ = observer; }

    // The offset conversions. Both clamp to the text.
    static ardelka::TextPos AccessibleOffset(const ardelka::TextStore& text, ardelka::TextPos pos);
    static ardelka::TextPos StorePosition(const ardelka::TextStore& text, ardelka::TextPos offset);

    // Empty when the invariant holds, otherwise the first broken part. Walks the text.
    std::string Check() const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    explicit TMemoAccessible(TMemoView* view);

    // What the view tells, each a few units of work unless a screen reader is listening.
    // Before a change: what the text event will need of the old text. After it: the text
    // event for the change, then the caret's and selection's. After the caret or the
    // anchor moved: the caret event, and the selection event when a selection appeared,
    // changed or went.
    void TextChanging(ardelka::TextPos from, ardelka::TextPos to) override;
    void TextChanged(const ardelka::TextChange& change) override;
    void SelectionMoved() override;

    static Observer observer_;
    static void Send(QAccessibleEvent& event);

    TMemoView* View() const;
    const ardelka::TextStore& Store() const;
    ardelka::TextPos ToStore(int offset) const { return StorePosition(Store(), offset); }
    int ToOffset(ardelka::TextPos pos) const;
    // The boundaries of the unit of the given kind holding offset, in offsets.
    std::pair<int, int> Boundaries(int offset, QAccessible::TextBoundaryType type) const;
    void Replace(int startOffset, int endOffset, const QString& text);
    // The store's range of [startOffset, endOffset) in order, widened where an end would
    // split a surrogate pair, so that the pair is taken whole; an empty range (a place)
    // moves behind such a pair.
    std::pair<ardelka::TextPos, ardelka::TextPos> WholeRange(int startOffset, int endOffset) const;
    // The text of [*startOffset, *endOffset) as far as one answer goes; *endOffset then
    // says where the answer ends.
    QString Answer(int* startOffset, int* endOffset) const;

    // The old text of the change under way, kept without a copy while a screen reader
    // listens (empty otherwise).
    bool changing_ = false;
    ardelka::TextSnapshot removed_;
    // The anchor and the caret as they were told last.
    std::pair<ardelka::TextPos, ardelka::TextPos> reported_{0, 0};
};
