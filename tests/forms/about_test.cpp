// The about-box component, the About window it fills, and the About command.
#include <QAccessible>
#include <QDesktopServices>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "AboutBox.h"
#include "AboutFrm.h"
#include "FormFixture.h"
#include "WhenModal.h"

namespace {

// Catches the addresses handed to the default browser.
class BrowserDouble : public QObject {
    Q_OBJECT
public:
    // Qt finds the handler slot by its name at run time, so Open must stay a slot taking one QUrl.
    // The compiler would not notice a renamed slot.
    BrowserDouble()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        // Local addresses are caught as well, so a file address passed on to the desktop would
        // show up in opened instead of starting a program on the test machine.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
    }
    // URL handlers are registered for the whole process, so each scheme is given back here.
    // Otherwise later tests would still have their addresses routed to this double.
    ~BrowserDouble() override
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Holds the addresses in the order they were opened; its size is the number of openings so
    // far.
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

// Returns the name a screen reader would be given for the widget. A widget without an accessible
// interface yields an empty string, so the comparison fails instead of a null pointer being
// followed.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// ---- The component ----

class AboutBoxTest : public testing::Test {
protected:
    // The box has to exist before the shared window is fetched, because constructing a component
    // makes a new window the shared one. The assertion stops a test from running on a null window.
    void SetUp() override
    {
        owner = std::make_unique<QObject>();
        box = new TAboutBox(owner.get());
        window = TAboutBox::SharedWindow();
        ASSERT_NE(window, nullptr);
    }

