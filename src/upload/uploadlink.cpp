#include "uploadlink.h"

#include "base/pacer.h"
#include "base/uiservices.h"
#include "config/configuration.h"
#include "upload/serialport.h"

namespace rpx {

namespace {

constexpr int kStatusPauseMs = 800;
constexpr int kBytePauseMs = 20;
constexpr int kAckPauseMs = 50;
constexpr int kPollPauseMs = 10;
constexpr int kReplyPolls = 251;
constexpr int kProbeWaitMs = 400;
constexpr int kSearchStartMs = 200;

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

UploadLink::UploadLink(Configuration& config, SerialPortControl& port, Pacer& pacer, UiServices& ui,
                       UploadView& view, int& serialPortNumber)
    : config_(config), port_(port), pacer_(pacer), ui_(ui), view_(view),
      serialPortNumber_(serialPortNumber)
{
}

QString UploadLink::StatusText(int n, int portNumber)
{
    switch (n) {
    case 1:
        return QStringLiteral("Preparing for data upload");
    case 2:
        return QStringLiteral("Populating and converting upload BYTE buffer");
    case 3:
        return QStringLiteral("Upload BYTE buffer populated OK");
    case 4:
        return QStringLiteral("Attempting to open Serial Port %1").arg(portNumber);
    case 5:
        return QStringLiteral("Sending SOH...awaiting ACK return");
    case 6:
        return QStringLiteral("ACK received and verified");
    case 7:
        return QStringLiteral("Upload Checksum Compare OK");
    case 8:
        return QStringLiteral("Upload Checksum Does Not Compare");
    case 9:
        return QStringLiteral("ACK not received");
    default:
        return {};
    }
}

QString UploadLink::ShowUploadStatus(int n)
{
    const QString text = StatusText(n, serialPortNumber_);
    view_.setStatusText(text);
    view_.announceStep(text);
    pacer_.processEvents();
    pacer_.pause(kStatusPauseMs);
    return text;
}

QString UploadLink::PortOpenFailureText() const
{
    QString text = QStringLiteral("Serial Port %1 could not be opened.").arg(serialPortNumber_);
    const QString reason = port_.lastError();
    if (!reason.isEmpty())
        text += kCrLf + reason;
    return text;
}

void UploadLink::ReportInternalError(int number)
{
    ui_.message(QStringLiteral("Internal Error Reported. Error number %1. ").arg(number) + kCrLf +
                    QStringLiteral("Try another file or construct a new one by loading defaults."),
                QString(), MsgIcon::Critical);
}

bool UploadLink::TestOpenPort(int portNumber)
{
    port_.setSpeed(4800);
    port_.setLineSetting(0);
    port_.setPortNumber(portNumber);
    portOpenStatus_ = port_.open();
    if (portOpenStatus_ == 0) {
        ClosePort();
        return false;
    }
    return true;
}

void UploadLink::ClosePort()
{
    if (portOpenStatus_ > 0)
        portOpenStatus_ = port_.close();
}

int UploadLink::WaitForReply()
{
    for (int poll = 0; poll < kReplyPolls && !stopRequested_; ++poll) {
        pacer_.pause(kPollPauseMs);
        pacer_.processEvents();
        const int value = port_.read();
        pacer_.processEvents();
        if (value != -1) {
            replyCame_ = true;
            return value & 0xFF;
        }
    }
    replyCame_ = false;
    return 255;
}

void UploadLink::SendPacket(int n)
{
    packetSent_.clear();
    auto send = [&](int value, bool pause) {
        if (stopRequested_)
            return; // not one byte more
        port_.write(value);
        packetSent_.append(char(value));
        if (pause)
            pacer_.pause(kBytePauseMs);
        pacer_.processEvents();
    };
    int sum = n + 2;
    send(wire::STX, true);
    send(n, true);
    for (int i = 0; i < kPacketDataSize; ++i) {
        const int b = uploadBuffer_[static_cast<std::size_t>(kPacketDataSize * (n - 1) + i)];
        send(b, true);
        sum += b;
    }
    send(sum, true);
    send(wire::ETX, false);
}

QByteArray UploadLink::ReplyBytes(int first, bool came)
{
    QByteArray bytes;
    if (!came)
        return bytes;
    bytes.append(char(first));
    // Whatever follows it within a few polls: an echo of a packet, another device's chatter.
    for (int poll = 0; poll < 5 && bytes.size() < 64; ++poll) {
        pacer_.pause(kPollPauseMs);
        pacer_.processEvents();
        for (int value = port_.read(); value != -1 && bytes.size() < 64; value = port_.read())
            bytes.append(char(value & 0xFF));
    }
    return bytes;
}

QByteArray UploadLink::PacketBytes(int n) const
{
    QByteArray bytes;
    int sum = n + 2;
    bytes.append(char(wire::STX)).append(char(n));
    for (int i = 0; i < kPacketDataSize; ++i) {
        const int b = uploadBuffer_[static_cast<std::size_t>(kPacketDataSize * (n - 1) + i)];
        bytes.append(char(b));
        sum += b;
    }
    bytes.append(char(sum & 0xFF)).append(char(wire::ETX));
    return bytes;
}

void UploadLink::NoteUploadFailure(const QString& step, const QByteArray& sent,
                                   const QByteArray& back, bool opened)
{
    PortTrial trial;
    trial.port = serialPortNumber_;
    trial.device = port_.device();
    trial.opened = opened;
    trial.openError = opened ? QString() : port_.lastError();
    trial.sent = sent;
    trial.back = back;
    // A port that failed after it was opened has said why (the control closed it then).
    trial.lineError = opened ? port_.lastError() : QString();
    lastFailure_ = LinkFailure{step, {trial}};
}

UploadRecord UploadLink::FailedUpload() const
{
    UploadRecord r;
    r.failed = true;
    r.time = QDateTime::currentDateTime();
    r.port = serialPortNumber_;
    r.device = lastFailure_.trials.isEmpty() ? port_.device() : lastFailure_.trials[0].device;
    r.step = lastFailure_.step;
    r.stopped = lastFailure_.stopped;
    r.seen = LastFailureDetails();
    r.entries = config_.ControllerData;
    return r;
}

QString UploadLink::LastFailureDetails() const
{
    return DescribeLinkFailure(lastFailure_, ports_ ? *ports_ : SystemPorts());
}

bool UploadLink::SendAllPackets()
{
    pacer_.processEvents();
    for (int n = 1; n <= kPacketCount; ++n) {
        if (stopRequested_) {
            failedPacket_ = n;
            packetSent_.clear();
            return false;
        }
        const QString status = QStringLiteral("Uploading Packet %1").arg(n);
        view_.setStatusText(status);
        if (n == 1 || n * 10 / kPacketCount > (n - 1) * 10 / kPacketCount)
            view_.announceStep(QStringLiteral("%1 of %2").arg(status).arg(kPacketCount));
        SendPacket(n);
        const int reply = WaitForReply();
        if (stopRequested_ && reply != wire::ACK) {
            failedPacket_ = n;
            return false;
        }
        if (reply != wire::ACK) {
            failedPacket_ = n;
            failedPacketReply_ = reply;
            failedPacketAnswered_ = replyCame_;
            NoteUploadFailure(QStringLiteral("packet %1 of %2%3")
                                  .arg(n)
                                  .arg(kPacketCount)
                                  .arg(reply == wire::NAK
                                           ? QStringLiteral(" (refused with NAK: its checksum or "
                                                            "number did not arrive intact)")
                                           : QString()),
                              PacketBytes(n), ReplyBytes(reply, replyCame_), true);
            view_.setProgress(0);
            return false;
        }
        pacer_.pause(kAckPauseMs);
        view_.setProgress(n);
        pacer_.processEvents();
        port_.reset();
    }
    view_.setProgress(0);
    return true;
}

UploadOutcome UploadLink::UploadConfiguration()
{
    if (uploadBusy_ || searchBusy_)
        return UploadOutcome::Busy;
    uploadBusy_ = true;
    stopRequested_ = false;
    stoppedOnTheLine_ = false;
    view_.setMenusEnabled(false);
    const QString remembered = view_.statusText();

    failedPacket_ = 0;
    failedPacketAnswered_ = false;
    const UploadOutcome outcome = UploadSteps();

    // Clean-up, whatever happened.
    view_.setStatusText(remembered);
    uploadBusy_ = false;
    view_.setMenusEnabled(true);
    pacer_.processEvents();
    ClosePort();
    return outcome;
}

void UploadLink::StopUpload()
{
    if (!uploadBusy_ || stopRequested_)
        return;
    stopRequested_ = true;
    pacer_.cutPauseShort();
}

UploadOutcome UploadLink::EndStopped(bool portOpened, int packet, const QByteArray& sent)
{
    view_.setProgress(0);
    if (!portOpened) {
        const QString text = QStringLiteral("Upload stopped before anything was sent.");
        view_.setStatusText(text);
        ui_.message(text + kCrLf + kCrLf +
                        QStringLiteral("The controller has received nothing of this upload."),
                    kUploadTitle, MsgIcon::Information);
        return UploadOutcome::Stopped;
    }
    stoppedOnTheLine_ = true;
    const QString where =
        packet == 0 ? QStringLiteral("the start of the upload (SOH)")
                    : QStringLiteral("packet %1 of %2").arg(packet).arg(kPacketCount);
    NoteUploadFailure(where, sent, {}, true);
    lastFailure_.stopped = true;
    ClosePort(); // at once: the controller must see the transfer end
    const QString text = QStringLiteral("Upload stopped at %1.").arg(where);
    view_.setStatusText(text);
    view_.announceStep(text);
    ui_.messageWithDetails(text + kCrLf + kCrLf + kPartUploadAdvice, kUploadTitle,
                           MsgIcon::Exclamation, LastFailureDetails());
    return UploadOutcome::Stopped;
}

UploadOutcome UploadLink::UploadSteps()
{
    ShowUploadStatus(1);
    if (stopRequested_)
        return EndStopped(false, 0, {});
    if (config_.header() != QLatin1String(kConfigHeader)) {
        ui_.message(kHeaderRejectedText, kUploadTitle, MsgIcon::Critical);
        return UploadOutcome::HeaderRejected;
    }
    ShowUploadStatus(2);
    lastImageResult_ = BuildUploadImage(config_.ControllerData, uploadBuffer_);
    if (!lastImageResult_.ok) {
        ReportInternalError(lastImageResult_.errorNumber);
        return UploadOutcome::InternalError;
    }
    ShowUploadStatus(3);
    if (stopRequested_)
        return EndStopped(false, 0, {});
    ShowUploadStatus(4);
    if (stopRequested_)
        return EndStopped(false, 0, {});
    if (!TestOpenPort(serialPortNumber_)) {
        NoteUploadFailure(QStringLiteral("opening the serial port"), {}, {}, false);
        ui_.messageWithDetails(PortOpenFailureText(), kUploadTitle, MsgIcon::Critical,
                               LastFailureDetails());
        return UploadOutcome::PortNotOpened;
    }

    port_.setControlLines(true);
    port_.reset();
    port_.write(wire::SOH);
    pacer_.pause(kBytePauseMs);
    pacer_.processEvents();
    const int reply = WaitForReply();
    if (stopRequested_)
        return EndStopped(true, 0, QByteArray(1, char(wire::SOH)));
    ShowUploadStatus(5);
    if (stopRequested_)
        return EndStopped(true, 0, QByteArray(1, char(wire::SOH)));
    if (reply != wire::ACK) {
        NoteUploadFailure(QStringLiteral("the start of the upload (SOH)"),
                          QByteArray(1, char(wire::SOH)), ReplyBytes(reply, replyCame_), true);
        ShowUploadStatus(9);
        ui_.messageWithDetails(QStringLiteral("Serial Data Upload Fail. No ACK received. "),
                               kUploadTitle, MsgIcon::Critical, LastFailureDetails());
        return UploadOutcome::NoAck;
    }
    ShowUploadStatus(6);
    if (stopRequested_)
        return EndStopped(true, 0, QByteArray(1, char(wire::SOH)));
    if (!SendAllPackets()) {
        if (stopRequested_)
            return EndStopped(true, failedPacket_, packetSent_);
        ShowUploadStatus(8);
        ui_.messageWithDetails(QStringLiteral("Serial Data Upload Fail.  "), kUploadTitle,
                               MsgIcon::Critical,
                               LastFailureDetails() + QStringLiteral("\n\n") + kPartUploadAdvice);
        return UploadOutcome::PacketRejected;
    }
    completed_ = UploadRecord{};
    completed_.time = QDateTime::currentDateTime();
    completed_.device = port_.device();
    completed_.port = serialPortNumber_;
    completed_.entries = config_.ControllerData;
    completed_.image =
        QByteArray(reinterpret_cast<const char*>(uploadBuffer_.data()), kSentImageSize);
    ShowUploadStatus(7);
    ui_.message(QStringList{QStringLiteral("Serial Data Upload Completed with no errors.  "),
                            QString(),
                            QStringLiteral("If you entered the RQX-410 RQX program by turning on "),
                            QStringLiteral("Dip Switch 8, return Dip Switch 8 to the OFF position"),
                            QStringLiteral("then recycle power to the controller.")}
                    .join(kCrLf),
                kUploadTitle, MsgIcon::Information);
    return UploadOutcome::Completed;
}

int UploadLink::TestSerial(const std::function<void(int port)>& selectPort)
{
    port_.reset();
    lastFailure_ =
        LinkFailure{QStringLiteral("the port search (the probe 55 on ports 4 to 1)"), {}};
    for (int p = 4; p >= 1; --p) {
        if (selectPort)
            selectPort(p);
        ClosePort();
        PortTrial trial;
        trial.port = p;
        trial.sent = QByteArray(1, char(wire::Probe));
        if (!TestOpenPort(p)) {
            trial.device = port_.device();
            trial.openError = port_.lastError();
            lastFailure_.trials << trial;
            ClosePort();
            continue;
        }
        trial.device = port_.device();
        trial.opened = true;
        port_.setControlLines(true);
        port_.reset();
        port_.write(wire::Probe);
        pacer_.pause(kProbeWaitMs);
        pacer_.processEvents();
        const int reply = port_.read();
        if (reply == wire::ACK) {
            ClosePort();
            return p;
        }
        trial.back = ReplyBytes(reply & 0xFF, reply != -1);
        trial.lineError = port_.lastError();
        lastFailure_.trials << trial;
    }
    ClosePort();
    return -1;
}

QString CableTest::text() const
{
    switch (outcome) {
    case Outcome::NotOpened:
        return QStringLiteral("The serial port could not be opened: %1").arg(openError);
    case Outcome::Passed:
        return QStringLiteral("The adapter and the cable pass bytes: all %1 came back as sent.")
            .arg(sent.size());
    case Outcome::Nothing:
        return QStringLiteral("Nothing came back: the adapter, its driver or the cable does not "
                              "pass bytes (or the far end is not looped back).");
    case Outcome::Controller:
        return QStringLiteral("A controller or interface module seems to be attached, not a "
                              "loopback: it answered with ACK (06). For the cable test, join pins "
                              "2 and 3 at the cable's far end instead.");
    case Outcome::Changed:
        break;
    }
    return QStringLiteral("Bytes came back changed or missing (%1 of %2 as sent): noise on the "
                          "line, a poor connection, or the adapter at another speed.")
        .arg([this] {
            int same = 0;
            for (qsizetype i = 0; i < sent.size() && i < received.size(); ++i)
                same += sent[i] == received[i] ? 1 : 0;
            return same;
        }())
        .arg(sent.size());
}

QString CableTest::details() const
{
    // Only what happened: a port that was not opened had nothing sent.
    if (outcome == Outcome::NotOpened)
        return QStringLiteral("Device: %1.\nNot opened, so nothing was sent: %2")
            .arg(device.isEmpty() ? QStringLiteral("none") : device,
                 openError.isEmpty() ? QStringLiteral("no reason was given") : openError);
    return QStringLiteral("Device: %1, 4800 bit/s, 8 data bits, no parity, 1 stop bit.\nSent: "
                          "%2\nCame back: %3")
        .arg(device.isEmpty() ? QStringLiteral("none") : device,
             QString::fromLatin1(sent.toHex(' ')),
             received.isEmpty() ? QStringLiteral("nothing")
                                : QString::fromLatin1(received.toHex(' ')));
}

CableTest UploadLink::TestCable(int portNumber)
{
    CableTest result;
    if (searchBusy_ || uploadBusy_)
        return result;
    searchBusy_ = true;
    ClosePort();
    if (!TestOpenPort(portNumber)) {
        result.device = port_.device();
        result.openError = port_.lastError();
        searchBusy_ = false;
        return result;
    }
    result.device = port_.device();
    // A pattern that sets and clears every bit: a wrong speed or a lost bit shows. Never the
    // start of an upload (SOH) nor an acknowledgment (ACK): sent to a controller instead of a
    // loopback, it must not start an upload there, and an ACK that comes back is an answer.
    for (int i = 0; result.sent.size() < 64; ++i) {
        const int b = (i * 37 + 0x55) & 0xFF;
        if (b != wire::SOH && b != wire::ACK)
            result.sent.append(char(b));
    }
    port_.setControlLines(true);
    port_.reset();
    for (const char b : result.sent) {
        port_.write(std::uint8_t(b));
        pacer_.pause(kPollPauseMs / 5 + 2); // a little under the line's own 2.1 ms a byte
        pacer_.processEvents();
        for (int v = port_.read(); v != -1; v = port_.read())
            result.received.append(char(v & 0xFF));
    }
    // What is still on its way: up to a second, until all of it is back.
    for (int poll = 0; poll < 100 && result.received.size() < result.sent.size(); ++poll) {
        pacer_.pause(kPollPauseMs);
        pacer_.processEvents();
        for (int v = port_.read(); v != -1; v = port_.read())
            result.received.append(char(v & 0xFF));
    }
    ClosePort();
    searchBusy_ = false;
    result.outcome = result.received.isEmpty()        ? CableTest::Outcome::Nothing
                     : result.received == result.sent ? CableTest::Outcome::Passed
                     : result.received.contains(char(wire::ACK))
                         ? CableTest::Outcome::Controller
                         : CableTest::Outcome::Changed;
    return result;
}

int UploadLink::FindSerialPort(const std::function<void(int port)>& selectPort)
{
    if (searchBusy_ || uploadBusy_)
        return -1;
    searchBusy_ = true;
    pacer_.pause(kSearchStartMs);
    const int found = TestSerial(selectPort);
    if (found < 1 || found > 4) {
        ui_.messageWithDetails(
            QStringLiteral("Error...No serial handshake found.  Check all connections."),
            kPortTestTitle, MsgIcon::Exclamation, LastFailureDetails());
        searchBusy_ = false;
        return -1;
    }
    ui_.message(QStringLiteral("Serial port %1 found. Port set.  ").arg(found), kPortTestTitle,
                MsgIcon::Information);
    serialPortNumber_ = found;
    searchBusy_ = false;
    return found;
}

} // namespace rpx
