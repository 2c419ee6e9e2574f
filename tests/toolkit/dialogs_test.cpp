#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "Dialogs.h"
#include "ScriptedDialogs.h"

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

TEST(QtNameFilters, PairsBecomeQtFiltersAndEveryFileMeansEveryFile)
{
    EXPECT_EQ(QtNameFilters("Text files|*.txt|All files|*.*"),
              (QStringList{"Text files (*.txt)", "All files (*)"}));
    EXPECT_EQ(QtNameFilters("Pictures|*.png;*.jpg"), QStringList{"Pictures (*.png *.jpg)"});
    EXPECT_TRUE(QtNameFilters("").isEmpty());
    EXPECT_TRUE(QtNameFilters("Half a pair").isEmpty());
}

// Acts on the modal dialog once it is up; the dialog's own loop runs meanwhile.
void WhenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

struct EscapeCase {
    TMsgButtons buttons;
    TModalResult expected;
};

TEST(QtDialogs, EscapeAnswersCancelOrTheLastButton)
{
    TQtDialogs dialogs;
    const EscapeCase cases[] = {
        {TMsgButtons::YesNoCancel, TModalResult::Cancel},
        {TMsgButtons::YesNo, TModalResult::No},
        {TMsgButtons::Ok, TModalResult::Ok},
    };
    for (const EscapeCase& c : cases) {
        WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(dialogs.MessageBox(nullptr, "Caption", "Text", TMsgIcon::Question, c.buttons), c.expected);
    }
}

TEST(QtDialogs, TheFirstButtonIsTheDefault)
{
    TQtDialogs dialogs;
    QString title, text;
    WhenModal([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        box->defaultButton()->click();
    });
    EXPECT_EQ(dialogs.MessageBox(nullptr, "Save", "Save the <b>changes</b>?", TMsgIcon::Question,
                                 TMsgButtons::YesNoCancel),
              TModalResult::Yes);
    EXPECT_EQ(title, "Save");
    EXPECT_EQ(text, "Save the <b>changes</b>?");
}

TEST(QtDialogs, TheInputBoxTakesNoMoreThanItsLimit)
{
    TQtDialogs dialogs;
    WhenModal([](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "123456");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString value = "old";
    EXPECT_TRUE(dialogs.InputQuery(nullptr, "Go to", "Line:", value, 4));
    EXPECT_EQ(value, "1234");

    WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.InputQuery(nullptr, "Go to", "Line:", value, 4));
    EXPECT_EQ(value, "1234");
}

TEST(ScriptedDialogs, AnUnscriptedQuestionFailsLoudly)
{
    TScriptedDialogs dialogs;
    dialogs.ScriptMessageBox(TModalResult::No);
    EXPECT_FALSE(dialogs.AllUsed());
    EXPECT_EQ(dialogs.MessageBox(nullptr, "C", "T", TMsgIcon::Question, TMsgButtons::YesNo), TModalResult::No);
    EXPECT_TRUE(dialogs.AllUsed());
    EXPECT_THROW(dialogs.MessageBox(nullptr, "C", "Again", TMsgIcon::Question, TMsgButtons::YesNo),
                 std::logic_error);
    TFileDialogSettings file;
    EXPECT_THROW(dialogs.SaveFile(nullptr, file), std::logic_error);
    ASSERT_EQ(dialogs.History().size(), 3u);
    EXPECT_EQ(dialogs.History()[1].text, "Again");
    EXPECT_EQ(dialogs.History()[2].kind, "SaveFile");
}

} // namespace
