// Modal dialog windows that close through their close handler, and captioned controls.
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "DialogForm.h"
#include "QtPrinters.h"
#include "StdCtrls.h"
#include "WhenModal.h"

namespace {

// Sets up a dialog with two buttons, which the form owns as their Qt parent. The close handler
// counts its calls and answers with closeAction, read anew at each call, so a test can change the
// answer while the dialog is up.
class DialogFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.SetClientSize(200, 100);
        ok = new TButton(&form);
        ok->SetCaption(QStringLiteral("OK"));
        // The click only sets the result; the form then closes itself by way of OnClose.
        ok->OnClick = [this] { form.SetModalResult(TModalResult::Ok); };
        other = new TButton(&form);
        other->SetCaption(QStringLiteral("&Jiné"));
        other->move(0, 40);
        form.ActiveControl = ok;
        // Esc therefore gives this button's Ok instead of Cancel.
        form.CancelButton = ok;
        form.OnClose = [this](TCloseAction& action) {
            ++closes;
            action = closeAction;
        };
    }

    TDialogForm form;
    TButton* ok = nullptr;
    TButton* other = nullptr;
    int closes = 0;
    TCloseAction closeAction = TCloseAction::caHide;
};

TEST_F(DialogFormTest, EveryWayOutAsksTheCloseHandlerAndHides)
{
    struct Way {
        const char* name;
        std::function<void(QWidget*)> close;
        TModalResult result;
    };
    const Way ways[] = {
        {"button", [this](QWidget*) { ok->click(); }, TModalResult::Ok},
        {"Esc presses the cancel button",
         [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, TModalResult::Ok},
        {"title bar", [](QWidget* modal) { modal->close(); }, TModalResult::Cancel},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        closes = 0;
        QWidget* focus = nullptr;
        // Has to be queued before ShowModal, which does not return until the dialog closes. The
        // captured locals outlive the callback because it runs inside that call.
        WhenModal([&](QWidget* modal) {
            // Read before the focus moves, to see where the dialog itself put it.
            focus = QApplication::focusWidget();
            other->setFocus(); // Esc works from any control
            way.close(modal);
        });
        EXPECT_EQ(form.ShowModal(), way.result);
        EXPECT_EQ(focus, ok) << "the active control has the focus";
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(DialogFormTest, CaNoneKeepsTheWindowOpen)
{
    WhenModal([this](QWidget* modal) {
        closeAction = TCloseAction::caNone;
        // The handler refuses both attempts, the button's and the title bar's, so the count
        // reaches 2 with the window still up.
        ok->click();
        modal->close();
        EXPECT_TRUE(modal->isVisible());
        EXPECT_EQ(closes, 2);
        // Without this the last click would be refused as well, and WhenModal would report the
        // window as left open.
        closeAction = TCloseAction::caHide;
        ok->click();
    });
    // The earlier refused attempts leave no trace in the result: the third one decides it.
    EXPECT_EQ(form.ShowModal(), TModalResult::Ok);
    EXPECT_EQ(closes, 3);
}

TEST_F(DialogFormTest, CloseOnAHiddenWindowStillAsksTheHandler)
{
    form.Close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DialogFormTest, CaFreeDeletesTheWindow)
{
    // Made on the heap because caFree deletes it; the fixture's own form is a member and must not
    // be freed this way.
    auto* freed = new TDialogForm;
    // Turns null when the window is destroyed, so it can be tested after the deletion.
    QPointer<TDialogForm> watch(freed);
    freed->OnClose = [](TCloseAction& action) { action = TCloseAction::caFree; };
    WhenModal([](QWidget* modal) { modal->close(); });
    freed->ShowModal();
    // The deletion is posted as an event, and no event loop runs after ShowModal to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(StdCtrls, AccessKeyMarksAreLeftOutOfTheName)
{
    struct Case {
        const char* caption;
        const char* plain;
    };
    // A doubled mark stands for one real "&" and a single one is dropped, even at the end. In
    // "&&&Konec" the first two give "&" and the third marks the K.
    const Case cases[] = {{"&Informace...", "Informace..."},
                          {"Web aplikace", "Web aplikace"},
                          {"A && B", "A & B"},
                          {"&&&Konec", "&Konec"},
                          {"Konec&", "Konec"},
                          {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(StripAccessKeyMarks(QString::fromUtf8(c.caption)), QString::fromUtf8(c.plain));
        TButton button(nullptr);
        button.SetCaption(QString::fromUtf8(c.caption));
        // The button's accessible name follows the same rule, so a screen reader does not meet the
        // marks.
        EXPECT_EQ(button.accessibleName(), QString::fromUtf8(c.plain));
    }
}

TEST(StdCtrls, ALabelShowsPlainTextAndBreaksAtCrLf)
{
    TLabel label(nullptr);
    label.SetCaption(QStringLiteral("<i>a</i>\r\nb"));
    label.show(); // a hidden label is measured when it shows
    // The caption comes back exactly as set, while the text on show has its line break turned into
    // a single line feed and its tags left as plain characters.
    EXPECT_EQ(label.Caption(), QStringLiteral("<i>a</i>\r\nb"));
    EXPECT_EQ(label.text(), QStringLiteral("<i>a</i>\nb"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    const int twoLines = label.height();
    label.SetCaption(QStringLiteral("b"));
    EXPECT_LT(label.height(), twoLines) << "an auto-sized label fits its text";
    label.hide();
    label.SetCaption(QStringLiteral("written while hidden, measured when shown"));
    label.show();
    // The size left over from the earlier caption must be brought up to date when the label shows.
    EXPECT_EQ(label.size(), label.sizeHint());
    label.SetAutoSize(false);
    label.resize(300, 50);
    label.SetCaption(QStringLiteral("a much longer caption than before"));
    // With auto-size off, a new caption leaves the size set by hand alone.
    EXPECT_EQ(label.size(), QSize(300, 50));
}

} // namespace