    // Parent of the box and of the extra boxes some tests make. Resetting it takes the box down
    // while the window lives on, which one of the tests relies on.
    std::unique_ptr<QObject> owner;
    TAboutBox* box = nullptr;
    TmyAboutBox* window = nullptr;
};

TEST_F(AboutBoxTest, StartsWithItsInitialSettingsAndWritesNothingIntoTheWindow)
{
    EXPECT_EQ(box->ProductName(), QStringLiteral("Název produktu"));
    EXPECT_EQ(box->YourCompanyName(), QStringLiteral("Vaše firma"));
    EXPECT_TRUE(box->Other().isEmpty());
    EXPECT_TRUE(box->OtherTM());
    EXPECT_EQ(box->FormCaption(), QStringLiteral("O produktu..."));
    EXPECT_EQ(box->RegistredFrom(), 2009);
    EXPECT_EQ(box->RegistredUpto(), 2009);
    EXPECT_TRUE(box->AllRights().isEmpty());
    EXPECT_TRUE(box->ShowInfBtn());
    EXPECT_FALSE(box->ShowWWWBtn());
    EXPECT_EQ(box->InfBtnCaption(), QStringLiteral("&Informace..."));
    EXPECT_EQ(box->WWWBtnCaption(), QStringLiteral("&Pomoc na www"));
    EXPECT_FALSE(box->ShowModal());
    // The space after the word matters: it tells the component's shorter form from the window's
    // "jakékoliv", which would also contain the word without the space.
    EXPECT_TRUE(box->Warning().contains(QStringLiteral("jakékoli ")));

    // The window keeps its own initial captions until a setting is assigned.
    EXPECT_EQ(window->Caption(), QStringLiteral("O aplikaci"));
    EXPECT_EQ(window->LBL_Product->Caption(), QStringLiteral("Název produktu"));
    EXPECT_EQ(window->wwwButton->Caption(), QStringLiteral("&www"));
    // These two captions differ only until the setters run; SetURL and SetWarning write straight
    // into the window.
    EXPECT_NE(window->URL->Caption(), box->URL());
    EXPECT_NE(window->LBL_Warning->Caption(), box->Warning());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AboutBoxTest, TheWindowsWarningIsTheComponentsWithALineBreakAndTheLongerWord)
{
    const QString warning = box->Warning();
    const qsizetype end = warning.indexOf(QStringLiteral(". "));
    // A missing sentence break would give -1, and the replacement below needs a real position
    // inside the text.
    ASSERT_GT(end, 0);
    EXPECT_EQ(warning.indexOf(QStringLiteral(". "), end + 1), -1) << "two sentences";
    EXPECT_TRUE(warning.endsWith(u'.'));
    QString expected = warning;
    // Two characters become three: the full stop stays and the space turns into CR LF. The word is
    // exchanged afterwards, so the position found in the untouched text is still right here.
    expected.replace(end, 2, QStringLiteral(".\r\n"));
    expected.replace(QStringLiteral("jakékoli"), QStringLiteral("jakékoliv"));
    EXPECT_EQ(window->LBL_Warning->Caption(), expected);
    // Caption keeps the CR LF pair as it was assigned, while text() is what the label draws and
    // holds the line feed alone.
    EXPECT_TRUE(window->LBL_Warning->text().contains(u'\n'));
    EXPECT_FALSE(window->LBL_Warning->text().contains(u'\r')) << "shown as a line break, not a sign";
}

TEST_F(AboutBoxTest, StartsWithTheApplicationsIconAsItsLogo)
{
    QPixmap picture(48, 48);
    picture.fill(Qt::darkCyan);
    // The icon belongs to the whole application, so it is kept here and put back as soon as the
    // component exists. The logo checks below therefore also show that the component took the
    // picture while being constructed.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(picture));
    TAboutBox withIcon(owner.get());
    QApplication::setWindowIcon(before);
    ASSERT_FALSE(withIcon.LogoPicture().isNull());
    EXPECT_EQ(withIcon.LogoPicture().size(), QSize(48, 48));
    EXPECT_EQ(withIcon.LogoPicture().pixelColor(5, 5), QColor(Qt::darkCyan));
}

TEST_F(AboutBoxTest, SomeSettingsReachTheHiddenWindowAtOnce)
{
    box->SetWarning(QStringLiteral("Pozor."));
    box->SetInfBtn(false);
    box->SetWWWBtn(true);
    box->SetInfBtnCaption(QStringLiteral("&Systém"));
    box->SetWWWBtnCaption(QStringLiteral("&Web"));
    box->SetURL(QStringLiteral("https://example.com/a"));
    EXPECT_EQ(window->LBL_Warning->Caption(), QStringLiteral("Pozor."));
    // isHidden reads the button's own flag. isVisible would be false for both buttons here, since
    // their window is not on screen.
    EXPECT_TRUE(window->InfoButton->isHidden());
    EXPECT_FALSE(window->wwwButton->isHidden());
    EXPECT_EQ(window->InfoButton->Caption(), QStringLiteral("&Systém"));
    EXPECT_EQ(window->wwwButton->Caption(), QStringLiteral("&Web"));
    EXPECT_EQ(window->URL->Caption(), QStringLiteral("https://example.com/a"));

    // The others wait for the fill.
    box->SetProductName(QStringLiteral("Jiný"));
    // Product name and form caption are only stored by their setters. They reach the window with
    // the next SetShowModal, even when that is called with false.
    box->SetFormCaption(QStringLiteral("Jiný titulek"));
    EXPECT_EQ(window->LBL_Product->Caption(), QStringLiteral("Název produktu"));
    EXPECT_EQ(window->Caption(), QStringLiteral("O aplikaci"));
    EXPECT_FALSE(window->isVisible());
}

struct CopyrightCase {
    const char* name;
    std::uint16_t from;
    std::uint16_t upto;
    const char* allRights;
    const char* line;
};

// Each case sets the three parts and triggers a fill. The years go in unsorted and unchecked, so
// 2026 and 2011 give "2026-2011". The full stops around the rights text are fixed, so an empty
// text leaves "Firma. ." at the end.
TEST_F(AboutBoxTest, TheFillWritesTheCopyrightLineWithTheYearsAsStored)
{
    const CopyrightCase cases[] = {
        {"no rights text", 2011, 2026, "", "Copyright © 2011-2026 Firma. ."},
        {"rights text", 2011, 2026, "Všechna práva vyhrazena", "Copyright © 2011-2026 Firma. Všechna práva vyhrazena."},
        {"years reversed", 2026, 2011, "", "Copyright © 2026-2011 Firma. ."},
        {"largest and small years", 65535, 7, "X", "Copyright © 65535-7 Firma. X."},
    };
    box->SetYourCompanyName(QStringLiteral("Firma"));
    for (const CopyrightCase& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetRegistredFrom(c.from);
        box->SetRegistredUpto(c.upto);
        box->SetAllRights(QString::fromUtf8(c.allRights));
        // Passing false fills the window without showing it, which lets the tests read the labels
        // without a modal loop.
        box->SetShowModal(false);
        EXPECT_EQ(window->LBL_Copyright->Caption(), QString::fromUtf8(c.line));
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(box->ShowModal());
    }
}

TEST_F(AboutBoxTest, TheFillWritesTheTextsPictureAndCaption)
{
    QImage picture(20, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The 20 by 30 size differs from the box of the image control, so the size check below shows
    // that the picture is held unscaled.
    box->SetLogoPicture(picture);
    box->SetProductName(QStringLiteral("Produkt <b>X</b>"));
    box->SetOther(QStringLiteral("Verze 2"));
    box->SetOtherText(QStringLiteral("Popis."));
    box->SetFormCaption(QStringLiteral("O produktu X"));
    box->SetShowModal(false);
    EXPECT_EQ(window->LBL_Product->Caption(), QStringLiteral("Produkt <b>X</b>"));
    // With automatic format detection the tags in this name would be taken as rich text and vanish
    // from the label.
    EXPECT_EQ(window->LBL_Product->textFormat(), Qt::PlainText) << "a setting is never read as markup";
    EXPECT_EQ(window->LBL_Other->Caption(), QStringLiteral("Verze 2"));
    EXPECT_FALSE(window->LBL_Other->isHidden());
    EXPECT_EQ(window->LBL_Text->Caption(), QStringLiteral("Popis."));
    EXPECT_EQ(window->Image1->Picture().size(), QSize(20, 30));
    EXPECT_EQ(window->Caption(), QStringLiteral("O produktu X"));

    // Switching the setting off changes the label at the next fill, hence the second
    // SetShowModal(false).
    box->SetOtherTM(false);
    box->SetShowModal(false);
    EXPECT_TRUE(window->LBL_Other->isHidden());
}

// A name made up of white space alone counts as blank and is skipped by the fill. Otherwise the
// name is written with its outer spaces intact, so trimming decides only whether to write, not
// what is written.
TEST_F(AboutBoxTest, ABlankProductNameLeavesTheLabelAsItWas)
{
    const char* blanks[] = {"", " ", " \t\r\n "};
    for (const char* blank : blanks) {
        box->SetProductName(QString::fromUtf8(blank));
        box->SetShowModal(false);
        EXPECT_EQ(window->LBL_Product->Caption(), QStringLiteral("Název produktu"));
    }
    box->SetProductName(QStringLiteral(" Ardelka "));
    box->SetShowModal(false);
    EXPECT_EQ(window->LBL_Product->Caption(), QStringLiteral(" Ardelka ")) << "written unchanged";
    // This blank follows a real name, so it shows that the label keeps its latest text and does
    // not fall back to the initial one.
    box->SetProductName(QStringLiteral("  "));
    box->SetShowModal(false);
    EXPECT_EQ(window->LBL_Product->Caption(), QStringLiteral(" Ardelka "));
}

TEST_F(AboutBoxTest, TwoInstancesActOnTheWindowOfTheLastOne)
{
    // A guarded pointer turns null when its window is destroyed, so the check further down can ask
    // whether the window still exists without touching freed memory.
    QPointer<TmyAboutBox> first = window;
    // Constructing the second component replaces the shared window. From here on the first
    // component writes to the new window too, both through its direct setters and through the
    // fill.
    TAboutBox second(owner.get());
    TmyAboutBox* shared = TAboutBox::SharedWindow();
    ASSERT_NE(shared, first.data());
    box->SetURL(QStringLiteral("https://example.com/first"));
    box->SetFormCaption(QStringLiteral("Od prvního"));
    box->SetShowModal(false);
    EXPECT_EQ(shared->URL->Caption(), QStringLiteral("https://example.com/first"));
    EXPECT_EQ(shared->Caption(), QStringLiteral("Od prvního"));
    ASSERT_FALSE(first.isNull()) << "the earlier window stays alive";
    EXPECT_NE(first->URL->Caption(), QStringLiteral("https://example.com/first"));
    EXPECT_FALSE(first->isVisible());
}

// Runs one showing for each way of closing, always on the same window. The values are gathered
// while the window is modal and compared after SetShowModal has returned.
TEST_F(AboutBoxTest, ShowsModallyAndEveryWayOutHidesTheSameWindow)
{
    struct Way {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    // Every way gets the modal window, though only the close button needs it. Escape is sent to
    // the focused widget, as a real key press would be.
    const Way ways[] = {
        {"OK", [](QWidget*) { TAboutBox::SharedWindow()->OKButton->click(); }},
        {"Esc", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close button", [](QWidget* modal) { modal->close(); }},
    };
    box->SetOther(QStringLiteral("první"));
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        bool showing = false;
        QWidget* focus = nullptr;
        QString other;
        // The callback must be set up before the showing starts, because SetShowModal(true) does
        // not return until the window is closed, and closing it is the callback's last step.
        WhenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, window);
            showing = box->ShowModal();
            focus = QApplication::focusWidget();
            other = window->LBL_Other->Caption();
            way.close(modal);
        });
        box->SetShowModal(true);
        EXPECT_TRUE(showing);
        EXPECT_EQ(focus, window->OKButton);
        EXPECT_EQ(other, box->Other()) << "refilled at every showing";
        EXPECT_FALSE(box->ShowModal());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(TAboutBox::SharedWindow(), window);
        // Changing the text between showings makes a missing refill visible: the second pass
        // expects "další", where a window left alone would still say "první".
        box->SetOther(QStringLiteral("další"));
    }
}

