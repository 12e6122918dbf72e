#pragma once

#include "upload/history.h"
#include "upload/linkdiagnosis.h"
#include "upload/uploadimage.h"

#include <functional>
#include <QString>

namespace rpx {

class Configuration;
class Pacer;
class SerialPortControl;
class UiServices;

// Where the upload shows its progress: the main window's first status-bar panel, its progress
// bar (0 to 17) and its File and About menus.
class UploadView {
public:
    virtual ~UploadView() = default;
    [[nodiscard]] virtual QString statusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void setProgress(int value) = 0;
    virtual void setMenusEnabled(bool enabled) = 0;
    // A step worth saying to a screen reader as it comes: each step of the upload, and of the
    // packets the first, the last and each that completes another tenth (not one per packet).
    virtual void announceStep(const QString& text) { (void)text; }
};

enum class UploadOutcome {
    Completed,      // every packet acknowledged
    HeaderRejected, // entry 0 is not "RPX-410"
    PortNotOpened,  // the serial port could not be opened
    NoAck,          // no ACK to SOH
    PacketRejected, // a packet was not acknowledged
    InternalError,  // a value of the configuration could not be converted
    Busy,           // an upload was already running
    Stopped,        // the owner stopped it (StopUpload)
};

inline const QString kUploadTitle = QStringLiteral(" RPX-410 Serial Upload");
// The upload's message for a configuration whose entry 0 is not the header.
inline const QString kHeaderRejectedText = QStringLiteral("File Corrupted...Incorrect Header. ");
// What the controller needs after an upload that ended part way: it answered the start, so it
// is in programming mode, and it has not received the whole configuration.
inline const QString kPartUploadAdvice = QStringLiteral(
    "The controller is still in programming mode and did not receive the whole configuration: "
    "upload again, then return DIP switch 8 to the OFF position and recycle power to the "
    "controller.");
inline const QString kPortTestTitle = QStringLiteral(" RPX-410 Serial Port Test");
inline const QString kCableTestTitle = QStringLiteral("RPX-410 Cable Test");
// How to make the loopback the cable test needs.
inline const QString kLoopbackHowTo = QStringLiteral(
    "The cable test needs the far end of the cable looped back: fit a loopback plug, or join "
    "pins 2 and 3 at the controller's end of the cable (with nothing else connected). It then "
    "sends 64 bytes at 4800 bit/s, 8 data bits, no parity, 1 stop bit and reads them back.");

// The three answers of the cable test.
struct CableTest {
    enum class Outcome {
        NotOpened, // the port could not be opened
        Passed,    // every byte came back as sent: the adapter and the cable pass bytes
        Nothing,   // nothing came back: the adapter, its driver or the cable
        Changed,   // bytes came back changed or missing: noise, or the wrong speed
        Controller, // an ACK came back, which the pattern never holds: a controller answers
    };
    Outcome outcome = Outcome::NotOpened;
    QString device;
    QString openError;
    QByteArray sent;
    QByteArray received;
    // One sentence for a person, and the bytes for whoever wants them.
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString details() const;
};

// Sends the configuration to the controller over the serial port, and finds the port on which
// the interface module answers. Straight-line code paced by the pacer; the screen is reached
// only through the view and the user-interface services.
class UploadLink {
public:
    // serialPortNumber: the port to use, 1 to 4, owned by the caller (the editor's settings);
    // the port search changes it.
    UploadLink(Configuration& config, SerialPortControl& port, Pacer& pacer, UiServices& ui,
               UploadView& view, int& serialPortNumber);

    [[nodiscard]] int SerialPortNumber() const { return serialPortNumber_; }
    void SetSerialPortNumber(int port) { serialPortNumber_ = port; }
    // True from the start of an upload to its end, and while the port search runs.
    [[nodiscard]] bool UploadBusy() const { return uploadBusy_; }
    [[nodiscard]] bool SearchBusy() const { return searchBusy_; }
    // The port control's open result; 0 when the port is not open.
    [[nodiscard]] int PortOpenStatus() const { return portOpenStatus_; }
    // The controller image of the last upload.
    [[nodiscard]] const UploadImage& UploadBuffer() const { return uploadBuffer_; }
    // How the last image build ended.
    [[nodiscard]] const ImageResult& LastImageResult() const { return lastImageResult_; }
    // The packet (1 to 17) the last upload ended on, 0 for none, and the reply it got (255:
    // none came).
    [[nodiscard]] int FailedPacket() const { return failedPacket_; }
    [[nodiscard]] int FailedPacketReply() const { return failedPacketReply_; }
    // True when that reply was a byte that came back (0xFF included), false when none came.
    [[nodiscard]] bool FailedPacketAnswered() const { return failedPacketAnswered_; }
    // What the last completed upload sent, for the upload history (the file name is the
    // caller's to add).
    [[nodiscard]] const UploadRecord& CompletedUpload() const { return completed_; }
    // The record of the last upload that failed on the line (the port, the start, a packet):
    // what the link saw, for the upload history.
    [[nodiscard]] UploadRecord FailedUpload() const;

