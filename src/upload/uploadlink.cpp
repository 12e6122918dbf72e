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
    for (int poll = 0; poll < kReplyPolls; ++poll) {
        pacer_.pause(kPollPauseMs);
        pacer_.processEvents();
        const int value = port_.read();
        pacer_.processEvents();
        if (value != -1)
            return value & 0xFF;
    }
    return 255;
}

void UploadLink::SendPacket(int n)
{
    auto send = [&](int value, bool pause) {
        port_.write(value);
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

bool UploadLink::SendAllPackets()
{
    pacer_.processEvents();
    for (int n = 1; n <= kPacketCount; ++n) {
        view_.setStatusText(QStringLiteral("Uploading Packet %1").arg(n));
        SendPacket(n);
        if (const int reply = WaitForReply(); reply != wire::ACK) {
            failedPacket_ = n;
            failedPacketReply_ = reply;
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
    view_.setMenusEnabled(false);
    const QString remembered = view_.statusText();

    failedPacket_ = 0;
    const UploadOutcome outcome = UploadSteps();

    // Clean-up, whatever happened.
    view_.setStatusText(remembered);
    uploadBusy_ = false;
    view_.setMenusEnabled(true);
    pacer_.processEvents();
    ClosePort();
    return outcome;
}

UploadOutcome UploadLink::UploadSteps()
{
    ShowUploadStatus(1);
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
    ShowUploadStatus(4);
    if (!TestOpenPort(serialPortNumber_)) {
        ui_.message(PortOpenFailureText(), kUploadTitle, MsgIcon::Critical);
        return UploadOutcome::PortNotOpened;
    }

    port_.setControlLines(true);
    port_.reset();
    port_.write(wire::SOH);
    pacer_.pause(kBytePauseMs);
    pacer_.processEvents();
    const int reply = WaitForReply();
    ShowUploadStatus(5);
    if (reply != wire::ACK) {
        ShowUploadStatus(9);
        ui_.message(QStringLiteral("Serial Data Upload Fail. No ACK received. "), kUploadTitle,
                    MsgIcon::Critical);
        return UploadOutcome::NoAck;
    }
    ShowUploadStatus(6);
    if (!SendAllPackets()) {
        ShowUploadStatus(8);
        ui_.message(QStringLiteral("Serial Data Upload Fail.  "), kUploadTitle, MsgIcon::Critical);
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
    for (int p = 4; p >= 1; --p) {
        if (selectPort)
            selectPort(p);
        ClosePort();
        if (!TestOpenPort(p)) {
            ClosePort();
            continue;
        }
        port_.setControlLines(true);
        port_.reset();
        port_.write(wire::Probe);
        pacer_.pause(kProbeWaitMs);
        pacer_.processEvents();
        if (port_.read() == wire::ACK) {
            ClosePort();
            return p;
        }
    }
    ClosePort();
    return -1;
}

int UploadLink::FindSerialPort(const std::function<void(int port)>& selectPort)
{
    if (searchBusy_ || uploadBusy_)
        return -1;
    searchBusy_ = true;
    pacer_.pause(kSearchStartMs);
    const int found = TestSerial(selectPort);
    if (found < 1 || found > 4) {
        ui_.message(QStringLiteral("Error...No serial handshake found.  Check all connections."),
                    kPortTestTitle, MsgIcon::Exclamation);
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