// The component is destroyed first and its window is then shown directly. Closing must hide the
// window and not delete it, which the guarded pointer reveals.
TEST_F(AboutBoxTest, AWindowOutlivingItsComponentStillOnlyHides)
{
    QPointer<TmyAboutBox> orphan = window;
    owner.reset();
    ASSERT_FALSE(orphan.isNull());
    WhenModal([](QWidget* modal) { modal->close(); });
    orphan->ShowModal();
    ASSERT_FALSE(orphan.isNull());
    EXPECT_FALSE(orphan->isVisible());
}

// ---- The window ----

struct Placement {
    const char* name;
    QWidget* control;
    QRect bounds; // an empty size: sized to its text
};

// Positions are compared for all listed controls, sizes only where the table gives one. Labels
// with an empty size take theirs from the text and font, so they are measured after the window has
// been shown.
TEST(AboutWindow, ControlsSitWhereTheDesignPutsThem)
{
    TmyAboutBox window;
    EXPECT_EQ(window.size(), QSize(632, 403));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);

    const Placement placements[] = {
        {"Image1", window.Image1, QRect(10, 21, 155, 257)},
        {"LBL_Product", window.LBL_Product, QRect(183, 16, 0, 0)},
        {"LBL_Copyright", window.LBL_Copyright, QRect(183, 47, 0, 0)},
        {"LBL_Other", window.LBL_Other, QRect(183, 68, 0, 0)},
        {"LBL_Warning", window.LBL_Warning, QRect(10, 316, 431, 69)},
        {"URL", window.URL, QRect(-2615, 445, 0, 0)},
        {"LBL_Text", window.LBL_Text, QRect(183, 91, 438, 70)},
        {"OKButton", window.OKButton, QRect(488, 316, 133, 30)},
        {"InfoButton", window.InfoButton, QRect(463, 354, 75, 30)},
        {"wwwButton", window.wwwButton, QRect(488, 354, 133, 30)},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.control->pos(), p.bounds.topLeft());
        if (!p.bounds.size().isEmpty()) {
            EXPECT_EQ(p.control->size(), p.bounds.size());
        }
    }
    EXPECT_EQ(window.Bevel1->geometry().left(), 3);
    EXPECT_EQ(window.Bevel1->geometry().top(), 286);
    // QRect::right() is left plus width minus one. A line starting at 3 and 618 wide ends at 621
    // by its edge, but right() gives 620.
    EXPECT_EQ(window.Bevel1->geometry().right(), 620) << "the line runs to x 621";

    // Labels sized to their text, measured once shown.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.LBL_Product->size(), window.LBL_Product->sizeHint());
    const QSize product = window.LBL_Product->size();
    // A longer caption must widen the label by itself, with no layout or resize call from outside.
    window.LBL_Product->SetCaption(QStringLiteral("Název produktu, delší"));
    EXPECT_GT(window.LBL_Product->width(), product.width());
    // The URL label only stores the address. Its top at 445 lies below the window's height of 403,
    // so it stays out of sight however long the address grows.
    EXPECT_FALSE(QRect(QPoint(0, 0), window.size()).intersects(window.URL->geometry())) << "never seen";
}

