// Opening and saving on Windows, on real files in a scratch folder: names beyond ASCII
// in every command that takes a name, and names written with either slash.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "Files.h"
#include "FormFixture.h"
#include "Texts.h"

namespace {

using Bytes = std::vector<unsigned char>;

class WindowsFileFormTest : public FormTest {
protected:
    void TearDown() override
    {
        ardelka::detail::SetFileSizeLimit(0);
        QDir::setCurrent(startFolder);
        FormTest::TearDown();
    }

    // A name in the scratch folder, as the system spells it.
    QString Path(const QString& name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

    QString Write(const QString& name, const Bytes& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return Path(name);
    }

    static Bytes Read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.readAll();
        return Bytes(data.begin(), data.end());
    }

    // Runs a command; returns the error message, empty on success.
    static std::string Attempt(const std::function<void()>& command)
    {
        try {
            command();
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    std::string Open(const QString& path)
    {
        dialogs->ScriptOpenFile(path);
        return Attempt([this] { form->FileOpen1->Execute(); });
    }

    void Drop(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget* viewport = memo()->viewport();
        const QPoint point = viewport->rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        QApplication::processEvents();
    }

    static QString CaptionOf(const QString& name) { return name + QStringLiteral(" - Ardelka"); }

    QTemporaryDir dir;
    const QString startFolder = QDir::currentPath();
};

// Names beyond ASCII: Czech ones, in the ANSI code page 1250 under Wine and on Czech
// Windows, and one that no ANSI code page holds.
const QString kNames[] = {QStringLiteral("velký.txt"), QStringLiteral("Příliš žluťoučký kůň.txt"),
                          QStringLiteral("日本語 Ж.txt")};

// Every command that takes a name reaches the very file of that name.
TEST_F(WindowsFileFormTest, EveryCommandTakesANameBeyondAscii)
{
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        const QString path = Write(name, {'a', 'b'});

        ASSERT_EQ(Open(path), "");
        EXPECT_EQ(text(), u"ab\r\n");
        EXPECT_EQ(caption(), CaptionOf(name));
        Type("c");
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Read(path), (Bytes{'a', 'b', '\r', '\n', 'c'})) << "Save";
        EXPECT_EQ(caption(), CaptionOf(name));

        const QString copy = Path(QStringLiteral("kopie ") + name);
        dialogs->ScriptSaveFile(copy);
        ASSERT_EQ(Attempt([this] { form->FileSaveAs1->Execute(); }), "");
        EXPECT_EQ(Read(copy), (Bytes{0xEF, 0xBB, 0xBF, 'a', 'b', '\r', '\n', 'c'})) << "Save As, UTF-8 with its mark";
        EXPECT_EQ(caption(), CaptionOf(QStringLiteral("kopie ") + name));

        Create({path});
        EXPECT_EQ(text(), u"ab\r\nc\r\n") << "the command line";
        EXPECT_EQ(caption(), CaptionOf(name));

        Create({});
        Drop(path);
        EXPECT_EQ(text(), u"ab\r\nc\r\n") << "a drop";
        EXPECT_EQ(form->FFileName, path);
        EXPECT_EQ(caption(), CaptionOf(name));
    }
}

// A name beyond ASCII that exists but does not load gives the earlier document its name
// back, as any other name does, so that Save cannot write the earlier text over it.
TEST_F(WindowsFileFormTest, AFailedLoadOfANameBeyondAsciiBringsTheEarlierDocumentBack)
{
    ardelka::detail::SetFileSizeLimit(16);
    for (const QString& name : {QStringLiteral("velky.txt"), kNames[0], kNames[1], kNames[2]}) {
        SCOPED_TRACE(name.toStdString());
        const QString good = Write(QStringLiteral("dobrý.txt"), {'o', 'k'});
        ASSERT_EQ(Open(good), "");
        Type("!");
        const Bytes large(32, 'x'); // above the limit: refused as too large
        const QString path = Write(name, large);
        EXPECT_NE(Open(path), "");
        EXPECT_EQ(form->FFileName, good);
        EXPECT_EQ(caption(), QStringLiteral("* dobrý.txt - Ardelka"));
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Read(path), large) << "the file that did not load is untouched";
        EXPECT_EQ(Read(good), (Bytes{'o', 'k', '\r', '\n', '!'}));
    }
}

