/*
 * Checks that an exception thrown in an event handler ends in an error box while the program goes
 * on, and how the box gets its text. The fixture puts a scripted double in the place of the
 * application's dialogs, so the boxes are answered without a user and stay on record. An answer
 * has to be queued before the error is raised, since an unscripted box throws.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

#include "Application.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"

namespace {

// An object whose event handler fails the way a program handler can.
class Failing : public QObject {
public:
    // Must be set before a User event arrives, as rethrowing a null exception pointer is
    // undefined.
    std::exception_ptr error;
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the throw, so the count shows that the handler was reached.
        ++handled;
        std::rethrow_exception(error);
    }
};

class ErrorBox : public testing::Test {
protected:
    void SetUp() override { dialogs = &TScriptedDialogs::Install(); }
    // The application owns the double, so the pointer is not to be used after this.
    void TearDown() override { app->SetDialogs(nullptr); }

    TApplication* app = TApplication::Instance();
    TScriptedDialogs* dialogs = nullptr;
};

TEST_F(ErrorBox, AnErrorInAnEventHandlerIsShownAndTheLoopGoesOn)
{
    Failing failing;
    try {
        throw std::runtime_error("Disk full");
    } catch (...) {
        try {
            // Wraps the exception being handled, which makes "Disk full" the inner error and
            // "Stream write error" the outer one.
            std::throw_with_nested(std::runtime_error("Stream write error"));
        } catch (...) {
            failing.error = std::current_exception();
        }
    }
    dialogs->ScriptMessageBox(TModalResult::Ok);
    dialogs->ScriptMessageBox(TModalResult::Ok);

    QEvent event(QEvent::User);
    // Both ways of delivery are tried: a direct call, then the queue, which takes ownership of its
    // event and so needs one from the heap.
    QCoreApplication::sendEvent(&failing, &event);
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::processEvents();

    EXPECT_EQ(failing.handled, 2);
    ASSERT_EQ(dialogs->History().size(), 2u);
    for (const TScriptedDialogs::Asked& box : dialogs->History()) {
        EXPECT_EQ(box.kind, "MessageBox");
        EXPECT_EQ(box.caption, app->Title());
        EXPECT_EQ(box.text, "Disk full."); // the innermost error speaks
        EXPECT_EQ(box.icon, TMsgIcon::Error);
        EXPECT_EQ(box.buttons, TMsgButtons::Ok);
    }
}

TEST_F(ErrorBox, TheFullStopIsNotDoubledAndOtherThrownThingsGetABoxToo)
{
    dialogs->ScriptMessageBox(TModalResult::Ok);
    dialogs->ScriptMessageBox(TModalResult::Ok);
    app->ShowException(std::runtime_error("Already ends."));
    // An int carries no message, so the test asks only for some text.
    app->ShowException(std::make_exception_ptr(42));
    ASSERT_EQ(dialogs->History().size(), 2u);
    EXPECT_EQ(dialogs->History()[0].text, "Already ends.");
    EXPECT_FALSE(dialogs->History()[1].text.isEmpty());
    EXPECT_EQ(dialogs->History()[1].icon, TMsgIcon::Error);
}

TEST(Application, TheTitleComesFromTheExecutableName)
{
    // This test program is toolkit_application_test; its first letter stays as it is.
    EXPECT_EQ(TApplication::Instance()->Title(), "toolkit_application_test");
}

} // namespace
