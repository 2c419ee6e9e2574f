#pragma once
// TMemo: the multi-line edit control as the program sees it: one text whose lines are
// separated by CR LF, positions and lengths in UTF-16 code units of that text (a break
// counts two), a modified flag that only the program clears, and three notifications
// (a handler's error ends in the error box, and the editor goes on). It is the editor's
// own view (TMemoView) on its text store; this adds what only the program asks of it.
#include <string>
#include <string_view>

#include "MemoView.h"

class TMemo : public TMemoView {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    // A piece of Text() read in place: at least the units [from, from + count) where the
    // text has them, possibly a unit before and after (a line break is never cut);
    // start receives the position of its first unit. Where the store holds the range in
    // one piece the answer is a view of it, valid until the next edit; otherwise it is
    // copied into buffer. Searches read the text so, a window at a time.
    std::u16string_view ReadText(long long from, long long count, long long& start, std::u16string& buffer) const;
};
