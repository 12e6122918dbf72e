#pragma once
// Windows driven as the window system would: a modal dialog run from a test without any
// chance of a hang (the steps run from the dialog's own event loop once it is up, and the
// dialog is ended afterwards whatever the steps did; steps only act and note what they see,
// the test checks after the dialog has returned), and a window minimized and restored.

#include <functional>
#include <memory>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHideEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTest>
#include <QTimer>

namespace rpx::test {

struct ModalRun {
    bool ran = false;      // the dialog came up and the steps ran
    bool leftOpen = false; // the steps did not end the dialog; the driver ended it
};

namespace detail {
// The test function and data row that is running: a poll started by one never acts in another
// (its steps would use what that test has destroyed, and it would end the other's dialogs).
inline QString CurrentTest()
{
    return QString::fromUtf8(QTest::currentTestFunction()) + QLatin1Char('/') +
           QString::fromUtf8(QTest::currentDataTag());
}

inline void PollForModal(std::function<QWidget*()> find, std::function<void()> steps,
                         std::shared_ptr<ModalRun> run, std::shared_ptr<QElapsedTimer> since,
                         int boundMs, const QString& test)
{
    if (test != CurrentTest())
        return; // that test is over
    QWidget* wanted = find();
    if (wanted && QApplication::activeModalWidget() == wanted && wanted->isVisible()) {
        run->ran = true;
        QPointer<QWidget> guarded = wanted;
        steps();
        // One look at the guarded pointer: the steps may have closed and deleted the dialog.
        if (QWidget* dialog = guarded.data(); dialog && dialog->isVisible()) {
            run->leftOpen = true;
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->done(QDialog::Rejected);
            else
                dialog->close();
        }
        return;
    }
    if (since->elapsed() > boundMs) {
        // Whatever is modal now would hold the test: end it.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->done(QDialog::Rejected);
        return;
    }
    QTimer::singleShot(1, [=] { PollForModal(find, steps, run, since, boundMs, test); });
}
} // namespace detail

// Runs steps once the widget find() returns is the active modal window (within boundMs of
// the call), then ends it if it is still open.
inline std::shared_ptr<ModalRun> WhenModal(std::function<QWidget*()> find,
                                           std::function<void()> steps, int boundMs = 5000)
{
    auto run = std::make_shared<ModalRun>();
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    const QString test = detail::CurrentTest();
    QTimer::singleShot(0, [=] { detail::PollForModal(find, steps, run, since, boundMs, test); });
    return run;
}

// What a window gets when the window system minimizes it and later restores it: a
// spontaneous hide event, then a spontaneous show event.
inline void MinimizeAndRestore(QWidget* window)
{
    QHideEvent hide;
    QSpontaneKeyEvent::setSpontaneous(&hide);
    QApplication::instance()->notify(window, &hide);
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    QApplication::instance()->notify(window, &show);
}

} // namespace rpx::test
