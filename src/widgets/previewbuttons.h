#pragma once

#include <cstdint>
#include <functional>
#include <QList>
#include <QObject>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;

namespace rpx {

class AudioOutput;

// A sound to preview: 16-bit mono samples at a rate.
struct PreviewSound {
    std::vector<std::int16_t> samples;
    int sampleRate = 8000;
};

// The Play buttons of a window's sound previews, on one audio output. A button plays its sound
// and reads "Stop" while it plays; pressed again, it stops. All are disabled, their tooltips
// saying why, when nothing can play: no audio output, or a reason of the window's own (no
// speech engine).
class PreviewButtons : public QObject {
    Q_OBJECT
public:
    PreviewButtons(AudioOutput& audio, QObject* parent);

    // sound: made when the button is pressed.
    void add(QPushButton* button, std::function<PreviewSound()> sound);
    // Why the window's sounds cannot be made (empty: they can); Play stays disabled until it
    // is empty again.
    void setProblem(const QString& problem);
    // Play or Stop on each button, each enabled or saying why not; asks the output again
    // (a device may have come or gone).
    void refresh();
    // Stops what these buttons play.
    void stop();
    // Where the window shows why nothing can play (no audio output device): shown from the
    // first time it applies, hidden while sound can play; the buttons' tooltips say it too,
    // and a screen reader hears it when a Play pressed finds it so. The window's other
    // reasons (no speech engine, no words yet) it shows in its lengths.
    void setReasonLabel(QLabel* label);

private:
    void press(QPushButton* button);
    AudioOutput& audio_;
    QList<QPair<QPushButton*, std::function<PreviewSound()>>> buttons_;
    QString problem_;
    QPushButton* playing_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
    bool pressing_ = false; // a Play is being pressed: a reason found now is said
};

} // namespace rpx
