// Word wrap, go to line, time and date, and font, through their commands.
#include <QRegularExpression>
#include <QTemporaryDir>

#include "FormFixture.h"

namespace {

TEST_F(FormTest, WordWrapSwitchKeepsTextSelectionAndMarker)
{
    Type("abc");
    memo()->SetSel(3, -2); // selected backwards
    form->WordWrap->Execute();
    EXPECT_FALSE(memo()->WordWrap());
    EXPECT_EQ(memo()->ScrollBars(), TScrollStyle::ssBoth);
    EXPECT_EQ(memo()->SelStart(), 1);
    EXPECT_EQ(memo()->SelLength(), 2);
    // Carried over as its start and length: the caret comes back at the selection's end,
    // whichever way it was made.
    EXPECT_EQ(memo()->CaretPosition(), 3);
    EXPECT_EQ(caption(), QStringLiteral("* Bez názvu - Ardelka"));
    EXPECT_FALSE(memo()->CanUndo());
    form->WordWrap->Execute();
    EXPECT_TRUE(memo()->WordWrap());
    EXPECT_EQ(memo()->ScrollBars(), TScrollStyle::ssVertical);
    EXPECT_EQ(text(), u"abc");
}

TEST_F(FormTest, GoToLinePutsTheCaretAtALineStart)
{
    memo()->SetLinesText(u"one\r\ntwo\r\nthree\r\n");
    form->WordWrap->Execute();
    struct Case {
        const char* entry;
        long long caretBefore;
        long long caretAfter;
    };
    const Case cases[] = {
        {"1", 7, 0},   {"2", 0, 5}, {" 3", 0, 10}, {"4", 0, 17}, {"0", 7, 5},  {"99", 7, 7},
        {"abc", 7, 7}, {"", 7, 7},  {"-1", 7, 7},  {"2 ", 0, 0}, {"$2", 0, 5}, {"-5", 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        memo()->SetSel(c.caretBefore, 0);
        dialogs->ScriptInputQuery(QString::fromUtf8(c.entry));
        Key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(memo()->SelStart(), c.caretAfter);
        EXPECT_EQ(memo()->SelLength(), 0);
    }
    // Cancel changes nothing; a number past the end drops the selection only.
    memo()->SetSel(1, 2);
    dialogs->ScriptInputQuery(std::nullopt);
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(memo()->SelLength(), 2);
    dialogs->ScriptInputQuery(QStringLiteral("99"));
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(memo()->SelLength(), 0);
    EXPECT_EQ(memo()->CaretPosition(), 3);
    EXPECT_TRUE(dialogs->AllUsed());
}

TEST_F(FormTest, TimeAndDateReplaceTheSelectionForGood)
{
    Type("ab");
    memo()->SetSel(0, 1);
    form->DateTime1->Click();
    const QString written = QString::fromStdU16String(text());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d\\D*\\d\\d \\d\\d\\.\\d\\d\\.\\d{4}b$")).match(written).hasMatch())
        << written.toStdString();
    EXPECT_EQ(memo()->SelStart(), written.size() - 1) << "the caret follows the inserted text";
    EXPECT_FALSE(memo()->CanUndo());
    EXPECT_EQ(caption(), QStringLiteral("* Bez názvu - Ardelka"));
}

TEST_F(FormTest, ChosenFontLastsUntilTheNextLoad)
{
    TFont chosen = memo()->Font();
    chosen.Font.setFamily(QStringLiteral("DejaVu Serif"));
    chosen.Font.setPointSize(17);
    chosen.Font.setItalic(true);
    chosen.Color = QColor(Qt::darkRed);
    dialogs->ScriptChooseFont(chosen);
    form->DialogFontEdit1->Execute();
    EXPECT_EQ(memo()->Font(), chosen);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a");
    file.close();
    dialogs->ScriptOpenFile(path);
    form->FileOpen1->Execute();
    const TFont after = memo()->Font();
    EXPECT_EQ(after.Font.families().value(0), QStringLiteral("Consolas"));
    EXPECT_EQ(after.Font.pointSize(), 10);
    EXPECT_TRUE(after.Font.italic());
    EXPECT_EQ(after.Color, QColor(Qt::darkRed));
}

} // namespace