TEST(AboutWindow, CaptionsFontsAndOrder)
{
    TmyAboutBox window;
    EXPECT_EQ(window.Caption(), QStringLiteral("O aplikaci"));
    EXPECT_EQ(window.OKButton->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(window.InfoButton->Caption(), QStringLiteral("&Informace..."));
    EXPECT_FALSE(window.InfoButton->isHidden());
    EXPECT_TRUE(window.wwwButton->isHidden());
    EXPECT_TRUE(window.LBL_Text->Caption().isEmpty());
    EXPECT_TRUE(window.LBL_Warning->wordWrap());
    EXPECT_TRUE(window.LBL_Text->wordWrap());
    EXPECT_TRUE(window.Image1->Stretch());

    struct FontCase {
        const char* name;
        QWidget* control;
        const char* family;
        int pixels;
        bool bold;
    };
    const FontCase fonts[] = {
        {"window", &window, "Tahoma", 12, false},
        {"LBL_Product", window.LBL_Product, "Tahoma", 19, true},
        {"LBL_Copyright", window.LBL_Copyright, "Arial", 12, false},
        {"LBL_Other", window.LBL_Other, "Arial", 12, false},
        {"LBL_Warning", window.LBL_Warning, "Tahoma", 11, false},
        {"URL", window.URL, "Tahoma", 12, false},
        {"LBL_Text", window.LBL_Text, "Tahoma", 12, false},
        {"OKButton", window.OKButton, "Tahoma", 11, false},
        {"InfoButton", window.InfoButton, "Tahoma", 11, false},
        {"wwwButton", window.wwwButton, "Tahoma", 11, false},
    };
    for (const FontCase& f : fonts) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.control->font().family(), QString::fromLatin1(f.family));
        EXPECT_EQ(f.control->font().pixelSize(), f.pixels);
        EXPECT_EQ(f.control->font().bold(), f.bold);
    }

    // Tab order OK, information, web; later controls lie above earlier ones.
    EXPECT_EQ(window.OKButton->nextInFocusChain(), window.InfoButton);
    EXPECT_EQ(window.InfoButton->nextInFocusChain(), window.wwwButton);
    // childAt passes over hidden children, so the web button has to be switched on before the
    // overlap can be probed.
    window.wwwButton->setVisible(true);
    // The information button covers x 463 to 537 and the web button starts at 488, both from y
    // 354. At x 500 they overlap and the upper one is returned; at x 470 only the information
    // button is there.
    EXPECT_EQ(window.childAt(500, 360), window.wwwButton) << "the web button covers the overlap";
    EXPECT_EQ(window.childAt(470, 360), window.InfoButton);
    EXPECT_EQ(window.InfoButton->geometry(), QRect(463, 354, 75, 30)) << "neither is moved";
}

