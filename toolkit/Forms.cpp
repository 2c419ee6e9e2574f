#include "Forms.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QSessionManager>

#include "Actions.h"
#include "CommandGate.h"
#include "DroppedFiles.h"
#include "Menus.h"
#include "RunHandler.h"

namespace {

void WatchTree(QWidget* widget, QObject* filter)
{
    widget->installEventFilter(filter);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

} // namespace

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent), label_(new QLabel(this))
{
    label_->setTextFormat(Qt::PlainText);
    addWidget(label_, 1);
    setSizeGripEnabled(true);
}

QString TStatusBar::SimpleText() const { return label_->text(); }

void TStatusBar::SetSimpleText(const QString& text)
{
    if (label_->text() != text)
        label_->setText(text);
}

// ---------------------------------------------------------------- TForm

TForm::TForm(QWidget* parent) : QMainWindow(parent)
{
    setAcceptDrops(true);
    // Controls made while the base window was built are watched too; later ones as they come.
    WatchTree(this, this);
#if QT_CONFIG(sessionmanager)
    // The session's shutdown or log-off question passes the same close query.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!isVisible() || !manager.allowsInteraction())
            return;
        const bool canClose = CloseQuery();
        manager.release();
        if (!canClose)
            manager.cancel();
    });
#endif
}

TForm::~TForm() = default;

void TForm::SetCaption(const QString& caption)
{
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void TForm::SetCommandSources(TMainMenu* menu, TActionList* actions)
{
    menu_ = menu;
    actions_ = actions;
}

namespace {

// Delivers the resize events that a hidden window's controls keep for their first
// showing, parents before their children, so that each control takes its size now.
void SendPendingResizes(QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resize(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resize);
    }
    for (QObject* child : widget->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isWindow())
            SendPendingResizes(control);
    }
}

} // namespace

void TForm::LayOutForShowing(Qt::WindowState state)
{
    ensurePolished();
    if (const QScreen* screen = this->screen()) {
        if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen)
            resize(state == Qt::WindowMaximized ? screen->availableSize() : screen->size());
        else // the size it was given, as far as the screen it opens on has room
            resize(size().boundedTo(screen->availableSize()));
    }
    if (layout())
        layout()->activate();
    SendPendingResizes(this);
}

void TForm::ShowForm(Qt::WindowState state)
{
    // The show event sees the controls at the size the window opens with.
    LayOutForShowing(state);
    // An error's box comes before the window is on screen; the window shows all the same.
    RunHandler(OnShow);
    switch (state) {
    case Qt::WindowMaximized: showMaximized(); break;
    case Qt::WindowMinimized: showMinimized(); break;
    case Qt::WindowFullScreen: showFullScreen(); break;
    default: show(); break;
    }
}

bool TForm::RouteShortCut(TShortCut shortCut)
{
    if (shortCut == ShortCuts::None)
        return false;
    if (TCommandGate::Busy()) {
        // A command's key waits for the work's end; any other goes on as it came.
        if (!(menu_ && menu_->FindShortCut(shortCut)) && !(actions_ && actions_->FindShortCut(shortCut)))
            return false;
        TCommandGate::RunOrWait(this, [this, shortCut] { RouteShortCut(shortCut); });
        return true;
    }
    bool used = true; // a command that failed has still used its key
    RunHandler([&] { used = (menu_ && menu_->IsShortCut(shortCut)) || (actions_ && actions_->IsShortCut(shortCut)); });
    return used;
}

void TForm::childEvent(QChildEvent* event)
{
    if (event->added() && event->child()->isWidgetType())
        WatchTree(static_cast<QWidget*>(event->child()), this);
    QMainWindow::childEvent(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // Controls built inside controls are watched as well.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (watched != this && child->isWidgetType())
            WatchTree(static_cast<QWidget*>(child), this);
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // A key press travels from the focused control up to the window; the
        // commands are offered it once, where it starts. Other windows (dialogs,
        // open menus) keep their keys.
        if (!watched->isWidgetType())
            break;
        QWidget* target = focusWidget() ? focusWidget() : this;
        if (watched != target || static_cast<QWidget*>(watched)->window() != this)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        const TShortCut shortCut = ShortCuts::FromKeyEvent(*key);
        if (shortCut == ShortCuts::None)
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the keys of our commands before Qt's shortcuts or the control's
            // own override do; the key press that follows is routed below.
            if ((menu_ && menu_->FindShortCut(shortCut)) || (actions_ && actions_->FindShortCut(shortCut))) {
                event->accept();
                return true;
            }
            break;
        }
        if (RouteShortCut(shortCut)) {
            event->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    bool answered = false;
    RunHandler([&] {
        if (OnCloseQuery)
            OnCloseQuery(canClose);
        answered = true;
    });
    return answered && canClose; // an error in the query leaves the window open
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (CloseQuery())
        event->accept();
    else
        event->ignore();
}

void TForm::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (OnDropFiles && !DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (!OnDropFiles || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The program that dragged waits for the drop to end: what the files start (a load,
    // an error box) comes after, and after any work that runs by then.
    QMetaObject::invokeMethod(
        this,
        [this, files] { TCommandGate::RunOrWait(this, [this, files] { RunHandler(OnDropFiles, files); }); },
        Qt::QueuedConnection);
}
