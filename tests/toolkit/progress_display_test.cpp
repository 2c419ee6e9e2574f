// The progress of long work: nothing for short work, its own window for long work,
// and no input or close request reaching any window while that window is up. The
// time is a test clock, moved by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include <QCloseEvent>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "CommandGate.h"
#include "ProgressDisplay.h"

namespace {

using namespace std::chrono_literals;

class ProgressDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        now_ = kStart;
        TProgressDisplay::SetClock([this] { return now_; });
    }
    void TearDown() override { TProgressDisplay::SetClock({}); }

    static int Bar(const TProgressDisplay& display) { return display.Window()->findChild<QProgressBar*>()->value(); }

    static bool AnyShown()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("TProgressDisplay") && window->isVisible())
                return true;
        }
        return false;
    }

    static constexpr std::chrono::steady_clock::time_point kStart = std::chrono::steady_clock::time_point{} + 1h;
    std::chrono::steady_clock::time_point now_;
};

TEST_F(ProgressDisplayTest, ShortWorkShowsNothing)
{
    TProgressDisplay display(QStringLiteral("Ardelka"), QStringLiteral("Otevírání souboru a.txt…"));
    for (const auto at : {0ms, 100ms, 499ms}) {
        now_ = kStart + at;
        display.Step(0.5);
        display.Part(0, 1)(3, 4);
    }
    EXPECT_EQ(display.Window(), nullptr);
    EXPECT_FALSE(AnyShown());
}

TEST_F(ProgressDisplayTest, LongWorkShowsItsWindowAndHowFarItHasCome)
{
    {
        TProgressDisplay display(QStringLiteral("Ardelka"), QStringLiteral("Otevírání souboru a.txt…"));
        now_ += 600ms;
        display.Step(0.2);
        ASSERT_NE(display.Window(), nullptr);
        EXPECT_TRUE(display.Window()->isVisible());
        EXPECT_EQ(display.Window()->windowTitle(), QStringLiteral("Ardelka"));
        EXPECT_EQ(Bar(display), 200);
        now_ += 20ms; // sooner than a repaint is worth it
        display.Step(0.3);
        EXPECT_EQ(Bar(display), 200);
        now_ += 100ms;
        display.Part(0.5, 1)(1, 2); // halfway through the second half
        EXPECT_EQ(Bar(display), 750);
        EXPECT_TRUE(AnyShown());
    }
    EXPECT_FALSE(AnyShown()) << "the window goes with the work";
}

// Work on the window's own thread that nothing may interrupt: the window is there and
// painted before the work starts, however short it may be, and its repaints run nothing else.
TEST_F(ProgressDisplayTest, WorkThatLetsNoEventInShowsAtOnceAndRepaintsItsWindowAlone)
{
    {
        TProgressDisplay display(QStringLiteral("Ardelka"), QStringLiteral("Vkládání textu…"));
        display.ShowNow();
        ASSERT_NE(display.Window(), nullptr);
        EXPECT_TRUE(display.Window()->isVisible());
        EXPECT_TRUE(display.Window()->windowHandle()->isExposed());
        bool ran = false;
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        now_ += 100ms;
        display.Paint(0.4);
        EXPECT_EQ(Bar(display), 400);
        now_ += 20ms; // sooner than a repaint is worth it
        display.Paint(0.6);
        EXPECT_EQ(Bar(display), 400);
        now_ += 100ms;
        display.Paint(0.9);
        EXPECT_EQ(Bar(display), 900);
        EXPECT_FALSE(ran) << "an event ran inside the work";
        QApplication::processEvents();
        EXPECT_TRUE(ran);
    }
    EXPECT_FALSE(AnyShown()) << "the window goes with the work";
}

