#pragma once
// The about-box component: the content of an About window held as settings.
// Some settings reach the window the moment they are assigned; the rest when
// ShowModal is assigned, which fills the window and shows it modally (True) or
// closes it (False).
//
// All instances share one About window: each constructor makes a new one and
// puts it in the place of the earlier one, which stays alive, hidden and owned
// by the application, until the program ends.
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>

#include "DialogForm.h"

class TmyAboutBox;

class TAboutBox : public QObject {
    Q_OBJECT
public:
    explicit TAboutBox(QObject* AOwner);
    ~TAboutBox() override;

    // The window every instance acts on: that of the instance created last.
    static TmyAboutBox* SharedWindow();

    const QImage& LogoPicture() const { return fBmpLogo; }
    void SetLogoPicture(const QImage& picture) { fBmpLogo = picture; }
    QString ProductName() const { return fProductName; }
    void SetProductName(const QString& value) { fProductName = value; }
    QString YourCompanyName() const { return fYourCompanyName; }
    void SetYourCompanyName(const QString& value) { fYourCompanyName = value; }
    QString Other() const { return fOther; }
    void SetOther(const QString& value) { fOther = value; }
    bool OtherTM() const { return fOtherTM; }
    void SetOtherTM(bool value) { fOtherTM = value; }
    void SetOtherText(const QString& value) { fOtherText = value; }
    QString FormCaption() const { return fFormCaption; }
    void SetFormCaption(const QString& value) { fFormCaption = value; }
    std::uint16_t RegistredFrom() const { return fRegistredFrom; }
    void SetRegistredFrom(std::uint16_t value) { fRegistredFrom = value; }
    std::uint16_t RegistredUpto() const { return fRegistredUpto; }
    void SetRegistredUpto(std::uint16_t value) { fRegistredUpto = value; }
    QString AllRights() const { return fAllRights; }
    void SetAllRights(const QString& value) { fAllRights = value; }

    // These are written into the window at once.
    QString Warning() const { return fWarning; }
    void SetWarning(const QString& value);
    bool ShowInfBtn() const { return fShowInfBtn; }
    void SetInfBtn(bool value);
    bool ShowWWWBtn() const { return fShowWWWBtn; }
    void SetWWWBtn(bool value);
    QString InfBtnCaption() const { return fInfBtnCaption; }
    void SetInfBtnCaption(const QString& value);
    QString WWWBtnCaption() const { return fWWWBtnCaption; }
    void SetWWWBtnCaption(const QString& value);
    QString URL() const { return fURL; }
    void SetURL(const QString& value);

    // True only while an assignment of True is showing the window.
    bool ShowModal() const { return fisShowing; }
    // Fills the window from the settings, then shows it modally and returns
    // when it has closed (True), or asks it to close (False).
    void SetShowModal(bool Value);

    // The shared window's close event: it is hidden, never destroyed.
    void myCloseEvent(TCloseAction& Action);

private:
    QImage fBmpLogo;
    QString fProductName;
    QString fYourCompanyName;
    QString fOther;
    bool fOtherTM = true;
    QString fOtherText;
    QString fFormCaption;
    std::uint16_t fRegistredFrom = 0;
    std::uint16_t fRegistredUpto = 0;
    QString fAllRights;
    QString fWarning;
    bool fShowInfBtn = true;
    bool fShowWWWBtn = false;
    QString fInfBtnCaption;
    QString fWWWBtnCaption;
    QString fURL;
    bool fisShowing = false;
};