// A name beyond ASCII that does not exist starts a new document of that name, which Save creates.
TEST_F(WindowsFileFormTest, AMissingNameBeyondAsciiStartsANewDocumentOfThatName)
{
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        Create({});
        const QString path = Path(QStringLiteral("nový ") + name);
        EXPECT_NE(Open(path), "");
        EXPECT_EQ(form->FFileName, path);
        EXPECT_EQ(caption(), CaptionOf(QStringLiteral("nový ") + name));
        Type("x");
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Read(path), (Bytes{'x'}));
    }
}

// Windows takes both slashes: a name given with "/" reads as one given with "\".
TEST_F(WindowsFileFormTest, NamesWithEitherSlashReadAlike)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString path = Write(QStringLiteral("sub/lomítko.txt"), {'l'});
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString forward = QDir::fromNativeSeparators(path);
    for (const QString& given : {forward, path, QStringLiteral("sub/lomítko.txt"), QStringLiteral("sub\\lomítko.txt")}) {
        SCOPED_TRACE(given.toStdString());
        Create({given});
        EXPECT_EQ(text(), u"l\r\n");
        EXPECT_EQ(caption(), QStringLiteral("lomítko.txt - Ardelka"));
        EXPECT_EQ(form->FFileName, given) << "kept as given";
    }
    // A drop comes with the system's separators, as the dialogs give their names.
    Create({});
    Drop(forward);
    EXPECT_EQ(form->FFileName, path);
    EXPECT_EQ(caption(), QStringLiteral("lomítko.txt - Ardelka"));

    // The left-overs of an interrupted save are found whichever slash names the file.
    Write(QStringLiteral("sub/lomítko.txt.k3j2h1g0.bak"), {'o'});
    for (const QString& given : {forward, path}) {
        SCOPED_TRACE(given.toStdString());
        Create({});
        dialogs->ScriptMessageBox(TModalResult::Ok);
        ASSERT_EQ(Open(given), "");
        ASSERT_EQ(dialogs->History().size(), 2u) << "the open dialog, then the warning";
        EXPECT_TRUE(dialogs->History()[1].text.startsWith(QStringLiteral("Ukládání souboru „lomítko.txt“")))
            << dialogs->History()[1].text.toStdString();
    }

    // The program's own title, from its path as Qt gives it with "/", is its name alone.
    const QString title = TApplication::Instance()->Title();
    EXPECT_FALSE(title.contains(u'/') || title.contains(u'\\') || title.contains(u':')) << title.toStdString();
    EXPECT_EQ(title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().section(u'.', 0, 0));
}

// A Save As that cannot write leaves the document unsaved, and the caption says so.
TEST_F(WindowsFileFormTest, AFailedSaveAsKeepsTheMarker)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("složka")));
    for (const QString& target : {QStringLiteral("nul"), Path(QStringLiteral("složka")),
                                  Path(QStringLiteral("chybí\\x.txt"))}) {
        SCOPED_TRACE(target.toStdString());
        Create({});
        Type("abc");
        dialogs->ScriptSaveFile(target);
        EXPECT_NE(Attempt([this] { form->FileSaveAs1->Execute(); }), "");
        EXPECT_TRUE(memo()->Modified());
        EXPECT_TRUE(caption().startsWith(QStringLiteral("* "))) << caption().toStdString();
        EXPECT_EQ(caption(), QStringLiteral("* ") + QString::fromStdU16String(ardelka::CaptionText(target.toStdU16String(), false)));
    }
}

} // namespace