TEST_F(ProgressDisplayTest, WhileShownNoInputReachesAnyWindowAndACloseWaits)
{
    QLineEdit edit;
    edit.show();
    QWidget other;
    other.show();
    const auto typeX = [&edit] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&edit, &press);
    };
    {
        TProgressDisplay display(QStringLiteral("Ardelka"), QStringLiteral("Ukládání souboru a.txt…"));
        typeX(); // not shown yet: nothing is held back before there is anything to see
        EXPECT_EQ(edit.text(), QStringLiteral("x"));
        now_ += 1s;
        display.Step(0.1);
        ASSERT_NE(display.Window(), nullptr);
        typeX();
        EXPECT_EQ(edit.text(), QStringLiteral("x"));
        EXPECT_FALSE(other.close());
        EXPECT_TRUE(other.isVisible());
        EXPECT_FALSE(display.Window()->close());
    }
    typeX();
    EXPECT_EQ(edit.text(), QStringLiteral("xx"));
    EXPECT_TRUE(other.isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(other.isVisible()) << "the close that waited for the work's end";
}

} // namespace

namespace {

// Work on the worker thread: the window is painted and shown by this thread meanwhile.
using namespace std::chrono_literals;

class ProgressRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TProgressDisplay::SetClock([this] {
            ++looks_;
            now_ += slow_ ? 1s : 0s;
            if (AnyShown())
                seenShown_ = true;
            return now_;
        });
    }
    void TearDown() override { TProgressDisplay::SetClock({}); }

    static bool AnyShown()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("TProgressDisplay") && window->isVisible())
                return true;
        }
        return false;
    }

    // Holds the work until this thread has looked at the clock a few times more, so
    // that the window has been shown and repainted.
    void WaitForLooks(int more) const
    {
        const int until = looks_.load() + more;
        for (int i = 0; i < 20000 && looks_.load() < until; ++i)
            std::this_thread::sleep_for(1ms);
    }

    std::chrono::steady_clock::time_point now_{};
    std::atomic<int> looks_{0};
    bool slow_ = false;
    bool seenShown_ = false;
};

TEST_F(ProgressRunTest, QuickWorkShowsNothingAndGivesItsResult)
{
    TProgressDisplay display(QStringLiteral("Ardelka"), QStringLiteral("Otevírání souboru a.txt…"));
    int result = 0;
    display.Run(0, 1, [&](const ardelka::ProgressFn& report) {
        report(1, 2);
        result = 42;
        report(2, 2);
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(display.Window(), nullptr);
    EXPECT_FALSE(seenShown_);
}

TEST_F(ProgressRunTest, LongWorkShowsTheWindowWhileItRunsAndItsErrorComesAfter)
{
    slow_ = true;
    {
        TProgressDisplay display(QStringLiteral("Ardelka"), QStringLiteral("Otevírání souboru a.txt…"));
        EXPECT_THROW(display.Run(0, 0.8,
                                 [&](const ardelka::ProgressFn& report) {
                                     report(1, 2);
                                     WaitForLooks(3);
                                     throw std::runtime_error("the work failed");
                                 }),
                     std::runtime_error);
        EXPECT_TRUE(seenShown_) << "shown while the work ran";
        ASSERT_NE(display.Window(), nullptr);
        EXPECT_EQ(display.Window()->findChild<QProgressBar*>()->value(), 400) << "half of 0 to 0.8";
    }
    EXPECT_FALSE(AnyShown());
}

TEST_F(ProgressRunTest, ARequestToCloseDuringTheWorkWaitsForItsEnd)
{
    QWidget other;
    other.show();
    {
        TProgressDisplay display(QStringLiteral("Ardelka"), QStringLiteral("Ukládání souboru a.txt…"));
        int closes = 0;
        TProgressDisplay::SetWhileWorking([&] {
            for (; closes < 2; ++closes) // asked twice, as a window system may
                QCoreApplication::postEvent(&other, new QCloseEvent);
            QCoreApplication::processEvents();
        });
        display.Run(0, 1, [&](const ardelka::ProgressFn&) {});
        TProgressDisplay::SetWhileWorking({});
        EXPECT_EQ(closes, 2);
        EXPECT_TRUE(other.isVisible());
        EXPECT_EQ(TCommandGate::Waiting(), 1) << "one close waits";
        QCoreApplication::processEvents();
        EXPECT_TRUE(other.isVisible()) << "not before the work is over";
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(other.isVisible());
}

} // namespace