// The ampersand in a button caption marks its access key and must not be read out, so "&Pomoc na
// www" becomes "Pomoc na www". Label texts are passed on as they are.
TEST(AboutWindow, ScreenReadersGetTheTextsAndTheLogo)
{
    TmyAboutBox window;
    window.LBL_Copyright->SetCaption(QStringLiteral("Copyright © 2011-2026 Kavrin. ."));
    window.wwwButton->SetCaption(QStringLiteral("&Pomoc na www"));
    EXPECT_EQ(AccessibleName(window.LBL_Product), QStringLiteral("Název produktu"));
    EXPECT_EQ(AccessibleName(window.LBL_Copyright), QStringLiteral("Copyright © 2011-2026 Kavrin. ."));
    EXPECT_EQ(AccessibleName(window.OKButton), QStringLiteral("OK"));
    EXPECT_EQ(AccessibleName(window.InfoButton), QStringLiteral("Informace..."));
    EXPECT_EQ(AccessibleName(window.wwwButton), QStringLiteral("Pomoc na www"));
    EXPECT_FALSE(window.Image1->accessibleDescription().isEmpty());
}

TEST(AboutWindow, ALogoIsSqueezedToItsBox)
{
    // A picture of the logo's size with a band at the bottom that must reach the box's bottom.
    QImage logo(155, 285, QImage::Format_RGB32);
    logo.fill(Qt::white);
    // Squeezing 285 rows into 257 moves the band's top from row 275 to about 248, so row 255 is
    // blue and row 240 still white. A picture cut off at the box instead of scaled would show
    // white at row 255.
    QPainter(&logo).fillRect(0, 275, 155, 10, Qt::blue);
    TmyAboutBox window;
    window.Image1->SetPicture(logo);
    const QImage shown = window.Image1->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(155, 257));
    EXPECT_EQ(shown.pixelColor(77, 255), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(77, 240), QColor(Qt::white));
    EXPECT_EQ(window.Image1->Picture().size(), QSize(155, 285)) << "the picture itself is kept";
}

