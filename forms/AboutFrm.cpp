/*
 * Builds the About window at fixed pixel positions and handles its buttons. The constructor
 * creates the labels, picture, line and buttons as children of the window, so Qt destroys them
 * with it, and leaves several captions empty for its user to fill. OK ends the modal showing with
 * a result, while the other two buttons start something outside the program: the system
 * information tool, found through MsInfoPath, or the browser, with the address read from the
 * hidden URL label.
 */
#include "AboutFrm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "System.h"

namespace {

// The window's design, in pixels at 96 DPI.
constexpr int kClientWidth = 632;
constexpr int kClientHeight = 403;

// Character heights in pixels.
QFont DesignFont(const QString& family, int pixelHeight, bool bold = false)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // Sized in pixels rather than points, to match the pixel coordinates the controls are placed
    // by.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

const QString kTahoma = QStringLiteral("Tahoma");
const QString kArial = QStringLiteral("Arial");

TLabel* MakeLabel(QWidget* parent, int left, int top, const QFont& font)
{
    auto* label = new TLabel(parent);
    label->move(left, top);
    label->setFont(font);
    return label;
}

TButton* MakeButton(QWidget* parent, const QRect& bounds, const QString& caption)
{
    auto* button = new TButton(parent);
    button->setGeometry(bounds);
    button->setFont(DesignFont(kTahoma, 11));
    button->SetCaption(caption);
    return button;
}

// Lightness runs from 0 to 255, so the limit lies at the middle: a grey of 240 is light, one of 50
// is dark.
bool IsDark(const QColor& color) { return color.lightness() < 128; }

} // namespace

// Builds the tool's path on the drive of the given folder, without checking that the file exists.
// "C:\Windows" gives "C:\" and then the fixed rest; the folder's own name is dropped.
QString MsInfoPath(const QString& windowsDirectory)
{
    QString folder = windowsDirectory;
    // The backslash makes a bare "C:" long enough to keep its root "C:\". An empty folder becomes
    // a single backslash and is turned away by the length test below.
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    if (folder.size() < 3)
        return {}; // no drive to start from
    return folder.left(3) + QStringLiteral("Program Files\\Common Files\\Microsoft Shared\\MSInfo\\MSINFO32.EXE");
}

TmyAboutBox::TmyAboutBox(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("myAboutBox"));
    SetCaption(QStringLiteral("O aplikaci"));
    SetClientSize(kClientWidth, kClientHeight);
    setFont(DesignFont(kTahoma, 12));

    // The button-face background with black text; a dark theme keeps its own
    // light text, which black would make unreadable there.
    QPalette colours = palette();
    // Works on a copy of the palette, so nothing changes until setPalette hands it back.
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    if (!IsDark(colours.color(QPalette::Button))) {
        colours.setColor(QPalette::WindowText, Qt::black);
        colours.setColor(QPalette::ButtonText, Qt::black);
    }
    setPalette(colours);
    // Without this a child widget would not paint its own background from the Window colour set
    // above.
    setAutoFillBackground(true);

    Image1 = new TImage(this);
    Image1->setGeometry(10, 21, 155, 257);
    Image1->SetStretch(true);
    Image1->setAccessibleName(QStringLiteral("Logo"));
    Image1->setAccessibleDescription(QStringLiteral("Logo produktu"));

    LBL_Product = MakeLabel(this, 183, 16, DesignFont(kTahoma, 19, true));
    LBL_Product->SetCaption(QStringLiteral("Název produktu"));
    LBL_Copyright = MakeLabel(this, 183, 47, DesignFont(kArial, 12));
    LBL_Copyright->SetCaption(QString());
    LBL_Other = MakeLabel(this, 183, 68, DesignFont(kArial, 12));
    LBL_Other->SetCaption(QString());

    Bevel1 = new TBevel(this);
    // The line ends at 3 + 618 = 621, the same right edge as the OK button (488 + 133) and
    // LBL_Text (183 + 438). Moving one of them breaks the alignment.
    Bevel1->SetTopLine(3, 286, 618);

    LBL_Warning = MakeLabel(this, 10, 316, DesignFont(kTahoma, 11));
    // The label gets a fixed box and wraps inside it, because the text can be replaced by one of
    // another length; its right edge at 441 stays clear of the buttons, which start at 463.
    LBL_Warning->SetAutoSize(false);
    LBL_Warning->resize(431, 69);
    LBL_Warning->SetWordWrap(true);
    LBL_Warning->SetCaption(QStringLiteral(
        "Tento program je chráněn autorským zákonem a mezinárodními úmluvami.\r\n"
        "Neoprávněné rozmnožování nebo šíření tohoto programu či jakékoliv jeho části se trestá podle zákona."));

    // Far outside the client area: it only holds the address for the web button.
    URL = MakeLabel(this, -2615, 445, font());
    URL->SetCaption(QStringLiteral("https://www.example.com/"));

    LBL_Text = MakeLabel(this, 183, 91, DesignFont(kTahoma, 12));
    LBL_Text->SetAutoSize(false);
    LBL_Text->resize(438, 70);
    LBL_Text->SetWordWrap(true);
    LBL_Text->SetCaption(QString());

    OKButton = MakeButton(this, QRect(488, 316, 133, 30), QStringLiteral("OK"));
    // The handlers capture this, which is sound because the buttons are children of the window and
    // do not outlive it.
    OKButton->OnClick = [this] { SetModalResult(TModalResult::Ok); };
    InfoButton = MakeButton(this, QRect(463, 354, 75, 30), QStringLiteral("&Informace..."));
    InfoButton->OnClick = [this] { InfoButtonClick(); };
    wwwButton = MakeButton(this, QRect(488, 354, 133, 30), QStringLiteral("&www"));
    wwwButton->OnClick = [this] { wwwButtonClick(); };
    // Hidden until TAboutBox::SetWWWBtn shows it.
    wwwButton->setVisible(false);

    // Each call places its second widget right after its first, so the pairs must be given in
    // chain order: OK, information, web.
    setTabOrder(OKButton, InfoButton);
    setTabOrder(InfoButton, wwwButton);
    ActiveControl = OKButton;
    CancelButton = OKButton;
}

TmyAboutBox::~TmyAboutBox() = default;

void TmyAboutBox::InfoButtonClick()
{
    // Only Windows has the tool, and a Windows folder to find it by.
    const QString tool = MsInfoPath(sys::WindowsFolder());
    // Empty when the Windows folder is too short to name a drive, so the click does nothing.
    if (tool.isEmpty())
        return;
    // A missing tool is not reported.
    sys::ShellOpen(QApplication::activeWindow(), tool);
}

void TmyAboutBox::wwwButtonClick()
{
    // Only a web address is opened; whether the browser starts is not reported.
    const QUrl address(URL->Caption(), QUrl::StrictMode);
    if (address.isValid() && (address.scheme() == u"https" || address.scheme() == u"http"))
        QDesktopServices::openUrl(address);
}
