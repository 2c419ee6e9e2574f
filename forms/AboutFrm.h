#pragma once
// The About window: logo, product name, copyright line, one free line, a
// description, the warning, OK and two optional buttons. The about-box
// component writes its texts, shows it and hides it.
#include <QString>

#include "DialogForm.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

// The System Information tool on the drive of the given Windows folder, whatever
// the real place of the program files: "D:\WINDOWS" gives
// "D:\Program Files\Common Files\Microsoft Shared\MSInfo\MSINFO32.EXE". Empty
// when the folder does not even name a drive.
QString MsInfoPath(const QString& windowsDirectory);

class TmyAboutBox : public TDialogForm {
    Q_OBJECT
public:
    explicit TmyAboutBox(QWidget* parent = nullptr);
    ~TmyAboutBox() override;

    // Controls, in their order on the window (later ones lie above earlier ones).
    TImage* Image1 = nullptr;
    TLabel* LBL_Product = nullptr;
    TLabel* LBL_Copyright = nullptr;
    TLabel* LBL_Other = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* LBL_Warning = nullptr;
    TLabel* URL = nullptr;
    TLabel* LBL_Text = nullptr;
    TButton* OKButton = nullptr;
    TButton* InfoButton = nullptr;
    TButton* wwwButton = nullptr;

    // Starts the System Information tool (Windows only; elsewhere nothing).
    void InfoButtonClick();
    // Opens the URL label's address in the default browser.
    void wwwButtonClick();
};
