#pragma once
// The top-level window: caption, menu, status bar, the command routing of key
// presses (menu first, then the action list, then the focused control), and the
// create, show and close-query events.
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <functional>

#include "ShortCuts.h"

class TMainMenu;
class TActionList;

// A status bar that shows one text; writing the same text again changes nothing.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    QString SimpleText() const;
    void SetSimpleText(const QString& text);

private:
    QLabel* label_;
};

class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    // Writes the caption only when it differs.
    void SetCaption(const QString& caption);

    // Key presses in the window are offered to these first (rule: menu, then actions).
    void SetCommandSources(TMainMenu* menu, TActionList* actions);

    // Runs OnShow (an error there is shown in the error box first), then shows the
    // window in the given state.
    void ShowForm(Qt::WindowState state = Qt::WindowNoState);

    std::function<void()> OnShow;
    // Sets canClose to false to keep the window open.
    std::function<void(bool& canClose)> OnCloseQuery;
    // Files dropped anywhere on the window (its controls leave files to it), in the order
    // the drag carries them; run once the drop is over. While unset, files are refused.
    std::function<void(const QStringList& files)> OnDropFiles;

    // Offers a key press to the commands; true when a command used it.
    bool RouteShortCut(TShortCut shortCut);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Sizes the hidden window's controls as the window will show them.
    void LayOutForShowing(Qt::WindowState state);
    // Asks OnCloseQuery; an error there is shown and keeps the window open.
    bool CloseQuery();

    TMainMenu* menu_ = nullptr;
    TActionList* actions_ = nullptr;
};
