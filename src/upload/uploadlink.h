#pragma once

#include "base/uiservices.h"
#include "upload/history.h"
#include "upload/linkdiagnosis.h"
#include "upload/serialport.h"
#include "upload/uploadimage.h"

#include <atomic>
#include <functional>
#include <QString>
#include <utility>

namespace rpx {

class Pacer;
class SerialPortControl;

// Where the upload shows its progress as it goes: the main window's first status-bar panel and
// its progress bar (0 to 17). The link calls it from the thread it runs on.
class UploadView {
public:
    virtual ~UploadView() = default;
    virtual void setStatusText(const QString& text) = 0;
    virtual void setProgress(int value) = 0;
    // A step on the way, which a screen reader may be told of ("Uploading Packet 3 of 17"):
    // each step before the packets and each packet. The outcome is not one: the message that
    // ends the upload says it. The view decides how often a screen reader hears of them.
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
// A stop before the controller answered the start: it may not be in programming mode at all.
inline const QString kUnansweredStartAdvice = QStringLiteral(
    "The controller had not answered the start of the upload and received none of the "
    "configuration. Upload again when it is ready; if DIP switch 8 is on, return it to the OFF "
    "position afterwards and recycle power to the controller.");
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
        NotOpened,  // the port could not be opened
        Passed,     // every byte came back as sent: the adapter and the cable pass bytes
        Nothing,    // nothing came back: the adapter, its driver or the cable
        Changed,    // bytes came back changed or missing: noise, or the wrong speed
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

// What the owner is told at the end of the wire's work: a message, with details for whoever
// wants to know more (what the link saw at a failure). Empty when nothing is to be told.
struct LinkMessage {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Information;
    bool withDetails = false; // shown with "Show Details...", printed on standard error
    QString details;
    [[nodiscard]] bool isEmpty() const { return text.isEmpty(); }
};
// Shows message on ui (nothing when it is empty).
void TellOwner(UiServices& ui, const LinkMessage& message);
// "Internal Error Reported. Error number n. ...": a value the image or the file could not take.
LinkMessage InternalErrorMessage(int number);

// Sends the configuration to the controller over the serial port, and finds the port on which
// the interface module answers. Straight-line code paced by the pacer, which the editor runs
// on the wire's own thread (`Wire`) and the command line runs as it is. It shows nothing
// itself: its progress goes to the view as it comes, and each piece of work ends with an
// outcome, the record of what the controller saw and the message for the owner, which the
// caller keeps and tells, in that order.
// What the serial line is doing: one piece of work at a time.
enum class LineWork { None, Upload, PortSearch, CableTest };

class UploadLink {
public:
    // serialPortNumber: the port to use, 1 to 4, owned by the caller (the editor's settings),
    // read as each piece of work starts; the caller sets the port a search found.
    UploadLink(SerialPortControl& port, Pacer& pacer, UploadView& view, int& serialPortNumber);

    [[nodiscard]] int SerialPortNumber() const { return serialPortNumber_; }
    void SetSerialPortNumber(int port) { serialPortNumber_ = port; }
    // The work the link is doing now (None between pieces of work).
    [[nodiscard]] LineWork work() const { return work_; }
    [[nodiscard]] bool UploadBusy() const { return work_ == LineWork::Upload; }
    [[nodiscard]] bool SearchBusy() const
    {
        return work_ == LineWork::PortSearch || work_ == LineWork::CableTest;
    }
    // The port control's open result; 0 when the port is not open.
    [[nodiscard]] int PortOpenStatus() const { return portOpenStatus_; }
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
    // The record of the last upload that failed on the line (the port, the start, a packet) or
    // was stopped there: what the link saw, timed when its outcome was known.
    [[nodiscard]] const UploadRecord& FailedUpload() const { return failed_; }
    // Given each record for the upload history the moment its outcome is known, before
    // anything more is shown or said: a completed upload, and one that failed or was stopped
    // on the line (nothing reached the line, or the configuration was refused: no record).
    // Called on the thread the upload runs on.
    void setRecordKeeper(std::function<void(const UploadRecord&)> keep)
    {
        keepRecord_ = std::move(keep);
    }
    // How the last upload ended.
    [[nodiscard]] UploadOutcome LastOutcome() const { return lastOutcome_; }
    // What the owner is to be told of the last piece of work (upload or port search).
    [[nodiscard]] const LinkMessage& OutcomeMessage() const { return message_; }

