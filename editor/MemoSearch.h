#pragma once
// Find Next, Replace and Replace All on an editor, as the search commands and
// their dialogs run them. Every replacement is made for good: it cannot be undone.
#include <QString>

#include "Search.h"

class QWidget;
class TMemo;

struct TSearchSettings {
    QString FindText;
    QString ReplaceText;
    ardelka::SearchOptions Options;
};

// One search step from the selection; a hit becomes the selection, caret at its end,
// scrolled into view. False when nothing was found (the selection stays).
bool MemoFindNext(TMemo& memo, const TSearchSettings& settings);
// A selection that equals the search text but for case, as the user's locale maps
// case (nothing else ignored), is replaced and the next occurrence selected; otherwise the next
// occurrence is replaced at once. False when neither happened.
bool MemoReplace(TMemo& memo, const TSearchSettings& settings);
// Every occurrence from the selection down, as one replacement of the changed
// range. False when nothing was replaced (the selection stays).
bool MemoReplaceAll(TMemo& memo, const TSearchSettings& settings);

// The box a search that found nothing shows, in the toolkit's own words.
void ShowTextNotFound(QWidget* owner, const QString& findText);
