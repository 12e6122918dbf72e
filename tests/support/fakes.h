#pragma once
// Test doubles for the program's seams: a virtual clock, a scriptable serial port, a
// recording user-interface and a recording upload view. They share one event log, so a test
// can check the order of everything that happened.

#include "base/pacer.h"
#include "base/threadcall.h"
#include "base/uiservices.h"
#include "upload/serialport.h"
#include "upload/uploadlink.h"
#include "voice/speech.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <vector>

namespace rpx::test {

// The shared log: one line per call on a seam (from the serial line's thread too).
struct EventLog {
    QStringList lines;
    void add(const QString& line)
    {
        const std::lock_guard lock(mutex);
        lines << line;
    }
    std::mutex mutex;
    // Lines that start with prefix, in order.
    [[nodiscard]] QStringList with(const QString& prefix) const
    {
        QStringList out;
        for (const QString& l : lines) {
            if (l.startsWith(prefix))
                out << l;
        }
        return out;
    }
};

// A clock that moves only when the code under test pauses or the test advances it. Delayed
// calls run when the clock passes their time, in time order, on the clock's own thread. A pause
// on another thread (the serial line's, in the editor) moves the clock and runs onPause on the
// clock's thread while the line waits, as if the window acted within that pause.
class VirtualPacer : public Pacer {
public:
    explicit VirtualPacer(EventLog& log) : log_(log) {}
    void pause(int ms) override
    {
        if (cut_) { // ends at once, as a cut pause does
            log_.add(QStringLiteral("pause %1 cut").arg(ms));
            return;
        }
        log_.add(QStringLiteral("pause %1").arg(ms));
        pauses << ms;
        now += ms;
        if (QThread::currentThread() != home_.thread()) {
            // onPause is read and run on the clock's thread only, while this thread waits for
            // it (a hand-over both ways that ThreadSanitizer sees, unlike a blocking queued
            // call's, which is inside Qt).
            std::promise<void> ran;
            std::future<void> done = ran.get_future();
            home_.post([this, &ran] {
                if (onPause)
                    onPause();
                ran.set_value();
            });
            done.wait();
            return;
        }
        runDueCalls();
        if (onPause)
            onPause();
    }
    [[nodiscard]] long long nowMs() const override { return now; }
    void cutPauseShort() override { cut_ = true; }
    void clearCut() override { cut_ = false; }
    void callAfter(int ms, QObject* context, std::function<void()> done) override
    {
        delayed_.push_back(Delayed{now + ms, QPointer<QObject>(context), std::move(done)});
    }
    // Moves the clock on by ms, running the delayed calls that fall due.
    void advance(int ms)
    {
        now += ms;
        runDueCalls();
    }
    // Delayed calls not yet run.
    [[nodiscard]] int pendingCalls() const { return int(delayed_.size()); }

    std::atomic<qint64> now = 0;
    QList<int> pauses;
    std::function<void()> onPause;

private:
    struct Delayed {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    void runDueCalls()
    {
        for (;;) {
            auto next =
                std::min_element(delayed_.begin(), delayed_.end(),
                                 [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
            if (next == delayed_.end() || next->due > now)
                return;
            Delayed call = std::move(*next);
            delayed_.erase(next);
            if (call.context)
                call.done();
        }
    }
    EventLog& log_;
    std::vector<Delayed> delayed_;
    CallTarget home_; // on the thread the clock was made on
    std::atomic<bool> cut_ = false;
};

// A serial port with a scriptable controller behind it. Replies become readable at the
// virtual time they are due.
class FakePort : public SerialPortControl {
public:
    FakePort(EventLog& log, VirtualPacer& clock) : log_(log), clock_(clock) {}

    // Ports that open; the controller's answers.
    QSet<int> openable{1, 2, 3, 4};
    int answeringPort = -1; // port with the interface module; -1 for all ports
    bool answerSoh = true;
    int silentPacket = -1;      // packet given no answer
    int nakPacket = -1;         // packet answered with NAK (or nakByte)
    int nakByte = wire::NAK;    // what that packet is answered with
    int probeDelayMs = 0;       // answer to the probe comes this late
    int goneAtWriteNumber = -1; // the device goes away at the n-th write
    bool loopback = false;      // every byte written comes straight back (a loopback plug)
    int flipEvery = 0;          // with loopback: every n-th byte comes back with a bit flipped
    int loopbackDelayMs = 0;    // with loopback: each byte comes back this late
    int answerEvery = -1;       // a device that answers every byte written with this byte
    int replyDelayMs = 0;       // the answers to the start and to each packet come this late
    QString refusal = QStringLiteral("refused"); // why a port that does not open refused

