#pragma once
// Labels and push buttons that carry a caption, as a form's description sets
// them; screen readers get the caption as the control's name.
#include <QLabel>
#include <QPushButton>
#include <functional>

// A caption without its access-key marks: "&Pomoc" is "Pomoc", "&&" is "&".
QString StripAccessKeyMarks(const QString& caption);

class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return caption_; }
    // Plain text, never markup; CR LF breaks the line. An auto-sized label fits itself to it.
    void SetCaption(const QString& caption);

    void SetAutoSize(bool value);
    void SetWordWrap(bool value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitToText();

    QString caption_;
    bool autoSize_ = true;
    bool fitPending_ = false; // measured when next shown
};

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);

    QString Caption() const { return text(); }
    // An ampersand marks the access key of the following letter.
    void SetCaption(const QString& caption);

    std::function<void()> OnClick;
};
