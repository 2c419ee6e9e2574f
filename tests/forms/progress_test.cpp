// Long loads and saves show their progress, in the order the window and the error
// boxes have always come: at start-up the progress before the window (or before the
// error box, which comes before the window), gone before either appears. The time is
// a test clock that moves a second at every look, so every load here is "long".
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

#include "FormFixture.h"
#include "ProgressDisplay.h"

namespace {

using namespace std::chrono_literals;

// The bar of the progress window that is up, -1 when none is.
int ProgressBar()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("TProgressDisplay") && window->isVisible())
            return window->findChild<QProgressBar*>()->value();
    }
    return -1;
}

class ProgressFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        TProgressDisplay::SetClock([this] {
            now += 1s;
            seen.push_back({ProgressShown(), form && form->isVisible(), ProgressBar()});
            return now;
        });
    }
    void TearDown() override
    {
        TProgressDisplay::SetClock({});
        FormTest::TearDown();
    }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    }

    bool SeenProgress(bool withTheWindow) const
    {
        for (const Look& look : seen) {
            if (look.progress && look.window == withTheWindow)
                return true;
        }
        return false;
    }

    struct Look {
        bool progress; // a progress window was up
        bool window;   // the main window was up
        int bar;       // and how far its bar had come
    };
    QTemporaryDir dir;
    std::chrono::steady_clock::time_point now;
    std::vector<Look> seen;
};

TEST_F(ProgressFormTest, ALongStartUpLoadShowsItsProgressBeforeTheWindow)
{
    form.reset();
    const QString path = Write(QStringLiteral("start.txt"), "abc\n");
    Create({path}, false);
    seen.clear();
    form->ShowForm();
    EXPECT_TRUE(SeenProgress(false)) << "the load's progress, with no window on the screen yet";
    EXPECT_FALSE(SeenProgress(true));
    EXPECT_FALSE(ProgressShown());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(text(), u"abc\r\n");
}

TEST_F(ProgressFormTest, ALongFailedStartUpLoadShowsItsErrorAfterTheProgressAndBeforeTheWindow)
{
    form.reset();
    // Ill-formed UTF-8 at the end, behind its mark: read in two steps, the second
    // seeing the progress up, then the decoding fails.
    const QString path =
        Write(QStringLiteral("bad.txt"), "\xEF\xBB\xBF" + QByteArray(ardelka::kProgressStep, 'a') + "\xFF");
    Create({path}, false);
    seen.clear();
    dialogs->ScriptMessageBox(TModalResult::Ok);
    bool progressAtTheBox = true;
    bool windowAtTheBox = true;
    dialogs->OnAsk = [&](const TScriptedDialogs::Asked&) {
        progressAtTheBox = ProgressShown();
        windowAtTheBox = form->isVisible();
    };
    form->ShowForm();
    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_TRUE(SeenProgress(false));
    EXPECT_FALSE(progressAtTheBox) << "the progress goes before the error box comes";
    EXPECT_FALSE(windowAtTheBox) << "the error box still comes before the window";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(text().empty()) << "nothing of a failed load";
}

TEST_F(ProgressFormTest, ALongSaveShowsItsProgressOverTheWindow)
{
    Type("abc");
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    dialogs->ScriptSaveFile(path);
    seen.clear();
    form->FileSaveAs1->Execute();
    EXPECT_TRUE(SeenProgress(true));
    EXPECT_FALSE(ProgressShown());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("abc"));
}

// The rows of a big text are counted after it is read: the bar goes on moving through
// the count, and nothing but the progress window is painted meanwhile.
TEST_F(ProgressFormTest, ALongLoadMovesItsBarWhileTheRowsAreCounted)
{
    QByteArray lines;
    for (int line = 0; line < TMemoRowCounter::kTwoCoreLines + 5000; ++line)
        lines += "line " + QByteArray(line % 97, 'x') + "\r\n";
    const QString path = Write(QStringLiteral("big.txt"), lines);
    dialogs->ScriptOpenFile(path);
    seen.clear();
    form->FileOpen1->Execute();
    bool counting = false; // a look between the read's end and the load's
    for (const Look& look : seen)
        counting = counting || (look.bar > 800 && look.bar < 1000);
    EXPECT_TRUE(counting);
    EXPECT_FALSE(ProgressShown());
    EXPECT_EQ(form->Memo1->TextLength(), lines.size());
}

} // namespace
