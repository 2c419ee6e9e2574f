#pragma once
// Drives a modal window from inside its own loop, so that tests that show one do not block.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

// Runs act on the modal window once its loop is up and it has the keyboard. A
// window that act leaves open is a failure, and is hidden so the test cannot hang.
inline void WhenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal window is up";
        // Offscreen, an activation still pending for the main window can come after
        // the dialog's own; the keys of the test must reach the dialog.
        if (QGuiApplication::focusWindow() != modal->windowHandle())
            modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([modal] { return QGuiApplication::focusWindow() == modal->windowHandle(); }));
        act(modal);
        if (modal->isVisible()) {
            ADD_FAILURE() << "the modal window is still open";
            modal->hide();
        }
    });
}
