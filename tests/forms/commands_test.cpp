// Word wrap, go to line, time and date, and font, through their commands.
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <tuple>

#include "FormFixture.h"
#include "WhenModal.h"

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

// A file of one letter in dir, to be loaded.
QString OneLetterFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a");
    return path;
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
    const QString path = OneLetterFile(dir);
    dialogs->ScriptOpenFile(path);
    form->FileOpen1->Execute();
    const TFont after = memo()->Font();
    EXPECT_EQ(after.Font.families().value(0), QStringLiteral("Consolas"));
    EXPECT_EQ(after.Font.pointSize(), 10);
    EXPECT_TRUE(after.Font.italic());
    EXPECT_EQ(after.Color, QColor(Qt::darkRed));
}

// What the font looks like on screen: the face, style and size it resolves to.
std::tuple<QString, QString, qreal, bool, bool> Look(const QFont& font)
{
    const QFontInfo info(font);
    return {info.family(), info.styleName(), info.pointSizeF(), info.underline(), info.strikeOut()};
}

// The platform's own font dialog opens on the face the editor shows, whatever name the
// editor's font carries; taken without a change, it leaves the editor as it was.
TEST_F(FormTest, TheFontDialogOpensOnTheFontShownAndOkChangesNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows shows the system's own font dialog, not Qt's";
#endif
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")));
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Consolas")));
    QTemporaryDir dir;
    const QString path = OneLetterFile(dir);
    struct Case {
        const char* name;
        bool afterLoad;
        const char* family; // null: as the state leaves it
        int pickSize;       // 0: OK without a change
    };
    const Case cases[] = {
        {"at start-up", false, nullptr, 0},
        {"after a load", true, nullptr, 0},
        {"an installed family at start-up", false, "DejaVu Sans Mono", 0},
        {"an installed family after a load", true, "DejaVu Sans Mono", 0},
        {"the generic monospace at start-up", false, "Monospace", 0},
        {"the generic monospace after a load", true, "Monospace", 0},
        {"a missing family, another size picked", true, "Consolas", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform's own dialogs, which the window's actions take when it is made;
        // the file named on the command line is loaded as the window shows.
        form.reset();
        dialogs = nullptr;
        TApplication::Instance()->SetDialogs(nullptr);
        form = std::make_unique<TfrmMain>(c.afterLoad ? std::vector<QString>{path} : std::vector<QString>{});
        form->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_EQ(text().empty(), !c.afterLoad);
        TFont before = memo()->Font();
        if (c.family) {
            before.Font.setFamilies({QString::fromUtf8(c.family)});
            memo()->SetFont(before);
        }
        const auto seen = Look(before.Font);
        WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFontDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->currentFont().family(), std::get<0>(seen));
            EXPECT_EQ(dialog->currentFont().styleName(), std::get<1>(seen));
            EXPECT_EQ(dialog->currentFont().pointSize(), qRound(std::get<2>(seen)));
            if (c.pickSize) {
                QFont other = dialog->currentFont();
                other.setPointSize(c.pickSize);
                dialog->setCurrentFont(other);
            }
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        form->DialogFontEdit1->Execute();
        if (c.pickSize) {
            EXPECT_EQ(QFontInfo(memo()->Font().Font).family(), std::get<0>(seen));
            EXPECT_EQ(QFontInfo(memo()->Font().Font).pointSize(), c.pickSize);
        } else {
            EXPECT_EQ(memo()->Font(), before) << "the name and size the editor had stay";
            EXPECT_EQ(Look(memo()->Font().Font), seen);
        }
    }
    form.reset();
    Create({});
}

} // namespace
