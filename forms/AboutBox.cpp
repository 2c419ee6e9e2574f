/*
 * Keeps the content of an About window as fields and copies it into the one window that
 * gAboutWindow points to. The warning, the address and the two optional buttons go there from
 * their setters; the other texts, the logo and the title wait in the fields until SetShowModal
 * writes them. Closing comes back through the window's OnClose, which calls myCloseEvent as long
 * as the instance lives. The setters still store their value when the window is gone, since the
 * QPointer then reads as null.
 */
#include "AboutBox.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <algorithm>

#include "AboutFrm.h"
#include "Application.h"
#include "QtText.h"
#include "Texts.h"

namespace {

// The one window all instances act on.
QPointer<TmyAboutBox> gAboutWindow;

// The application's icon in its largest size.
QImage ApplicationIconPicture()
{
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // max_element on an empty list returns end(), which must not be dereferenced below.
    if (sizes.isEmpty())
        return {};
    // Sizes compare by area: 48 x 48 (2304) wins over 32 x 32 (1024).
    const QSize largest = *std::max_element(
        sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() * a.height() < b.width() * b.height(); });
    return icon.pixmap(largest).toImage();
}

// True for an empty text too, and for one made only of spaces and control characters (codes up to
// 32).
bool IsBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

} // namespace

TAboutBox::TAboutBox(QObject* AOwner)
{
    auto* window = new TmyAboutBox;
    if (TApplication* app = TApplication::Instance())
        app->OwnWindow(window);
    gAboutWindow = window;
    // Once this instance is gone, its window still closes by hiding.
    QPointer<TAboutBox> self(this);
    window->OnClose = [self](TCloseAction& Action) {
        if (self)
            self->myCloseEvent(Action);
        else
            Action = TCloseAction::caHide;
    };

    setParent(AOwner);
    // The defaults go straight into the fields, not through the setters, so the new window keeps
    // the captions of its own constructor until a setter or SetShowModal writes to it.
    fBmpLogo = QImage();
    fProductName = QStringLiteral("Název produktu");
    fYourCompanyName = QStringLiteral("Vaše firma");
    fOther = QString();
    fOtherTM = true;
    fOtherText = QString();
    fFormCaption = QStringLiteral("O produktu...");
    fRegistredFrom = 2009;
    fRegistredUpto = 2009;
    fAllRights = QString();
    fWarning = QStringLiteral(
        "Tento program je chráněn autorským zákonem a mezinárodními úmluvami. "
        "Neoprávněné rozmnožování nebo šíření tohoto programu či jakékoli jeho části se trestá podle zákona.");
    fShowInfBtn = true;
    fShowWWWBtn = false;
    fInfBtnCaption = QStringLiteral("&Informace...");
    fWWWBtnCaption = QStringLiteral("&Pomoc na www");
    fURL = QStringLiteral("https://www.example.org/");
    fisShowing = false;
    if (fBmpLogo.isNull())
        fBmpLogo = ApplicationIconPicture();
}

TAboutBox::~TAboutBox() = default;

TmyAboutBox* TAboutBox::SharedWindow() { return gAboutWindow; }

void TAboutBox::SetWarning(const QString& value)
{
    fWarning = value;
    if (gAboutWindow)
        gAboutWindow->LBL_Warning->SetCaption(value);
}

void TAboutBox::SetInfBtn(bool value)
{
    fShowInfBtn = value;
    if (gAboutWindow)
        gAboutWindow->InfoButton->setVisible(value);
}

void TAboutBox::SetWWWBtn(bool value)
{
    fShowWWWBtn = value;
    if (gAboutWindow)
        gAboutWindow->wwwButton->setVisible(value);
}

void TAboutBox::SetInfBtnCaption(const QString& value)
{
    fInfBtnCaption = value;
    if (gAboutWindow)
        gAboutWindow->InfoButton->SetCaption(value);
}

void TAboutBox::SetWWWBtnCaption(const QString& value)
{
    fWWWBtnCaption = value;
    if (gAboutWindow)
        gAboutWindow->wwwButton->SetCaption(value);
}

void TAboutBox::SetURL(const QString& value)
{
    fURL = value;
    if (gAboutWindow)
        gAboutWindow->URL->SetCaption(value);
}

void TAboutBox::SetShowModal(bool Value)
{
    TmyAboutBox* window = gAboutWindow;
    if (!window)
        return;
    window->LBL_Other->SetCaption(fOther);
    window->LBL_Other->setVisible(fOtherTM);
    window->LBL_Copyright->SetCaption(
        ToQString(ardelka::CopyrightLine(fRegistredFrom, fRegistredUpto, ToU16(fYourCompanyName), ToU16(fAllRights))));
    // A blank name leaves the caption the window already has.
    if (!IsBlank(fProductName))
        window->LBL_Product->SetCaption(fProductName);
    window->LBL_Text->SetCaption(fOtherText);
    window->Image1->SetPicture(fBmpLogo);
    window->SetCaption(fFormCaption);

    // Set before ShowModal, which returns only after the window has closed; by then myCloseEvent
    // has cleared the flag, and setting it afterwards would leave it true for a closed window.
    fisShowing = Value;
    if (Value)
        window->ShowModal();
    else
        window->Close();
}

void TAboutBox::myCloseEvent(TCloseAction& Action)
{
    fisShowing = false;
    Action = TCloseAction::caHide;
}
