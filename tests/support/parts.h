#pragma once

// The windows' own controls as a test reaches them: by object name, as assistive technology
// and the window system see the same objects, never through members of the window.
#include "app/mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QTest>
#include <vector>

namespace rpx::test {

// The child of owner named name, of type T; the test fails at once when there is none.
template <class T = QWidget> T* Part(const QObject& owner, const QString& name)
{
    T* found = owner.findChild<T*>(name);
    if (!found)
        qFatal("%s has no %s named \"%s\"", owner.metaObject()->className(),
               T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// An array of a window's controls, each by the array's name and its index ("portOptions0").
template <class T> std::vector<T*> Parts(const QObject& owner, const QString& name)
{
    std::vector<T*> found;
    while (T* part = owner.findChild<T*>(name + QString::number(found.size())))
        found.push_back(part);
    if (found.empty())
        qFatal("%s has no %s named \"%s0\"", owner.metaObject()->className(),
               T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// The main window's four recent-file commands, the most recent first.
inline QList<QAction*> RecentFileActions(const MainWindow& window)
{
    QList<QAction*> actions;
    for (int k = 1; k <= 4; ++k)
        actions << window.Button(QStringLiteral("Recent%1").arg(k));
    return actions;
}

// The Controller menu's commands in their order, without its separators.
inline QList<QAction*> ControllerActions(const MainWindow& window)
{
    QList<QAction*> actions;
    for (QAction* a : Part<QMenu>(window, QStringLiteral("controllerMenu"))->actions()) {
        if (!a->isSeparator())
            actions << a;
    }
    return actions;
}

// The button help's lines (or pictures: prefix "buttonPicture"), in the toolbar's order.
inline QList<QLabel*> ButtonHelp(const MainWindow& window,
                                 const QString& prefix = QStringLiteral("buttonHelp"))
{
    QList<QLabel*> labels;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->objectName().startsWith(prefix))
            labels << label;
    }
    return labels;
}

} // namespace rpx::test
