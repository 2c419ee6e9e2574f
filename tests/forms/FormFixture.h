#pragma once
// A main window shown offscreen with scripted dialogs, driven by real key and mouse events.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "Application.h"
#include "QtPrinters.h"
#include "QtText.h"
#include "ScriptedDialogs.h"
#include "uMain.h"

// Whether a progress window is up.
inline bool ProgressShown()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("TProgressDisplay") && window->isVisible())
            return true;
    }
    return false;
}

class FormTest : public testing::Test {
protected:
    void SetUp() override { Create({}); }

    void TearDown() override
    {
        if (form) {
            form->Memo1->SetModified(false); // leave without the close question
            form.reset();
        }
    }

    void Create(std::vector<QString> params, bool show = true,
                std::unique_ptr<ardelka::TextFileLoad> loadAhead = nullptr)
    {
        dialogs = &TScriptedDialogs::Install();
        form = std::make_unique<TfrmMain>(std::move(params), std::move(loadAhead));
        if (show) {
            form->ShowForm();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            form->Memo1->setFocus();
        }
    }

    TMemo* memo() const { return form->Memo1; }
    QString status() const { return form->StatusBar1->SimpleText(); }
    QString caption() const { return form->Caption(); }
    std::u16string text() const { return memo()->Text(); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : memo(), key, modifiers);
    }
    // Types text key by key; characters without a key of their own come as text events.
    void Type(const QString& keys)
    {
        for (QChar c : keys) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(memo(), c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(memo(), &press);
                QApplication::sendEvent(memo(), &release);
            }
        }
    }

    // Drops a menu down as the user would, so its states and accelerators are refreshed.
    QMenu* OpenMenu(TMenuItem* top)
    {
        QMenu* menu = form->MainMenu1->QtMenu(top);
        emit menu->aboutToShow();
        return menu;
    }

    // The entries a menu shows, in order: separators as "-", hidden ones left out.
    static QStringList Shown(QMenu* menu)
    {
        QStringList shown;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible())
                continue;
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return shown;
    }

    static QAction* QtEntry(QMenu* menu, const QString& textStart)
    {
        for (QAction* action : menu->actions()) {
            if (action->text().remove(u'&').startsWith(textStart))
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<TfrmMain> form;
    TScriptedDialogs* dialogs = nullptr;
};
