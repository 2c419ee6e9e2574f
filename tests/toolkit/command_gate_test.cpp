// Commands asked for while work runs wait for its end, and for the handler that did it,
// then run in the order asked, from the event loop; one whose context went is dropped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <memory>
#include <vector>

#include "CommandGate.h"

namespace {

TEST(CommandGateTest, NothingRunsNoWait)
{
    QObject context;
    int ran = 0;
    EXPECT_FALSE(TCommandGate::Busy());
    // True means that the command has already run when the call returns.
    EXPECT_TRUE(TCommandGate::RunOrWait(&context, [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(TCommandGate::Waiting(), 0);
}

TEST(CommandGateTest, CommandsWaitForTheWorkAndTheHandlerAroundIt)
{
    QObject context;
    // Held by pointer so that it can be destroyed while its command still waits.
    auto gone = std::make_unique<QObject>();
    std::vector<int> ran;
    {
        const TCommandGate::Handler handler; // the command that does the work
        {
            const TCommandGate::Work work;
            EXPECT_TRUE(TCommandGate::Busy());
            // False means that the command was put in the queue and has not run.
            EXPECT_FALSE(TCommandGate::RunOrWait(&context, [&] { ran.push_back(1); }));
            EXPECT_FALSE(TCommandGate::RunOrWait(gone.get(), [&] { ran.push_back(2); }));
            EXPECT_FALSE(TCommandGate::RunOrWait(&context, [&] { ran.push_back(3); }));
            // Turning the event loop is not enough while the work object lives.
            QApplication::processEvents();
            EXPECT_TRUE(ran.empty()) << "inside the work";
        }
        EXPECT_FALSE(TCommandGate::Busy());
        // The work is over but the handler is not. Command 2 loses its context here, which is why
        // the final order is 1, 3, 4.
        gone.reset();
        QApplication::processEvents();
        EXPECT_TRUE(ran.empty()) << "inside the handler that did the work";
        // Asked now, with others still waiting, it takes its turn after them.
        EXPECT_FALSE(TCommandGate::RunOrWait(&context, [&] { ran.push_back(4); }));
    }
    // Leaving the handler's scope only makes the queue ready; the commands run at the next turn of
    // the event loop.
    EXPECT_TRUE(ran.empty()) << "never inside whatever ended the wait";
    QApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    // The dropped command must not stay in the count either.
    EXPECT_EQ(TCommandGate::Waiting(), 0);
}

TEST(CommandGateTest, AHandlerWaitingOnAModalDialogMakesCommandsWait)
{
    QObject context;
    int ran = 0;
    {
        const TCommandGate::Handler handler;
        EXPECT_FALSE(TCommandGate::Busy()) << "a handler alone";
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        // Neither the handler nor a dialog is busy by itself here: it is the modal dialog shown
        // inside the handler that makes commands wait.
        EXPECT_TRUE(TCommandGate::Busy());
        EXPECT_FALSE(TCommandGate::RunOrWait(&context, [&] { ++ran; }));
        // With the dialog gone the command still waits, because the handler around it has not
        // returned.
        dialog.hide();
        QApplication::processEvents();
        EXPECT_EQ(ran, 0);
    }
    QApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

TEST(CommandGateTest, AWindowsCloseWaitsForTheWorkAndHappensOnce)
{
    struct Counted : QWidget {
        int closes = 0;
        void closeEvent(QCloseEvent* event) override
        {
            ++closes;
            QWidget::closeEvent(event);
        }
    } window;
    window.show();
    {
        const TCommandGate::Work work;
        // The gate refuses the close before closeEvent is reached, so the counter stays at 0. The
        // second request adds nothing to the queue, which holds one close for the window.
        EXPECT_FALSE(window.close());
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.closes, 0);
        EXPECT_EQ(TCommandGate::Waiting(), 1);
    }
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.closes, 1);
}

} // namespace
