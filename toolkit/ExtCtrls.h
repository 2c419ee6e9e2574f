#pragma once
// A picture box and a bevel line, as a form's description places them.
#include <QFrame>
#include <QImage>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);

    // Kept device-independent; drawn straight from the image.
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    // Stretched, the picture fills the box exactly, its proportions not kept;
    // otherwise it sits at the top left in its own size.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = false;
};

// A lowered (etched) line along the top edge of its box.
class TBevel : public QFrame {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent);
    // Height is that of the etched line; the box only gives its place and width.
    void SetTopLine(int left, int top, int width);
};
