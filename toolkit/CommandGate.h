#pragma once
// Commands wait for long work. A load or a save keeps its window painted by letting the
// event loop run, and through that loop a screen reader may still choose a menu entry, and
// the window system may still ask a window to close; keys and clicks are held back. A
// command must not start inside that work, nor inside a handler that waits on a modal
// dialog: it waits here, and runs once no work runs and no handler is under way, in the
// order asked. A window's close waits the same way and then passes its close query as
// any other.
#include <functional>

class QObject;
class QWidget;

class TCommandGate {
public:
    // While one exists, work runs: commands wait, and so do requests to close a window
    // (but the modal dialog the work itself asks through).
    class Work {
    public:
        Work();
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
    };
    // While one exists, one of the program's handlers runs (RunHandler keeps one):
    // waiting commands run only after it has returned.
    class Handler {
    public:
        Handler();
        ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;
    };

    // Whether a command asked for now has to wait: work runs, or a handler waits on a
    // modal dialog.
    static bool Busy();
    // Runs command now unless Busy; then keeps it until it may run, and drops it if
    // context is gone by then. True when it ran now.
    static bool RunOrWait(QObject* context, std::function<void()> command);
    // Closes window once it may; asked again meanwhile, it still closes once.
    static void CloseLater(QWidget* window);
    // How many commands wait. For tests.
    static int Waiting();
};
