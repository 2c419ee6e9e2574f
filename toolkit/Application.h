#pragma once
// The application object: title, the dialogs, and the error box for every
// exception that reaches the event loop, after which the loop goes on.
#include <QApplication>
#include <QPointer>
#include <exception>
#include <memory>
#include <vector>

#include "Dialogs.h"

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The executable's name without folder, cut at its first dot, the letters after the first in lower case.
    QString Title() const { return title_; }

    TDialogs& Dialogs() { return *dialogs_; }
    // Tests replace the dialogs with a scripted double; null brings back the real ones.
    void SetDialogs(std::unique_ptr<TDialogs> dialogs);

    // The error box: the innermost message with a full stop rule, the title as caption, error icon, OK.
    void ShowException(const std::exception& error);
    void ShowException(std::exception_ptr error);

    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own translations for the system locale, so standard buttons and dialogs speak its language.
    void LoadTranslations();

    static TApplication* Instance();

    // Takes a window made without an owner window; the application frees it when it ends.
    void OwnWindow(QWidget* window);

private:
    QString title_;
    std::unique_ptr<TDialogs> dialogs_;
    std::vector<QPointer<QWidget>> ownedWindows_;
};