    // What was written: the values handed to write, and the bytes that went on the wire.
    QList<int> writtenValues;
    QByteArray wire;
    QList<int> opened;
    bool isOpen = false;
    int currentPort = 0;

    void setPortNumber(int number) override
    {
        log_.add(QStringLiteral("port %1").arg(number));
        currentPort = number;
    }
    void setSpeed(int bps) override { log_.add(QStringLiteral("speed %1").arg(bps)); }
    void setLineSetting(int s) override { log_.add(QStringLiteral("line %1").arg(s)); }
    int open() override
    {
        log_.add(QStringLiteral("open %1").arg(currentPort));
        if (!openable.contains(currentPort)) {
            lastError_ = device() + QStringLiteral(": ") + refusal;
            return 0;
        }
        lastError_.clear();
        gone_ = false;
        packetBytes_ = 0; // a transfer cut short has timed out in the controller meanwhile
        opened << currentPort;
        isOpen = true;
        return 1;
    }
    int close() override
    {
        log_.add(QStringLiteral("close"));
        isOpen = false;
        return 0;
    }
    void setControlLines(bool on) override { log_.add(QStringLiteral("lines %1").arg(on)); }
    void reset() override
    {
        log_.add(QStringLiteral("reset"));
        pending_.clear();
    }
    void write(int value) override
    {
        log_.add(QStringLiteral("write %1").arg(value));
        if (++writes_ == goneAtWriteNumber) {
            // As the real control does: the port closes itself; writes are dropped and reads
            // give nothing from now on.
            gone_ = true;
            lastError_ = device() + QStringLiteral(": device went away");
        }
        if (gone_)
            return;
        writtenValues << value;
        wire += char(value & 0xFF);
        react(value);
    }
    int read() override
    {
        log_.add(QStringLiteral("read"));
        return take();
    }

    // On the test's clock: the wait ends as the next byte is due, or after ms.
    int readWithin(int ms) override
    {
        log_.add(QStringLiteral("wait %1").arg(ms));
        waits << ms;
        if (const int b = read(); b != -1 || gone_)
            return b;
        const qint64 due = pending_.empty() ? clock_.now + ms : pending_.front().first;
        clock_.pause(int(std::min<qint64>(due - clock_.now, ms)));
        return take();
    }
    QList<int> waits; // each wait's longest time, in order

    QString device() const override { return QStringLiteral("/dev/fake%1").arg(currentPort); }
    QString lastError() const override { return lastError_; }

private:
    // The byte that is due, if any (a read that is not logged: the end of a wait).
    int take()
    {
        if (gone_ || pending_.empty() || pending_.front().first > clock_.now)
            return -1;
        const int b = pending_.front().second;
        pending_.pop_front();
        return b;
    }
    bool answers() const { return isOpen && (answeringPort < 0 || answeringPort == currentPort); }
    void reply(int byte, int delayMs = 0) { pending_.push_back({clock_.now + delayMs, byte}); }
    void react(int value)
    {
        if (loopback && isOpen) {
            ++looped_;
            reply(flipEvery > 0 && looped_ % flipEvery == 0 ? (value ^ 0x01) & 0xFF : value & 0xFF,
                  loopbackDelayMs);
            return;
        }
        if (answerEvery >= 0 && isOpen) {
            reply(answerEvery);
            return;
        }
        if (!answers())
            return;
        if (packetBytes_ == 0) {
            if (value == wire::Probe) {
                reply(wire::ACK, probeDelayMs);
                return;
            }
            if (value == wire::SOH) {
                packet_ = 0;
                if (answerSoh)
                    reply(wire::ACK, replyDelayMs);
                return;
            }
        }
        if (++packetBytes_ == 36) {
            packetBytes_ = 0;
            ++packet_;
            if (packet_ == silentPacket)
                return;
            reply(packet_ == nakPacket ? nakByte : wire::ACK, replyDelayMs);
        }
    }

