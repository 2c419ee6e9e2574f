// A command asked for while a save runs, by whatever way it comes (a key, the menu, a
// screen reader's action on a menu entry, a request to close the window), never starts
// inside the save: a key is held back, the others wait and run after it, a close through
// the unsaved-changes question; and the window answers afterwards. The save is held by
// the progress display's seam while each way is tried.
#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "CommandGate.h"
#include "FormFixture.h"
#include "ProgressDisplay.h"

namespace {

class WorkTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("doc.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();
        dialogs->ScriptOpenFile(path);
        form->FileOpen1->Execute();
        ASSERT_EQ(text(), u"abc\r\n");
        memo()->SetSel(0, 0);
        Type("x"); // something to save
        dialogs->ClearHistory();
        // Every question is looked at as it comes: never inside the save.
        dialogs->OnAsk = [this](const TScriptedDialogs::Asked& asked) {
            askedInside = askedInside || saving || ProgressShown() || TCommandGate::Busy();
            askedAfter.push_back(asked.kind + u' ' + asked.caption);
        };
    }
    void TearDown() override
    {
        TProgressDisplay::SetWhileWorking({});
        dialogs->OnAsk = {};
        FormTest::TearDown();
    }

    // Ctrl+S, with during run inside the save's wait while its work is held back.
    void SaveWhile(const std::function<void()>& during)
    {
        bool ran = false;
        TProgressDisplay::SetWhileWorking([&] {
            saving = true;
            during();
            saving = false;
            ran = true;
        });
        Key(Qt::Key_S, Qt::ControlModifier);
        TProgressDisplay::SetWhileWorking({});
        ASSERT_TRUE(ran) << "the save ran through the progress display's wait";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("xabc\r\n"));
    }

    // A menu entry as a screen reader finds it: the accessible item of the Qt menu.
    static QAccessibleInterface* AccessibleEntry(QMenu* menu, const QString& captionStart)
    {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; list && i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            if (item && item->text(QAccessible::Name).startsWith(captionStart))
                return item;
        }
        return nullptr;
    }

    static void Press(QAccessibleInterface* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->actionInterface(), nullptr);
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    QMenu* FileMenu() const { return form->MainMenu1->QtMenu(form->File1); }

    // An edit of a screen reader's, which a save lets through to the editor (not into the file).
    void EditOverTheBus()
    {
        QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(memo());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->editableTextInterface(), nullptr);
        editor->editableTextInterface()->insertText(0, QStringLiteral("y"));
    }

    // The window answers: a key edits, a menu opens.
    void ExpectAnswers()
    {
        EXPECT_FALSE(ProgressShown());
        EXPECT_FALSE(TCommandGate::Busy());
        EXPECT_EQ(TCommandGate::Waiting(), 0);
        const std::u16string before = text();
        memo()->SetSel(0, 0);
        Type("z");
        EXPECT_EQ(text(), u"z" + before);
        QMenu* menu = FileMenu();
        menu->popup(form->mapToGlobal(QPoint(10, 10)));
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(QtEntry(menu, QStringLiteral("Otevřít"))->isEnabled());
        menu->hide();
    }

    QTemporaryDir dir;
    QString path;
    bool saving = false;
    bool askedInside = false;
    QStringList askedAfter;
};

TEST_F(WorkTest, OpenAskedForDuringASaveWaitsOrIsHeldBack)
{
    struct Way {
        const char* name;
        std::function<void()> ask;
        bool runsAfter; // false: held back, as every key is while work runs
    };
    const Way ways[] = {
        {"key", [this] { Key(Qt::Key_O, Qt::ControlModifier); }, false},
        {"menu", [this] { QtEntry(FileMenu(), QStringLiteral("Otevřít"))->trigger(); }, true},
        {"screen reader",
         [this] { Press(AccessibleEntry(FileMenu(), QStringLiteral("Otevřít"))); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        askedAfter.clear();
        askedInside = false;
        if (way.runsAfter)
            dialogs->ScriptOpenFile(std::nullopt); // cancelled
        SaveWhile([&] {
            way.ask();
            EXPECT_TRUE(askedAfter.isEmpty()) << "the open dialog came inside the save";
        });
        QApplication::processEvents();
        EXPECT_FALSE(askedInside);
        EXPECT_EQ(askedAfter, way.runsAfter ? QStringList{QStringLiteral("OpenFile ")} : QStringList{});
        EXPECT_TRUE(dialogs->AllUsed());
        EXPECT_EQ(text(), u"xabc\r\n");
        ExpectAnswers();
        memo()->SetSel(0, 1);
        Key(Qt::Key_Delete); // the typed z goes again
    }
}

TEST_F(WorkTest, AClosePressedDuringASaveAsksAboutTheChangesAfterIt)
{
    struct Way {
        const char* name;
        std::function<void()> ask;
    };
    const Way ways[] = {
        {"Ukončit by a screen reader", [this] { Press(AccessibleEntry(FileMenu(), QStringLiteral("Ukončit"))); }},
        {"Ukončit from the menu", [this] { QtEntry(FileMenu(), QStringLiteral("Ukončit"))->trigger(); }},
        {"the window's close", [this] { EXPECT_FALSE(form->close()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        askedAfter.clear();
        askedInside = false;
        dialogs->ScriptMessageBox(TModalResult::Cancel);
        SaveWhile([&] {
            EditOverTheBus(); // changes the save does not hold
            way.ask();
            EXPECT_TRUE(form->isVisible());
        });
        EXPECT_TRUE(memo()->Modified()) << "the edit made during the save is not in the file";
        QApplication::processEvents();
        EXPECT_FALSE(askedInside);
        EXPECT_EQ(askedAfter, QStringList{QStringLiteral("MessageBox Uložit změny")});
        EXPECT_TRUE(dialogs->AllUsed());
        EXPECT_TRUE(form->isVisible()) << "Cancel keeps the window";
        ExpectAnswers();
        memo()->SetSel(0, 2);
        Key(Qt::Key_Delete); // the z and the y go again
        ASSERT_EQ(text(), u"xabc\r\n");
    }
    // Answered No, the close that waited closes the window.
    dialogs->ScriptMessageBox(TModalResult::No);
    SaveWhile([&] {
        EditOverTheBus();
        Press(AccessibleEntry(FileMenu(), QStringLiteral("Ukončit")));
    });
    QApplication::processEvents();
    EXPECT_TRUE(dialogs->AllUsed());
    EXPECT_FALSE(form->isVisible());
}

} // namespace