    // The whole upload with its messages. Returns how it ended.
    UploadOutcome UploadConfiguration();
    // Asks the running upload to stop (the owner's Stop): it ends at once, before its next byte
    // or within the pause it is in, closes the port and says what the controller needs now.
    // Does nothing when no upload runs.
    void StopUpload();
    // True once the running upload was asked to stop; false again when the next one starts.
    [[nodiscard]] bool StopRequested() const { return stopRequested_; }
    // The last upload was stopped after something was sent on the line: its record belongs
    // in the history (FailedUpload, marked stopped).
    [[nodiscard]] bool StoppedOnTheLine() const { return stoppedOnTheLine_; }
    // Shows status text n (1 to 9; any other number shows an empty text), lets pending events
    // run, pauses 800 ms; returns the text.
    QString ShowUploadStatus(int n);
    bool SendAllPackets();
    void SendPacket(int n);
    // The first byte received within about 2.5 s, or 255 when none came; ReplyCame() tells a
    // received 0xFF from none.
    int WaitForReply();
    [[nodiscard]] bool ReplyCame() const { return replyCame_; }
    bool TestOpenPort(int portNumber);
    void ClosePort();
    void ReportInternalError(int number);
    // "Serial Port n could not be opened." and the port control's reason, which names the
    // device.
    [[nodiscard]] QString PortOpenFailureText() const;

    // Tries ports 4 to 1 with the probe byte; returns the port that answered ACK, or -1.
    // selectPort is told of each port as it is tried.
    int TestSerial(const std::function<void(int port)>& selectPort);
    // The "Find Serial Port" action: a short pause, TestSerial, and its message. When the
    // user has closed the message of a successful search, SerialPortNumber is the port found
    // (the caller shows it as selected). Returns the port found, or -1. Does nothing (returns
    // -1) while a search or an upload runs.
    int FindSerialPort(const std::function<void(int port)>& selectPort);
    // The cable test on port portNumber (a loopback at the far end): 64 bytes of a known
    // pattern sent and read back. Does nothing (NotOpened, no device) while a search or an
    // upload runs.
    CableTest TestCable(int portNumber);

    static QString StatusText(int n, int portNumber);

    // What the link saw at its last failure (an upload's or the port search's), and the same
    // as the details its message carries. Adapters are described from ports (the system's
    // list when not set).
    [[nodiscard]] const LinkFailure& LastFailure() const { return lastFailure_; }
    [[nodiscard]] QString LastFailureDetails() const;
    void setPortLister(const PortLister* ports) { ports_ = ports; }

private:
    UploadOutcome UploadSteps();
    // The reply that was not ACK, with whatever else comes right after it; empty when none
    // came.
    QByteArray ReplyBytes(int first, bool came);
    // The failure of an upload on the port in use, at step, after sending sent.
    void NoteUploadFailure(const QString& step, const QByteArray& sent, const QByteArray& back,
                           bool opened);
    QByteArray PacketBytes(int n) const;
    // The end of an upload its owner stopped: nothing sent yet (portOpened false), or
    // stopped at packet (0: at the start, SOH) after sending sent; its message.
    UploadOutcome EndStopped(bool portOpened, int packet, const QByteArray& sent);

    Configuration& config_;
    SerialPortControl& port_;
    Pacer& pacer_;
    UiServices& ui_;
    UploadView& view_;
    int& serialPortNumber_;
    int portOpenStatus_ = 0;
    bool uploadBusy_ = false;
    bool searchBusy_ = false;
    UploadImage uploadBuffer_{};
    ImageResult lastImageResult_;
    int failedPacket_ = 0;
    int failedPacketReply_ = 255;
    bool failedPacketAnswered_ = false;
    bool replyCame_ = false;
    bool stopRequested_ = false;
    bool stoppedOnTheLine_ = false;
    QByteArray packetSent_; // the bytes of the packet being sent, as far as they went
    UploadRecord completed_;
    LinkFailure lastFailure_;
    const PortLister* ports_ = nullptr;
};

} // namespace rpx
