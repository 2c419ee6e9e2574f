#include "StdCtrls.h"

QString StripAccessKeyMarks(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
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
    caption_ = caption;
    QString shown = caption;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(shown);
    setAccessibleName(shown);
    if (autoSize_)
        adjustSize();
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (autoSize_)
        adjustSize();
}

void TLabel::SetWordWrap(bool value)
{
    setWordWrap(value);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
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
