#include "CommandGate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <deque>

namespace {

struct Kept {
    QPointer<QObject> context;
    std::function<void()> command;
    bool closes = false; // the command closes context
};

// All of it lives on the window thread, as the commands do.
struct Gate {
    int working = 0;
    int handling = 0;
    bool draining = false;
    bool posted = false;
    std::deque<Kept> waiting;
};

Gate& TheGate()
{
    static Gate gate;
    return gate;
}

bool MayRun()
{
    const Gate& gate = TheGate();
    return gate.working == 0 && gate.handling == 0;
}

void Drain();

// The waiting commands run from the event loop, never inside whatever ended the wait.
void PostDrain()
{
    Gate& gate = TheGate();
    if (gate.posted || gate.draining || gate.waiting.empty() || !MayRun() || !QCoreApplication::instance())
        return;
    gate.posted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            TheGate().posted = false;
            Drain();
        },
        Qt::QueuedConnection);
}

void Drain()
{
    Gate& gate = TheGate();
    if (gate.draining)
        return;
    gate.draining = true;
    const auto drained = qScopeGuard([&gate] { gate.draining = false; });
    // One at a time: a command that starts work of its own has ended it when it returns.
    while (!gate.waiting.empty() && MayRun()) {
        Kept next = std::move(gate.waiting.front());
        gate.waiting.pop_front();
        if (next.context)
            next.command();
    }
}

// While work runs: a request to close a window is kept for later.
class CloseFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWidget*>(watched);
        // The dialog the work asks through closes as it always does.
        if (!window->isWindow() || window == QApplication::activeModalWidget())
            return QObject::eventFilter(watched, event);
        event->ignore();
        TCommandGate::CloseLater(window);
        return true;
    }
};

CloseFilter& TheCloseFilter()
{
    static CloseFilter filter;
    return filter;
}

} // namespace

TCommandGate::Work::Work()
{
    if (TheGate().working++ == 0 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(&TheCloseFilter());
}

TCommandGate::Work::~Work()
{
    if (--TheGate().working == 0) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(&TheCloseFilter());
        PostDrain();
    }
}

TCommandGate::Handler::Handler() { ++TheGate().handling; }

TCommandGate::Handler::~Handler()
{
    if (--TheGate().handling == 0)
        PostDrain();
}

bool TCommandGate::Busy()
{
    const Gate& gate = TheGate();
    return gate.working > 0 || (gate.handling > 0 && QApplication::activeModalWidget() != nullptr);
}

bool TCommandGate::RunOrWait(QObject* context, std::function<void()> command)
{
    // Behind commands that already wait, too: they run in the order they were asked.
    if (!Busy() && TheGate().waiting.empty()) {
        command();
        return true;
    }
    TheGate().waiting.push_back({context, std::move(command)});
    PostDrain();
    return false;
}

void TCommandGate::CloseLater(QWidget* window)
{
    Gate& gate = TheGate();
    for (const Kept& kept : gate.waiting) {
        if (kept.closes && kept.context == window)
            return;
    }
    QPointer<QWidget> closing(window);
    gate.waiting.push_back({window, [closing] { closing->close(); }, true});
    PostDrain();
}

int TCommandGate::Waiting() { return static_cast<int>(TheGate().waiting.size()); }
