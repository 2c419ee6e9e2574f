/*
 * Keeps a control's visible text and its accessible name in step whenever a caption is set. A
 * label also sizes itself to its text, at once when visible and otherwise in showEvent, with
 * fitPending_ carrying the request between them. A button passes Qt's clicked signal on to
 * OnClick.
 */
#include "StdCtrls.h"

#include <QShowEvent>

QString StripAccessKeyMarks(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // The first mark of a pair is skipped and the second kept, so "A&&B" gives "A&B"; a
            // single mark is dropped, even at the end.
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                ++i;
            else
                continue;
        }
        plain += caption[i];
    }
    return plain;
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& caption)
{
    // Caption() returns the text as given, CR LF included; only the shown copy is changed.
    caption_ = caption;
    QString shown = caption;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(shown);
    setAccessibleName(shown);
    if (autoSize_)
        FitToText();
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (autoSize_)
        FitToText();
}

// Measuring the text loads its font, which costs a window made at start-up and
// shown much later (or never) noticeable time: a hidden label waits until it shows.
void TLabel::FitToText()
{
    if (isVisible())
        adjustSize();
    else
        fitPending_ = true;
}

void TLabel::showEvent(QShowEvent* event)
{
    // With auto-sizing off the request stays pending and the size is left alone.
    if (fitPending_ && autoSize_) {
        fitPending_ = false;
        adjustSize();
    }
    QLabel::showEvent(event);
}

void TLabel::SetWordWrap(bool value) { setWordWrap(value); }

// ---------------------------------------------------------------- TButton

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // OnClick is looked up at each click, so it may be set, replaced or emptied after
    // construction.
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
    });
}

void TButton::SetCaption(const QString& caption)
{
    setText(caption);
    setAccessibleName(StripAccessKeyMarks(caption));
}