TEST(AboutWindow, IsCentredOnTheScreen)
{
    TmyAboutBox window;
    // The position is measured while the window is modal, as that is when it has been placed. The
    // frame is compared with the full screen, and a small offset is tolerated in both directions.
    WhenModal([&](QWidget* modal) {
        const QRect screen = modal->screen()->geometry();
        const QPoint offset = modal->frameGeometry().center() - screen.center();
        EXPECT_LE(std::abs(offset.x()), 8);
        EXPECT_LE(std::abs(offset.y()), 16);
        window.OKButton->click();
    });
    EXPECT_EQ(window.ShowModal(), TModalResult::Ok);
}

TEST(AboutWindow, TheWebButtonOpensOnlyTheHeldWebAddress)
{
    TmyAboutBox window;
    BrowserDouble browser;
    window.URL->SetCaption(QStringLiteral("https://ardelka.example.com/o-programu"));
    window.wwwButton->setVisible(true);
    window.wwwButton->click();
    // Stops the test when nothing was opened, since front() must not be called on an empty list.
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.front(), QUrl(QStringLiteral("https://ardelka.example.com/o-programu")));

    // The handler is called directly for a local file, an empty text and a bare word. None of them
    // may add to the one address opened above.
    for (const char* notWeb : {"file:///etc/passwd", "", "nic"}) {
        window.URL->SetCaption(QString::fromUtf8(notWeb));
        window.wwwButtonClick();
    }
    EXPECT_EQ(browser.opened.size(), 1) << "nothing but a web address is opened";
}

// Only the drive is taken from the folder, so a trailing backslash or a missing folder name makes
// no difference. Text without a drive letter and colon, such as "X", gives an empty path.
TEST(AboutWindow, TheInformationToolLiesOnTheDriveOfTheWindowsFolder)
{
    struct Case {
        const char* windowsFolder;
        const char* tool;
    };
    const Case cases[] = {
        {"D:\\WINDOWS", "D:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\MSINFO32.EXE"},
        {"C:\\Windows\\", "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\MSINFO32.EXE"},
        {"E:", "E:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\MSINFO32.EXE"},
        {"", ""},
        {"X", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsFolder);
        EXPECT_EQ(MsInfoPath(QString::fromUtf8(c.windowsFolder)), QString::fromUtf8(c.tool));
    }
}

// ---- The main window's About ----

