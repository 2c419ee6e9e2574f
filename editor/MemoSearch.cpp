#include "MemoSearch.h"

#include <QLocale>

#include "Application.h"
#include "Memo.h"
#include "QtText.h"

namespace {

// The editor's text as the search step reads it: a window at a time, straight
// from the editor, never the whole text at once.
class MemoText final : public ardelka::SearchText {
public:
    explicit MemoText(const TMemo& memo) : memo_(memo), length_(static_cast<std::size_t>(memo.TextLength())) {}
    std::size_t Length() const override { return length_; }
    // Reads a whole window at a time and serves what it holds from there, so that
    // consecutive searches (Replace All's) read each part of the text once.
    std::u16string_view Read(std::size_t from, std::size_t count, std::size_t& start) override
    {
        const std::size_t end = std::min(length_, from + count);
        if (!(from >= start_ && end <= start_ + window_.size()) || window_.empty()) {
            long long first = 0;
            window_ = memo_.ReadText(static_cast<long long>(from),
                                     static_cast<long long>(std::max(count, ardelka::kSearchWindow)), first, buffer_);
            start_ = static_cast<std::size_t>(first);
        }
        start = start_;
        return window_;
    }

private:
    const TMemo& memo_;
    std::size_t length_;
    std::u16string buffer_;
    // The window read last: in the editor's store, or in buffer_; the text does not
    // change while a search reads it.
    std::u16string_view window_;
    std::size_t start_ = 0;
};

std::optional<std::size_t> Step(const TMemo& memo, const TSearchSettings& settings)
{
    MemoText text(memo);
    return ardelka::SearchStep(text, static_cast<std::size_t>(memo.SelStart()),
                               static_cast<std::size_t>(memo.SelLength()), ToU16(settings.FindText), settings.Options);
}

// Case alone, as the user's locale maps it; a collator would ignore more (width, for one).
bool SameIgnoringCase(const QString& a, const QString& b)
{
    const QLocale locale;
    return locale.toUpper(a) == locale.toUpper(b) || locale.toLower(a) == locale.toLower(b);
}

} // namespace

bool MemoFindNext(TMemo& memo, const TSearchSettings& settings)
{
    const auto found = Step(memo, settings);
    if (!found)
        return false;
    memo.SetSel(static_cast<long long>(*found), settings.FindText.size()); // scrolled into view
    return true;
}

bool MemoReplace(TMemo& memo, const TSearchSettings& settings)
{
    TSearchSettings down = settings;
    down.Options.down = true;
    if (memo.SelLength() > 0 && SameIgnoringCase(ToQString(memo.SelText()), settings.FindText)) {
        memo.ReplaceSel(ToU16(settings.ReplaceText), false);
        MemoFindNext(memo, down);
        return true;
    }
    const auto found = Step(memo, down);
    if (!found)
        return false;
    memo.SetSel(static_cast<long long>(*found), settings.FindText.size());
    memo.ReplaceSel(ToU16(settings.ReplaceText), false);
    return true;
}

bool MemoReplaceAll(TMemo& memo, const TSearchSettings& settings)
{
    MemoText text(memo);
    const ardelka::ReplaceAllEdit edit =
        ardelka::ReplaceAll(text, static_cast<std::size_t>(memo.SelStart()), static_cast<std::size_t>(memo.SelLength()),
                            ToU16(settings.FindText), ToU16(settings.ReplaceText), settings.Options);
    if (edit.count == 0)
        return false;
    memo.SetSel(static_cast<long long>(edit.start), static_cast<long long>(edit.length));
    memo.ReplaceSel(edit.text, false);
    return true;
}

void ShowTextNotFound(QWidget* owner, const QString& findText)
{
    TApplication* app = TApplication::Instance();
    app->Dialogs().MessageBox(owner, app->Title(), QStringLiteral("Text not found: \"%1\"").arg(findText),
                              TMsgIcon::None, TMsgButtons::Ok);
}
