/*
 * Sends a configuration to the controller over the serial line, searches ports 4 to 1 for the one
 * that answers, and tests a cable by loopback. UploadConfiguration, FindSerialPort and TestCable
 * first claim work_, so one piece of work at a time uses the port and the shared members. An
 * upload converts the entries into uploadBuffer_, opens the port, sends SOH and, once that is
 * acknowledged, sends numbered packets that each need their own ACK. After a failure on the line
 * the record and the message are both built from lastFailure_, so NoteUploadFailure must run
 * before them. The message waits in message_ until the caller fetches it. StopUpload may come from
 * another thread, so the upload checks the atomic stopRequested_ between steps, bytes and waits.
 */
#include "uploadlink.h"

#include "base/pacer.h"
#include "base/uiservices.h"
#include "config/configuration.h"
#include "upload/serialport.h"

#include <algorithm>
#include <utility>

namespace rpx {

namespace {

// A completed upload shows seven status steps, which makes 7 * 800 = 5600 ms of these pauses.
constexpr int kStatusPauseMs = 800;
// Follows SOH and each packet byte except ETX. With 544 image bytes in 17 packets, a packet has 32
// data bytes and so 35 pauses, 700 ms in all.
constexpr int kBytePauseMs = 20;
constexpr int kAckPauseMs = 50;
constexpr int kPollPauseMs = 10;
// How long the controller has to answer a start or a packet.
constexpr int kReplyWaitMs = 2510;
// The longest single wait for it: Stop is seen within this time.
constexpr int kStopLookMs = 100;
// A fixed wait for each port that opens during the search; the reply is read once, after it has
// passed.
constexpr int kProbeWaitMs = 400;
constexpr int kSearchStartMs = 200;

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

void TellOwner(UiServices& ui, const LinkMessage& message)
{
    if (message.isEmpty())
        return;
    if (message.withDetails)
        ui.messageWithDetails(message.text, message.title, message.icon, message.details);
    else
        ui.message(message.text, message.title, message.icon);
}

// Has no title, unlike the messages stored by Tell, so UploadSteps assigns it to message_
// directly.
LinkMessage InternalErrorMessage(int number)
{
    return LinkMessage{QStringLiteral("Internal Error Reported. Error number %1. ").arg(number) +
                           kCrLf +
                           QStringLiteral("Try another file or construct a new one by loading "
                                          "defaults."),
                       QString(), MsgIcon::Critical, false, QString()};
}

UploadLink::UploadLink(SerialPortControl& port, Pacer& pacer, UploadView& view,
                       int& serialPortNumber)
    : port_(port), pacer_(pacer), view_(view), serialPortNumber_(serialPortNumber)
{
}

// Only stores the message, replacing an earlier one; the caller shows it after the work has ended
// and the port is closed.
void UploadLink::Tell(const QString& text, MsgIcon icon, bool withDetails, const QString& details)
{
    message_ = LinkMessage{text, kUploadTitle, icon, withDetails, details};
}

// Once a stop is requested the remaining pauses are skipped, so the upload soon reaches its next
// stop check. The search and the cable test call pacer_.pause directly: stopRequested_ stays set
// after a stopped upload until the next upload starts, and their waits would otherwise vanish.
void UploadLink::Pause(int ms)
{
    if (!stopRequested_)
        pacer_.pause(ms);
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
    QString text = StatusText(n, serialPortNumber_);
    view_.setStatusText(text);
    // The steps on the way; an outcome (7 to 9) is said by the message that follows it.
    if (n <= 6)
        view_.announceStep(text);
    Pause(kStatusPauseMs);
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

// Speed, line setting and number are set before open(). A result of 0 means failure.
// portOpenStatus_ describes a single port, so TestSerial and TestCable close the previous one
// before they call this.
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

// Does nothing while portOpenStatus_ is 0, so it can be called again on paths that have already
// closed the port, as UploadConfiguration does after UploadSteps.
void UploadLink::ClosePort()
{
    if (portOpenStatus_ > 0)
        portOpenStatus_ = port_.close();
}

int UploadLink::WaitForReply()
{
    // Until the deadline on the program's clock, the port waits for the byte and hands it over
    // as it arrives.
    const long long deadline = pacer_.nowMs() + kReplyWaitMs;
    // The wait is cut into slices of at most 100 ms so that a stop is noticed between them. With
    // no reply, 2510 ms takes 25 full slices and a last one of about 10 ms.
    for (long long left = kReplyWaitMs; left > 0 && !stopRequested_;
         left = deadline - pacer_.nowMs()) {
        const long long before = pacer_.nowMs();
        const int value = port_.readWithin(int(std::min<long long>(left, kStopLookMs)));
        if (value != -1) {
            replyCame_ = true;
            return value & 0xFF;
        }
        // A wait that ended at once with nothing: the port failed (it closed itself), and no
        // reply can come.
        if (pacer_.nowMs() == before)
            break;
    }
    // 255 is also a possible received byte, so callers that must tell the two apart read
    // replyCame_ before the next wait changes it.
    replyCame_ = false;
    return 255;
}

// Sends STX, the packet number, the data, the checksum and ETX. n counts from 1: packet 1 starts
// at byte 0 of uploadBuffer_, packet 2 at byte kPacketDataSize. A stop can end it between any two
// bytes, and packetSent_ then holds just the bytes that were written, which EndStopped puts in the
// record.
void UploadLink::SendPacket(int n)
{
    packetSent_.clear();
    auto send = [&](int value, bool pause) {
        if (stopRequested_)
            return; // not one byte more
        port_.write(value);
        packetSent_.append(char(value));
        if (pause)
            Pause(kBytePauseMs);
    };
    // The checksum starts at n + 2 and adds each data byte, so packet 1 with data of all zeros
    // gives 3. PacketBytes repeats this sum and the layout; a change to one must be made in both.
    int sum = n + 2;
    send(wire::STX, true);
    send(n, true);
    for (int i = 0; i < kPacketDataSize; ++i) {
        const int b =
            uploadBuffer_[std::size_t(kPacketDataSize) * std::size_t(n - 1) + std::size_t(i)];
        send(b, true);
        sum += b;
    }
    send(sum, true);
    // No pause after ETX, so that the wait for the reply starts at once.
    send(wire::ETX, false);
}

// Collects what came back for the failure report, at most 64 bytes over five polls of 10 ms. came
// must be passed separately because first is 255 when nothing arrived, and that value must not be
// reported as a received byte.
QByteArray UploadLink::ReplyBytes(int first, bool came)
{
    QByteArray bytes;
    if (!came)
        return bytes;
    bytes.append(char(first));
    // Whatever follows it within a few polls: an echo of a packet, another device's chatter.
    for (int poll = 0; poll < 5 && bytes.size() < 64; ++poll) {
        pacer_.pause(kPollPauseMs);
        for (int value = port_.read(); value != -1 && bytes.size() < 64; value = port_.read())
            bytes.append(char(value & 0xFF));
    }
    return bytes;
}

// Rebuilds packet n in full for the failure report. The sum is cut to its low eight bits: 300
// becomes 44.
QByteArray UploadLink::PacketBytes(int n) const
{
    QByteArray bytes;
    int sum = n + 2;
    bytes.append(char(wire::STX)).append(char(n));
    for (int i = 0; i < kPacketDataSize; ++i) {
        const int b =
            uploadBuffer_[std::size_t(kPacketDataSize) * std::size_t(n - 1) + std::size_t(i)];
        bytes.append(char(b));
        sum += b;
    }
    bytes.append(char(sum & 0xFF)).append(char(wire::ETX));
    return bytes;
}

// Replaces lastFailure_ as a whole, so anything a caller adds, such as the stopped mark in
// EndStopped, must be set afterwards. The port's error text goes into openError or lineError,
// depending on whether the port had been opened.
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
    lastFailure_.answeredStart = startAnswered_;
}

// Copies step, device and the stopped mark from lastFailure_, which must therefore be complete by
// now. failed_ is set before the keeper is called, and it is kept even when no keeper is set.
void UploadLink::RecordFailure(const Entries& entries)
{
    UploadRecord r;
    r.failed = true;
    r.time = QDateTime::currentDateTime();
    r.port = serialPortNumber_;
    r.device = lastFailure_.trials.isEmpty() ? port_.device() : lastFailure_.trials[0].device;
    r.step = lastFailure_.step;
    r.stopped = lastFailure_.stopped;
    r.seen = LastFailureDetails();
    r.entries = entries;
    failed_ = r;
    if (keepRecord_)
        keepRecord_(failed_);
}

QString UploadLink::LastFailureDetails() const
{
    return DescribeLinkFailure(lastFailure_, ports_ ? *ports_ : SystemPorts());
}

// Sends the packets in order without repeating one: the first reply other than ACK ends the
// upload. It returns false both for a stop and for a refused packet, and UploadSteps tells them
// apart by stopRequested_.
bool UploadLink::SendAllPackets()
{
    for (int n = 1; n <= kPacketCount; ++n) {
        if (stopRequested_) {
            failedPacket_ = n;
            // Nothing of packet n has gone out; without this the record would show the bytes of
            // the packet before it.
            packetSent_.clear();
            return false;
        }
        const QString status = QStringLiteral("Uploading Packet %1").arg(n);
        view_.setStatusText(status);
        view_.announceStep(QStringLiteral("%1 of %2").arg(status).arg(kPacketCount));
        SendPacket(n);
        const int reply = WaitForReply();
        // An ACK that arrives despite a stop still counts, and the stop is then seen before the
        // next packet. After the last packet there is no next check, so an upload whose last
        // packet was acknowledged ends as Completed.
        if (stopRequested_ && reply != wire::ACK) {
            failedPacket_ = n;
            return false;
        }
        // Here no stop was requested, so silence (255 with replyCame_ false), NAK and any other
        // byte all count as a failure of this packet.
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
        Pause(kAckPauseMs);
        view_.setProgress(n);
        port_.reset();
    }
    view_.setProgress(0);
    return true;
}

UploadOutcome UploadLink::UploadConfiguration(const Entries& entries, const PortDevices& devices)
{
    // Held until the function returns, so work_ becomes None only after the port is closed and
    // lastOutcome_ is set.
    const LineClaim claim(work_, LineWork::Upload);
    // A refused call changes no member, because the running work is still using them; lastOutcome_
    // and message_ are not those of this call.
    if (!claim)
        return UploadOutcome::Busy;
    port_.setDevices(devices);
    pacer_.clearCut();
    stopRequested_ = false;
    stoppedOnTheLine_ = false;
    startAnswered_ = false;
    message_ = {};
    failedPacket_ = 0;
    failedPacketAnswered_ = false;
    lastOutcome_ = UploadSteps(entries);
    ClosePort(); // whatever happened, before anyone is told
    return lastOutcome_;
}

// Acts only while an upload holds the line, so a port search or cable test cannot be stopped this
// way. The exchange lets just the first request through to cut the pause.
void UploadLink::StopUpload()
{
    if (work_ != LineWork::Upload || stopRequested_.exchange(true))
        return;
    pacer_.cutPauseShort();
}

// portOpened tells whether anything was sent, not whether the port is open. When it is false there
// is no failure record, only a message; packet 0 stands for the SOH step.
UploadOutcome UploadLink::EndStopped(const Entries& entries, bool portOpened, int packet,
                                     const QByteArray& sent)
{
    view_.setProgress(0);
    if (!portOpened) {
        const QString text = QStringLiteral("Upload stopped before anything was sent.");
        view_.setStatusText(text);
        Tell(text + kCrLf + kCrLf +
                 QStringLiteral("The controller has received nothing of this upload."),
             MsgIcon::Information);
        return UploadOutcome::Stopped;
    }
    stoppedOnTheLine_ = true;
    const QString where = packet == 0
                              ? QStringLiteral("the start of the upload (SOH)")
                              : QStringLiteral("packet %1 of %2").arg(packet).arg(kPacketCount);
    NoteUploadFailure(where, sent, {}, true);
    // Must come after NoteUploadFailure, which overwrites lastFailure_, and before RecordFailure,
    // which copies this mark.
    lastFailure_.stopped = true;
    ClosePort(); // at once: the controller must see the transfer end
    RecordFailure(entries);
    const QString text = QStringLiteral("Upload stopped at %1.").arg(where);
    view_.setStatusText(text); // said by the message that follows
    // Advice for what the link saw: a controller that never answered may not be in
    // programming mode at all.
    Tell(text + kCrLf + kCrLf + (startAnswered_ ? kPartUploadAdvice : kUnansweredStartAdvice),
         MsgIcon::Exclamation, true, LastFailureDetails());
    return UploadOutcome::Stopped;
}

// Runs the stages in order and returns at the first that fails. The header and the conversion are
// checked before the port is opened, so a configuration that is refused never reaches the
// controller. Some returns leave the port open; UploadConfiguration closes it.
UploadOutcome UploadLink::UploadSteps(const Entries& entries)
{
    ShowUploadStatus(1);
    if (stopRequested_)
        return EndStopped(entries, false, 0, {});
    if (entries[0] != QLatin1String(kConfigHeader)) {
        Tell(kHeaderRejectedText, MsgIcon::Critical);
        return UploadOutcome::HeaderRejected;
    }
    ShowUploadStatus(2);
    lastImageResult_ = BuildUploadImage(entries, uploadBuffer_);
    if (!lastImageResult_.ok) {
        message_ = InternalErrorMessage(lastImageResult_.errorNumber);
        return UploadOutcome::InternalError;
    }
    ShowUploadStatus(3);
    if (stopRequested_)
        return EndStopped(entries, false, 0, {});
    ShowUploadStatus(4);
    if (stopRequested_)
        return EndStopped(entries, false, 0, {});
    if (!TestOpenPort(serialPortNumber_)) {
        NoteUploadFailure(QStringLiteral("opening the serial port"), {}, {}, false);
        RecordFailure(entries);
        Tell(PortOpenFailureText(), MsgIcon::Critical, true, LastFailureDetails());
        return UploadOutcome::PortNotOpened;
    }

    const QByteArray soh(1, char(wire::SOH));
    port_.setControlLines(true);
    port_.reset();
    // The port is open but SOH has not been written, so this still counts as stopped before
    // anything was sent.
    if (stopRequested_)
        return EndStopped(entries, false, 0, {});
    port_.write(wire::SOH);
    Pause(kBytePauseMs);
    const int reply = WaitForReply();
    // Set before the stop check, since EndStopped chooses its advice by it: a stop after the ACK
    // must warn that the controller is in programming mode.
    startAnswered_ = reply == wire::ACK;
    if (stopRequested_)
        return EndStopped(entries, true, 0, soh);
    // The reply has already been read, so the 800 ms pauses of steps 5 and 6 take nothing from the
    // time allowed for it.
    ShowUploadStatus(5);
    if (stopRequested_)
        return EndStopped(entries, true, 0, soh);
    if (reply != wire::ACK) {
        NoteUploadFailure(QStringLiteral("the start of the upload (SOH)"), soh,
                          ReplyBytes(reply, replyCame_), true);
        ClosePort();
        RecordFailure(entries);
        ShowUploadStatus(9);
        Tell(QStringLiteral("Serial Data Upload Fail. No ACK received. "), MsgIcon::Critical, true,
             LastFailureDetails());
        return UploadOutcome::NoAck;
    }
    ShowUploadStatus(6);
    if (stopRequested_)
        return EndStopped(entries, true, 0, soh);
    if (!SendAllPackets()) {
        if (stopRequested_)
            return EndStopped(entries, true, failedPacket_, packetSent_);
        // The port is closed and the record handed over before the status pause, so neither waits
        // for the display.
        ClosePort();
        RecordFailure(entries);
        ShowUploadStatus(8);
        Tell(QStringLiteral("Serial Data Upload Fail.  "), MsgIcon::Critical, true,
             LastFailureDetails() + QStringLiteral("\n\n") + kPartUploadAdvice);
        return UploadOutcome::PacketRejected;
    }
    completed_ = UploadRecord{};
    completed_.time = QDateTime::currentDateTime();
    completed_.device = port_.device();
    completed_.port = serialPortNumber_;
    completed_.entries = entries;
    // Copies the sent bytes out of uploadBuffer_, so the record stays unchanged when the next
    // upload refills that buffer.
    completed_.image =
        QByteArray(reinterpret_cast<const char*>(uploadBuffer_.data()), kSentImageSize);
    ClosePort();
    if (keepRecord_)
        keepRecord_(completed_);
    ShowUploadStatus(7);
    Tell(QStringList{QStringLiteral("Serial Data Upload Completed with no errors.  "), QString(),
                     QStringLiteral("If you entered the RQX-410 RQX program by turning on "),
                     QStringLiteral("Dip Switch 8, return Dip Switch 8 to the OFF position"),
                     QStringLiteral("then recycle power to the controller.")}
             .join(kCrLf),
         MsgIcon::Information);
    return UploadOutcome::Completed;
}

// Neither claims the line nor sets the devices; FindSerialPort does both first. The search ends at
// the first ACK, so if ports 2 and 4 would both answer, it returns 4. Each port that fails adds a
// trial to lastFailure_, which gives the final message its details.
int UploadLink::TestSerial(const std::function<void(int port)>& selectPort)
{
    port_.reset();
    lastFailure_ =
        LinkFailure{QStringLiteral("the port search (the probe 55 on ports 4 to 1)"), {}};
    for (int p = 4; p >= 1; --p) {
        if (selectPort)
            selectPort(p);
        // Closes the previous port if it opened but did not answer with ACK.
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
        const int reply = port_.read();
        if (reply == wire::ACK) {
            ClosePort();
            return p;
        }
        // read() gives -1 when nothing came; the second argument keeps the resulting 0xFF out of
        // the report.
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
    // Bytes are compared position by position, so one lost byte also shifts all that follow: 55 7A
    // 9F received as 55 9F counts as 1 of 3.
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

CableTest UploadLink::TestCable(int portNumber, const PortDevices& devices)
{
    CableTest result;
    const LineClaim claim(work_, LineWork::CableTest);
    // The default result is returned: NotOpened with an empty device, which differs from a failed
    // open, where device and openError are taken from the port.
    if (!claim)
        return result;
    port_.setDevices(devices);
    pacer_.clearCut(); // a Stop of an earlier upload cuts none of these pauses
    ClosePort();
    if (!TestOpenPort(portNumber)) {
        result.device = port_.device();
        result.openError = port_.lastError();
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
    // Reads while sending, so that returning bytes are collected as they come; the pause works out
    // to 10 / 5 + 2 = 4 ms a byte.
    for (const char b : result.sent) {
        port_.write(std::uint8_t(b));
        pacer_.pause(kPollPauseMs / 5 + 2); // a little under the line's own 2.1 ms a byte
        for (int v = port_.read(); v != -1; v = port_.read())
            result.received.append(char(v & 0xFF));
    }
    // What is still on its way: up to a second, until all of it is back.
    for (int poll = 0; poll < 100 && result.received.size() < result.sent.size(); ++poll) {
        pacer_.pause(kPollPauseMs);
        for (int v = port_.read(); v != -1; v = port_.read())
            result.received.append(char(v & 0xFF));
    }
    ClosePort();
    // The order decides: an ACK among the returned bytes gives Controller even if other bytes are
    // damaged, because it is tested before Changed. A lone 06 gives Controller, while 63 of the 64
    // bytes without an ACK give Changed.
    result.outcome = result.received.isEmpty()                   ? CableTest::Outcome::Nothing
                     : result.received == result.sent            ? CableTest::Outcome::Passed
                     : result.received.contains(char(wire::ACK)) ? CableTest::Outcome::Controller
                                                                 : CableTest::Outcome::Changed;
    return result;
}

int UploadLink::FindSerialPort(const PortDevices& devices,
                               const std::function<void(int port)>& selectPort)
{
    const LineClaim claim(work_, LineWork::PortSearch);
    if (!claim)
        return -1;
    port_.setDevices(devices);
    message_ = {};
    pacer_.clearCut(); // a Stop of an earlier upload cuts none of these pauses
    // With four ports that open and stay silent, the search pauses for 200 + 4 * 400 = 1800 ms in
    // all.
    pacer_.pause(kSearchStartMs);
    const int found = TestSerial(selectPort);
    if (found < 1 || found > 4)
        message_ = LinkMessage{
            QStringLiteral("Error...No serial handshake found.  Check all connections."),
            kPortTestTitle, MsgIcon::Exclamation, true, LastFailureDetails()};
    else
        message_ = LinkMessage{QStringLiteral("Serial port %1 found. Port set.  ").arg(found),
                               kPortTestTitle, MsgIcon::Information, false, QString()};
    // The found port is only returned; serialPortNumber_ is left for the caller to set.
    return found >= 1 && found <= 4 ? found : -1;
}

} // namespace rpx
