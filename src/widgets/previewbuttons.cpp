/*
 * Drives a group of Play buttons that share one audio output, with playing_ naming the button
 * whose sound is on, or null. A press stops that sound or makes a new one and hands it to the
 * output, whose stopped signal clears playing_. refresh() derives the buttons and the reason label
 * from playing_, problem_ and the output's state, so it must run after these change.
 */
#include "previewbuttons.h"

#include "widgets/announce.h"
#include "widgets/audiooutput.h"
#include "widgets/plaintext.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace rpx {

PreviewButtons::PreviewButtons(AudioOutput& audio, QObject* parent) : QObject(parent), audio_(audio)
{
    // The sound ended, was stopped, or gave way to another window's.
    connect(&audio_, &AudioOutput::stopped, this, [this] {
        playing_ = nullptr;
        refresh();
    });
}

void PreviewButtons::add(QPushButton* button, std::function<PreviewSound()> sound)
{
    // Kept as a plain pointer that refresh() dereferences, so the button must live as long as
    // refresh() can run.
    buttons_ << qMakePair(button, std::move(sound));
    connect(button, &QPushButton::clicked, this, [this, button] { press(button); });
    refresh();
}

void PreviewButtons::setProblem(const QString& problem)
{
    problem_ = problem;
    if (!problem_.isEmpty())
        stop();
    refresh();
}

void PreviewButtons::refresh()
{
    const QString device = audio_.available() ? QString() : audio_.reason();
    // The device's reason goes before the window's own.
    const QString why = !device.isEmpty() ? device : problem_;
    for (const auto& [button, sound] : buttons_) {
        button->setEnabled(why.isEmpty());
        button->setToolTip(PlainToolTip(why));
        button->setText(button == playing_ ? QStringLiteral("Stop") : QStringLiteral("Play"));
    }
    if (reasonLabel_) {
        // Read before setVisible() changes it, so the reason is spoken as it appears, not at each
        // refresh.
        const bool found = !device.isEmpty() && reasonLabel_->isHidden();
        reasonLabel_->setText(device);
        reasonLabel_->setVisible(!device.isEmpty());
        if (found && pressing_)
            Announce(device); // the button pressed is disabled under the keyboard
    }
}

void PreviewButtons::setReasonLabel(QLabel* label)
{
    reasonLabel_ = label;
    reasonLabel_->setTextFormat(Qt::PlainText);
    reasonLabel_->setWordWrap(true);
    reasonLabel_->hide();
    refresh();
}

void PreviewButtons::stop()
{
    // Without this check, another window's sound on the shared output would be cut off.
    if (playing_)
        audio_.stop(); // the stopped signal refreshes the buttons
    playing_ = nullptr;
}

void PreviewButtons::press(QPushButton* button)
{
    if (playing_ == button) {
        stop();
        return;
    }
    pressing_ = true;
    const auto pressed = qScopeGuard([this] { pressing_ = false; });
    if (!audio_.available() || !problem_.isEmpty()) {
        refresh();
        return;
    }
    for (const auto& [b, sound] : buttons_) {
        if (b != button)
            continue;
        const PreviewSound s = sound();
        // Before playing_ is set: the stopped handler would otherwise clear the new button.
        audio_.stop();
        playing_ = button;
        audio_.play(s.samples, s.sampleRate);
        refresh();
        return;
    }
}

} // namespace rpx
