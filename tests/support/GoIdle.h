#pragma once
// Lets the event loop run until it has nothing left to do and is about to wait, as the
// application does between the user's actions: what is done when idle has been done
// once, however long the events before took (a busy machine, Wine).
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

// False when the loop never went idle within the minute.
inline bool GoIdle()
{
    QEventLoop loop;
    bool idle = false;
    // After the handlers connected before this one (the actions' idle updates among them).
    const QMetaObject::Connection waiting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            idle = true;
            loop.quit();
        });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(waiting);
    return idle;
}