TEST_F(FormTest, TheAboutWindowIsFilledOnceWhileTheWindowIsCreated)
{
    // The fixture has created the main window, whose own component made this shared window and
    // filled it without showing it.
    TmyAboutBox* about = TAboutBox::SharedWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->Caption(), QStringLiteral("O aplikaci Ardelka"));
    EXPECT_EQ(about->LBL_Product->Caption(), QStringLiteral("Ardelka"));
    EXPECT_EQ(about->LBL_Copyright->Caption(), QStringLiteral("Copyright © 2011-2026 Kavrin. ."));
    // The version line is still empty at this point; the About command sets it when it runs.
    EXPECT_TRUE(about->LBL_Other->Caption().isEmpty());
    EXPECT_FALSE(about->LBL_Text->Caption().isEmpty());
    EXPECT_EQ(about->Image1->Picture().size(), QSize(155, 285));
    EXPECT_TRUE(about->InfoButton->isHidden());
    EXPECT_EQ(about->wwwButton->Caption(), QStringLiteral("Web aplikace"));
    EXPECT_TRUE(QUrl(about->URL->Caption()).host().endsWith(QStringLiteral(".example.com")));
    EXPECT_FALSE(form->AboutBox1->ShowModal());
}

// The installer for Windows shows the program's licence as this window words it
// (windows/Licence.txt: UTF-8 with a byte-order mark, lines ended by CR LF).
TEST_F(FormTest, TheInstallersLicenceIsTheWarningTheAboutWindowShows)
{
    QFile file(QStringLiteral(ARDELKA_LICENCE_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << ARDELKA_LICENCE_FILE;
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Drops the three bytes of the mark in front and the final CR LF, both confirmed above. Line
    // ends inside the text stay CR LF, as the caption holds them, so the comparison is exact.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3).chopped(2)), TAboutBox::SharedWindow()->LBL_Warning->Caption());
}

TEST_F(FormTest, AboutShowsTheVersionLineAndRefillsTheSameWindowEachTime)
{
    TmyAboutBox* about = TAboutBox::SharedWindow();
    const QRect logo(10, 21, 155, 257);
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        // Set near the end of the callback, so a callback that did not run, or gave up at its
        // first assertion, is noticed after the command returns.
        bool checked = false;
        WhenModal([&](QWidget* modal) {
            ASSERT_EQ(modal, about);
            EXPECT_EQ(about->windowModality(), Qt::ApplicationModal) << "the main window takes no input";
            EXPECT_EQ(about->LBL_Other->Caption(), QStringLiteral("Verze: 1.0.0. (Build: 3)"));
            // Here isVisible can be used, because the window really is on screen during the
            // callback.
            EXPECT_TRUE(about->LBL_Other->isVisible());
            EXPECT_FALSE(about->InfoButton->isVisible());
            EXPECT_TRUE(about->wwwButton->isVisible());
            EXPECT_EQ(about->wwwButton->text(), QStringLiteral("Web aplikace"));
            EXPECT_TRUE(about->OKButton->isVisible());
            EXPECT_EQ(about->size(), QSize(632, 403));
            EXPECT_EQ(about->Image1->geometry(), logo);
            EXPECT_EQ(about->windowTitle(), QStringLiteral("O aplikaci Ardelka"));
            EXPECT_TRUE(form->AboutBox1->ShowModal());
            EXPECT_EQ(about->windowHandle()->transientParent(), form->windowHandle()) << "above the main window";
            checked = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        form->About1->Click();
        EXPECT_TRUE(checked);
        EXPECT_FALSE(about->isVisible());
        EXPECT_FALSE(form->AboutBox1->ShowModal());
        EXPECT_EQ(form->AboutBox1->Other(), QStringLiteral("Verze: 1.0.0. (Build: 3)")) << "kept after closing";
        // Spoils the stored line so that the second pass succeeds only if the command writes the
        // version again before it shows the window.
        form->AboutBox1->SetOther(QStringLiteral("přepsáno"));
    }
}

TEST_F(FormTest, TheAboutEntryOfTheHelpMenuRunsTheCommand)
{
    QMenu* help = OpenMenu(form->Help1);
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        // Only the comparison is recorded; closing the window then ends the modal loop and lets
        // trigger() below return.
        shown = modal == TAboutBox::SharedWindow();
        modal->close();
    });
    QtEntry(help, "O programu")->trigger();
    EXPECT_TRUE(shown);
}

} // namespace

#include "about_test.moc"
