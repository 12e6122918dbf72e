#pragma once
// Test doubles for the program's seams: a virtual clock, a scriptable serial port, a
// recording user-interface and a recording upload view. They share one event log, so a test
// can check the order of everything that happened.

#include "app/uiservices.h"
#include "upload/pacer.h"
#include "upload/serialport.h"
#include "upload/uploadlink.h"

#include <deque>
#include <functional>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace rpx::test {

// The shared log: one line per call on a seam.
struct EventLog {
    QStringList lines;
    void add(const QString& line) { lines << line; }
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

// A clock that moves only when the code under test pauses.
class VirtualPacer : public Pacer {
public:
    explicit VirtualPacer(EventLog& log) : log_(log) {}
    void pause(int ms) override
    {
        log_.add(QStringLiteral("pause %1").arg(ms));
        pauses << ms;
        now += ms;
        if (onPause)
            onPause();
    }
    void processEvents() override { ++eventPasses; }
    qint64 now = 0;
    QList<int> pauses;
    int eventPasses = 0;
    std::function<void()> onPause;

private:
    EventLog& log_;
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
    int silentPacket = -1;       // packet given no answer
    int nakPacket = -1;          // packet answered with NAK
    int probeDelayMs = 0;        // answer to the probe comes this late
    int throwOnWriteNumber = -1; // the n-th write throws PortError(57)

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
        if (!openable.contains(currentPort))
            return 0;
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
        if (++writes_ == throwOnWriteNumber)
            throw PortError(57, QStringLiteral("device I/O error"));
        writtenValues << value;
        wire += char(value & 0xFF);
        react(value);
    }
    int read() override
    {
        log_.add(QStringLiteral("read"));
        if (!pending_.empty() && pending_.front().first <= clock_.now) {
            const int b = pending_.front().second;
            pending_.pop_front();
            return b;
        }
        return -1;
    }

private:
    bool answers() const { return isOpen && (answeringPort < 0 || answeringPort == currentPort); }
    void reply(int byte, int delayMs = 0) { pending_.push_back({clock_.now + delayMs, byte}); }
    void react(int value)
    {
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
                    reply(wire::ACK);
                return;
            }
        }
        if (++packetBytes_ == 36) {
            packetBytes_ = 0;
            ++packet_;
            if (packet_ == silentPacket)
                return;
            reply(packet_ == nakPacket ? wire::NAK : wire::ACK);
        }
    }

    EventLog& log_;
    VirtualPacer& clock_;
    std::deque<std::pair<qint64, int>> pending_;
    int packetBytes_ = 0;
    int packet_ = 0;
    int writes_ = 0;
};

// Records every message box and answers from a script (Ok, or the next scripted answer).
class RecordingUi : public UiServices {
public:
    explicit RecordingUi(EventLog& log) : log_(log) {}
    struct Message {
        QString text;
        QString title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    QList<Message> messages;
    QList<MsgAnswer> answers;            // next answers for Yes/No questions
    QList<std::optional<QString>> files; // next file dialog results (nullopt: cancel)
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
        return answers.isEmpty() ? MsgAnswer::No : answers.takeFirst();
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
        return files.isEmpty() ? std::nullopt : files.takeFirst();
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
    QList<bool> menus;
    QString statusText() const override { return status; }
    void setStatusText(const QString& text) override
    {
        log_.add(QStringLiteral("status %1").arg(text));
        status = text;
        statuses << text;
    }
    void setProgress(int value) override { progress << value; }
    void setMenusEnabled(bool enabled) override { menus << enabled; }

private:
    EventLog& log_;
};

} // namespace rpx::test
