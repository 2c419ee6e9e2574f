#pragma once
// TProgressDisplay: long work (a load, a save) made visible. Work done within kDelay
// shows nothing; once it has taken longer, a small window of its own (at start-up
// there is no main window on the screen yet) shows the text and how far the work has
// come. Run does window-free work on a worker thread while this thread keeps that
// window painted; Step reports work done on this thread. While the work runs no
// input reaches any window (it waits until the work is done), and a command asked for
// another way (a screen reader's choice of a menu entry, a request to close a window)
// waits for the work's end (TCommandGate), so nothing can change under the work; the
// window goes when the TProgressDisplay does, before anything that follows (an error
// box, the main window) appears.
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "CommandGate.h"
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

    // Work on this thread inside which no event may be handled (an edit of the text on
    // the screen, which must not be painted or read half done): ShowNow shows the window
    // before the work starts, whatever its length, and Paint then repaints that window
    // alone, letting no event through.
    void ShowNow();
    void Paint(double fraction);
    // Runs work on a worker thread, giving it a report that fills the bar from `from`
    // to `to`, and returns when it is done; an error of the work is thrown here. work
    // must not touch any window.
    void Run(double from, double to, const std::function<void(const ardelka::ProgressFn& report)>& work);
    // A report for the document's work that fills the bar from `from` to `to`.
    ardelka::ProgressFn Part(double from, double to);

    // The window while it is shown, otherwise null.
    QWidget* Window() const { return window_.get(); }

    // The clock the delays are measured by; an empty one is the steady clock. For tests.
    static void SetClock(Clock clock);
    // Runs on this thread inside the wait of every Run, the work held back until it
    // returns: what may happen while work runs. Empty: nothing. For tests.
    static void SetWhileWorking(std::function<void()> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    void HoldInput();

    const TCommandGate::Work working_;
    QString caption_;
    QString text_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point painted_;
    std::unique_ptr<QWidget> window_;
    QProgressBar* bar_ = nullptr;
    bool holding_ = false;
};
