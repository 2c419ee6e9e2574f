#include "ProgressDisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <exception>
#include <semaphore>
#include <thread>

namespace {

TProgressDisplay::Clock& CurrentClock()
{
    static TProgressDisplay::Clock clock;
    return clock;
}

std::function<void()>& WhileWorking()
{
    static std::function<void()> hook;
    return hook;
}

std::chrono::steady_clock::time_point Now()
{
    const TProgressDisplay::Clock& clock = CurrentClock();
    return clock ? clock() : std::chrono::steady_clock::now();
}

// What a user does to a window: none of it may reach one while the work runs.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

TProgressDisplay::TProgressDisplay(const QString& caption, const QString& text)
    : caption_(caption), text_(text), start_(Now()), painted_(start_)
{
}

TProgressDisplay::~TProgressDisplay()
{
    if (holding_)
        qApp->removeEventFilter(this);
}

void TProgressDisplay::HoldInput()
{
    if (!holding_)
        qApp->installEventFilter(this);
    holding_ = true;
}

void TProgressDisplay::Run(double from, double to,
                           const std::function<void(const ardelka::ProgressFn& report)>& work)
{
    HoldInput(); // the loop below would otherwise deliver a request to close
    std::atomic<double> fraction{from};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QEventLoop loop;
    const std::function<void()> whileWorking = WhileWorking();
    std::binary_semaphore held(0);
    std::thread worker([&] {
        if (whileWorking)
            held.acquire();
        try {
            work([&fraction, from, to](std::uint64_t done, std::uint64_t total) {
                fraction.store(from +
                               (to - from) * (total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total)));
            });
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer poll;
    poll.setInterval(kRepaint);
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &fraction, &done, &loop] {
        Step(fraction.load());
        if (done.load())
            loop.quit();
    });
    if (whileWorking) {
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                const auto release = qScopeGuard([&held] { held.release(); });
                whileWorking();
            },
            Qt::QueuedConnection);
    }
    Step(from);
    poll.start();
    // A quit that came before the loop runs does not end it (the loop starts afresh),
    // so the loop runs only while the work has not ended; the quit posted after the
    // end arrives inside it.
    if (!done.load())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (window_) // the last of the bar; a window never shown is not flashed up at the end
        Step(fraction.load());
    if (failure)
        std::rethrow_exception(failure);
}

void TProgressDisplay::SetClock(Clock clock) { CurrentClock() = std::move(clock); }

void TProgressDisplay::SetWhileWorking(std::function<void()> hook) { WhileWorking() = std::move(hook); }

void TProgressDisplay::Step(double fraction)
{
    const auto now = Now();
    if (!window_) {
        if (now - start_ < kDelay)
            return;
        Show();
    } else if (now - painted_ < kRepaint) {
        return;
    }
    bar_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kBarSteps));
    painted_ = now;
    // Paints and the window system's requests only: input waits until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressDisplay::ShowNow()
{
    if (!window_)
        Show();
    // Until the window system shows it: painted later, it would stay blank while the work runs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!(window_->windowHandle() && window_->windowHandle()->isExposed()) &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    window_->repaint();
    painted_ = Now();
}

void TProgressDisplay::Paint(double fraction)
{
    const auto now = Now();
    if (!window_ || now - painted_ < kRepaint)
        return;
    bar_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kBarSteps));
    window_->repaint();
    painted_ = now;
}

ardelka::ProgressFn TProgressDisplay::Part(double from, double to)
{
    return [this, from, to](std::uint64_t done, std::uint64_t total) {
        Step(from + (to - from) * (total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total)));
    };
}

void TProgressDisplay::Show()
{
    window_ = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window_->setObjectName(QStringLiteral("TProgressDisplay"));
    window_->setWindowTitle(caption_);
    auto* layout = new QVBoxLayout(window_.get());
    auto* label = new QLabel(text_, window_.get());
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    bar_ = new QProgressBar(window_.get());
    bar_->setRange(0, kBarSteps);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    layout->addWidget(bar_);
    window_->adjustSize();
    // Where the user looks: over the active window, or at the middle of the screen before there is one.
    const QWidget* over = QApplication::activeWindow();
    const QRect area = over ? over->frameGeometry()
        : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                           : QRect();
    if (area.isValid())
        window_->move(area.center() - window_->rect().center());
    HoldInput();
    window_->show();
}

bool TProgressDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // Its own window goes with the work; another window's close waits for the work's end (TCommandGate).
    if (event->type() == QEvent::Close && window_ && watched == window_.get()) {
        event->ignore();
        return true;
    }
    return IsInput(event->type()) || QObject::eventFilter(watched, event);
}