    EventLog& log_;
    VirtualPacer& clock_;
    std::deque<std::pair<qint64, int>> pending_;
    int packetBytes_ = 0;
    int packet_ = 0;
    int writes_ = 0;
    int looped_ = 0;
    bool gone_ = false;
    QString lastError_;
};

// The system's serial devices as a test describes them.
// A speech engine whose sound is known in advance: 100 samples a letter at 1000 samples a
// second ("Repeater" lasts 0.8 s), every sample 1000; or one that is not installed.
class FakeSpeechEngine : public SpeechEngine {
public:
    explicit FakeSpeechEngine(bool installed = true) : installed_(installed) {}
    bool available() override { return installed_; }
    QString reason() override
    {
        return installed_ ? QString() : QStringLiteral("No speech engine in this test.");
    }
    int sampleRate() override { return 1000; }
    QList<SpeechVoice> voices() override
    {
        if (!installed_)
            return {};
        return {{"en-us", "English (America)"},
                {"en-gb", "English (Great Britain)"},
                {"Microsoft Zira Desktop", "English (United States)"}}; // as Windows names it
    }
    std::vector<std::int16_t> speak(const QString& text, const SpeechSettings& settings) override
    {
        spoken << text;
        used = settings;
        if (!installed_)
            return {};
        return std::vector<std::int16_t>(std::size_t(text.size()) * 100, 1000);
    }
    QStringList spoken;
    SpeechSettings used;

private:
    bool installed_;
};

class FakePortLister : public PortLister {
public:
    QList<PortDescription> list;
    QList<PortDescription> ports() const override { return list; }
};

// Records every message box and answers from a script. A question or a file dialog that no
// scripted answer is waiting for fails the test, and so does a scripted answer left unused.
class RecordingUi : public UiServices {
public:
    explicit RecordingUi(EventLog& log) : log_(log) {}
    ~RecordingUi() override
    {
        if (!QTest::currentTestFailed() && (!answers.isEmpty() || !files.isEmpty()))
            QTest::qFail(qPrintable(QStringLiteral("%1 scripted answer(s) and %2 file dialog "
                                                   "result(s) were never asked for")
                                        .arg(answers.size())
                                        .arg(files.size())),
                         __FILE__, __LINE__);
    }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;
    struct Message {
        QString text;
        QString title;
        MsgIcon icon;
        MsgButtons buttons;
        QString details = {}; // messageWithDetails only
    };
    QList<Message> messages;
    QList<MsgAnswer> answers;            // the answers to the next questions, in order
    QList<std::optional<QString>> files; // the next file dialog results (nullopt: cancel)
    QList<FileDialogRequest> dialogs;
    int beeps = 0;
    QList<bool> waitCursor;
    std::function<void(const Message&)> onMessage;

    MsgAnswer message(const QString& text, const QString& title, MsgIcon icon,
                      MsgButtons buttons) override
    {
        log_.add(QStringLiteral("message %1").arg(text));
        messages << Message{text, title, icon, buttons};
        if (onMessage)
            onMessage(messages.last());
        if (buttons == MsgButtons::Ok)
            return MsgAnswer::Ok;
        if (answers.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("a question nobody scripted: ") + text),
                         __FILE__, __LINE__);
            return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoSafeNo
                       ? MsgAnswer::No
                       : MsgAnswer::Cancel;
        }
        return answers.takeFirst();
    }
    void messageWithDetails(const QString& text, const QString& title, MsgIcon icon,
                            const QString& details) override
    {
        message(text, title, icon, MsgButtons::Ok);
        messages.last().details = details;
    }
    void beep() override
    {
        log_.add(QStringLiteral("beep"));
        ++beeps;
    }
    std::optional<QString> fileDialog(const FileDialogRequest& request) override
    {
        dialogs << request;
        log_.add(QStringLiteral("file dialog"));
        if (files.isEmpty()) {
            QTest::qFail("a file dialog nobody scripted", __FILE__, __LINE__);
            return std::nullopt;
        }
        return files.takeFirst();
    }
    void setWaitCursor(bool on) override { waitCursor << on; }

private:
    EventLog& log_;
};

// Records the upload's status texts, progress and menu state.
class RecordingView : public UploadView {
public:
    explicit RecordingView(EventLog& log) : log_(log) {}
    QString status;
    QStringList statuses;
    QList<int> progress;
    void setStatusText(const QString& text) override
    {
        log_.add(QStringLiteral("status %1").arg(text));
        status = text;
        statuses << text;
    }
    void setProgress(int value) override { progress << value; }
    QStringList announced;
    void announceStep(const QString& text) override { announced << text; }

private:
    EventLog& log_;
};

} // namespace rpx::test
