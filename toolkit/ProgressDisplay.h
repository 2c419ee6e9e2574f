#pragma once
// TProgressDisplay: long work on the window thread (a load, a save) made visible. Work done
// within kDelay shows nothing; once it has taken longer, a small window of its own
// (at start-up there is no main window on the screen yet) shows the text and how far
// the work has come, repainted as the work reports. While that window is up, no
// input and no request to close reaches any window, so nothing can change under the
// work; the window goes when the TProgressDisplay does, before anything that follows (an
// error box, the main window) appears.
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "Progress.h"

class QProgressBar;
class QWidget;

class TProgressDisplay : public QObject {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Work shorter than this shows nothing.
    static constexpr std::chrono::milliseconds kDelay{500};
    // The window is repainted at most this often, so that reporting costs the work little.
    static constexpr std::chrono::milliseconds kRepaint{50};
    // The bar's resolution.
    static constexpr int kBarSteps = 1000;

    TProgressDisplay(const QString& caption, const QString& text);
    ~TProgressDisplay() override;
    TProgressDisplay(const TProgressDisplay&) = delete;
    TProgressDisplay& operator=(const TProgressDisplay&) = delete;

    // The work is done up to fraction (0 to 1).
    void Step(double fraction);
    // A report for the document's work that fills the bar from `from` to `to`.
    ardelka::ProgressFn Part(double from, double to);

    // The window while it is shown, otherwise null.
    QWidget* Window() const { return window_.get(); }

    // The clock the delays are measured by; an empty one is the steady clock. For tests.
    static void SetClock(Clock clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();

    QString caption_;
    QString text_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point painted_;
    std::unique_ptr<QWidget> window_;
    QProgressBar* bar_ = nullptr;
};