    // The whole upload of entries through the devices the port numbers name (taken by the
    // caller as the work starts). Returns how it ended; its record and message wait for the
    // caller.
    UploadOutcome UploadConfiguration(const Entries& entries, const PortDevices& devices);
    // Asks the running upload to stop (the owner's Stop), from any thread: it ends before its
    // next byte or within the pause it is in, and closes the port. Does nothing when no upload
    // runs.
    void StopUpload();
    // True once the running upload was asked to stop; false again when the next one starts.
    [[nodiscard]] bool StopRequested() const { return stopRequested_; }
    // The last upload was stopped after something was sent on the line: its record belongs
    // in the history (FailedUpload, marked stopped).
    [[nodiscard]] bool StoppedOnTheLine() const { return stoppedOnTheLine_; }
    // Shows status text n (1 to 9; any other number shows an empty text), pauses 800 ms;
    // returns the text.
    QString ShowUploadStatus(int n);
    bool SendAllPackets();
    void SendPacket(int n);
    // The first byte received within about 2.5 s, or 255 when none came; ReplyCame() tells a
    // received 0xFF from none.
    int WaitForReply();
    [[nodiscard]] bool ReplyCame() const { return replyCame_; }
    bool TestOpenPort(int portNumber);
    void ClosePort();
    // "Serial Port n could not be opened." and the port control's reason, which names the
    // device.
    [[nodiscard]] QString PortOpenFailureText() const;

    // Tries ports 4 to 1 with the probe byte; returns the port that answered ACK, or -1.
    // selectPort is told of each port as it is tried.
    int TestSerial(const std::function<void(int port)>& selectPort);
    // The "Find Serial Port" action: a short pause, then TestSerial; its message waits in
    // OutcomeMessage. Returns the port found (the caller makes it the port in use), or -1.
    // Does nothing (returns -1) while a search or an upload runs.
    int FindSerialPort(const PortDevices& devices, const std::function<void(int port)>& selectPort);
    // The cable test on port portNumber (a loopback at the far end): 64 bytes of a known
    // pattern sent and read back. Does nothing (NotOpened, no device) while a search or an
    // upload runs.
    CableTest TestCable(int portNumber, const PortDevices& devices);

    static QString StatusText(int n, int portNumber);

    // What the link saw at its last failure (an upload's or the port search's), and the same
    // as the details its message carries. Adapters are described from ports (the system's
    // list when not set).
    [[nodiscard]] const LinkFailure& LastFailure() const { return lastFailure_; }
    [[nodiscard]] QString LastFailureDetails() const;
    void setPortLister(const PortLister* ports) { ports_ = ports; }

private:
    UploadOutcome UploadSteps(const Entries& entries);
    // A pause, unless the upload was asked to stop.
    void Pause(int ms);
    // The reply that was not ACK, with whatever else comes right after it; empty when none
    // came.
    QByteArray ReplyBytes(int first, bool came);
    // The failure of an upload on the port in use, at step, after sending sent.
    void NoteUploadFailure(const QString& step, const QByteArray& sent, const QByteArray& back,
                           bool opened);
    // The failed or stopped upload's record, at the moment its outcome is known.
    void RecordFailure(const Entries& entries);
    QByteArray PacketBytes(int n) const;
    // The end of an upload its owner stopped: nothing sent yet (portOpened false), or
    // stopped at packet (0: at the start, SOH) after sending sent; its message.
    UploadOutcome EndStopped(const Entries& entries, bool portOpened, int packet,
                             const QByteArray& sent);
    void Tell(const QString& text, MsgIcon icon, bool withDetails = false,
              const QString& details = {});

    SerialPortControl& port_;
    Pacer& pacer_;
    UploadView& view_;
    int& serialPortNumber_;
    int portOpenStatus_ = 0;
    // The line's work, claimed as a piece of work starts and freed as it ends, whichever way
    // it ends: a second piece meanwhile is refused.
    std::atomic<LineWork> work_ = LineWork::None;
    class LineClaim {
    public:
        LineClaim(std::atomic<LineWork>& work, LineWork kind) : work_(work)
        {
            LineWork none = LineWork::None;
            claimed_ = work_.compare_exchange_strong(none, kind);
        }
        ~LineClaim()
        {
            if (claimed_)
                work_ = LineWork::None;
        }
        LineClaim(const LineClaim&) = delete;
        LineClaim& operator=(const LineClaim&) = delete;
        explicit operator bool() const { return claimed_; }

    private:
        std::atomic<LineWork>& work_;
        bool claimed_ = false;
    };
    std::atomic<bool> stopRequested_ = false;
    UploadImage uploadBuffer_{};
    ImageResult lastImageResult_;
    int failedPacket_ = 0;
    int failedPacketReply_ = 255;
    bool failedPacketAnswered_ = false;
    bool replyCame_ = false;
    bool stoppedOnTheLine_ = false;
    bool startAnswered_ = false; // the controller acknowledged this upload's start
    UploadOutcome lastOutcome_ = UploadOutcome::Busy;
    QByteArray packetSent_; // the bytes of the packet being sent, as far as they went
    UploadRecord completed_;
    UploadRecord failed_;
    LinkMessage message_;
    std::function<void(const UploadRecord&)> keepRecord_;
    LinkFailure lastFailure_;
    const PortLister* ports_ = nullptr;
};

} // namespace rpx
