// The upload protocol and the port finder, against a scripted port on a virtual clock.
#include "config/configuration.h"
#include "config/settingsstore.h"
#include "support/fakes.h"
#include "support/testmain.h"
#include "upload/linkdiagnosis.h"
#include "upload/serialport.h"
#include "upload/uploadimage.h"
#include "upload/uploadlink.h"

#include <cstdlib>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace rpx;
using namespace rpx::test;

namespace {

struct Rig {
    EventLog log;
    VirtualPacer pacer{log};
    FakePort port{log, pacer};
    RecordingUi ui{log};
    RecordingView view{log};
    Configuration config;
    int portNumber = 1; // the editor's settings own it
    UploadLink link{port, pacer, view, portNumber};
    QList<UploadRecord> kept; // what the link gave for the upload history, as it gave it

    Rig()
    {
        config.LoadDefaults();
        link.setRecordKeeper([this](const UploadRecord& record) {
            log.add(
                QStringLiteral("record %1")
                    .arg(record.failed ? QStringLiteral("failed") : QStringLiteral("completed")));
            kept << record;
        });
    }
    // The upload of the configuration, then what the owner is told of it, as the editor and
    // the command line do.
    UploadOutcome upload()
    {
        const UploadOutcome outcome = link.UploadConfiguration(config.ControllerData, {});
        TellOwner(ui, link.OutcomeMessage());
        return outcome;
    }
    // The port search, its message, then the port found in use, as Setup does.
    int findPort(const std::function<void(int)>& selectPort = {})
    {
        const int found = link.FindSerialPort({}, selectPort);
        TellOwner(ui, link.OutcomeMessage());
        if (found > 0)
            link.SetSerialPortNumber(found);
        return found;
    }
};

// The 17 packets of an image, as the controller must receive them.
QByteArray Packets(const UploadImage& image)
{
    // Builds the expected bytes without using the link, so the test compares two separate workings
    // of the same format. A packet is 02, its number, 32 data bytes, the checksum and 03, which
    // makes 36 bytes.
    QByteArray out;
    for (int n = 1; n <= 17; ++n) {
        // The checksum covers the leading 02 and the packet number as well as the data. The
        // closing 03 is not part of it.
        int sum = 2 + n;
        out += char(0x02);
        out += char(n);
        for (int i = 0; i < 32; ++i) {
            // Packets count from 1 and image bytes from 0, so packet 1 carries bytes 0 to 31 and
            // packet 17 carries bytes 512 to 543.
            const int b = image[size_t(32 * (n - 1) + i)];
            out += char(b);
            sum += b;
        }
        // Only the low byte of the sum is sent. Packet 1 of the defaults adds up to 496, or 1f0 in
        // hex, and goes out as f0.
        out += char(sum & 0xFF);
        out += char(0x03);
    }
    return out;
}

// The pauses of the status texts given, then of one exchange.
QList<int> PacketPauses(int packets, bool lastAcked)
{
    QList<int> p;
    for (int n = 1; n <= packets; ++n) {
        for (int i = 0; i < 35; ++i)
            p << 20;
        if (n < packets || lastAcked)
            p << 50;
    }
    return p;
}

// Compared as a whole, so the two blanks before the first line end and each \r\n are part of what
// is checked.
const QString kCompleted =
    QStringLiteral("Serial Data Upload Completed with no errors.  \r\n\r\n"
                   "If you entered the RQX-410 RQX program by turning on \r\n"
                   "Dip Switch 8, return Dip Switch 8 to the OFF position\r\n"
                   "then recycle power to the controller.");

} // namespace

class TestUploadLink : public QObject {
    Q_OBJECT

private slots:
    void completeUpload()
    {
        Rig r;
        r.link.SetSerialPortNumber(3);
        QCOMPARE(r.upload(), UploadOutcome::Completed);

        UploadImage image{};
        QVERIFY(BuildUploadImage(r.config.ControllerData, image).ok);
        QCOMPARE(r.port.wire.toHex(' '), (QByteArray(1, 0x01) + Packets(image)).toHex(' '));
        QCOMPARE(r.port.wire.size(), 1 + 17 * 36);
        // The checksum goes to the port whole; only the port reduces it to a byte.
        QCOMPARE(r.port.writtenValues[1 + 34], 2 + 1 + 0xb9 + 0x89 + 0x0f + 0x55 + 7 + 4 + 8 + 2 +
                                                   6 + 1 + 9 + 3 + 3 + 3 + 6 + 2 + 3 + 3 + 8 + 3);

        // Opening order, then the start of the transfer.
        const QStringList head = r.log.lines.mid(r.log.lines.indexOf("speed 4800"), 8);
        QCOMPARE(head, (QStringList{"speed 4800", "line 0", "port 3", "open 3", "lines 1", "reset",
                                    "write 1", "pause 20"}));

        QList<int> pauses{800, 800, 800, 800, 20, 800, 800}; // the reply is there at once
        pauses += PacketPauses(17, true);
        pauses << 800;
        QCOMPARE(r.pacer.pauses, pauses);

        QStringList statuses{
            "Preparing for data upload",         "Populating and converting upload BYTE buffer",
            "Upload BYTE buffer populated OK",   "Attempting to open Serial Port 3",
            "Sending SOH...awaiting ACK return", "ACK received and verified"};
        for (int n = 1; n <= 17; ++n)
            statuses << QStringLiteral("Uploading Packet %1").arg(n);
        statuses << "Upload Checksum Compare OK";
        QCOMPARE(r.view.statuses, statuses);
        // A screen reader may hear of each step on the way and of each packet (the window says
        // them at its own pace); the outcome is the message's to say.
        QStringList steps{
            "Preparing for data upload",         "Populating and converting upload BYTE buffer",
            "Upload BYTE buffer populated OK",   "Attempting to open Serial Port 3",
            "Sending SOH...awaiting ACK return", "ACK received and verified"};
        for (int n = 1; n <= 17; ++n)
            steps << QStringLiteral("Uploading Packet %1 of 17").arg(n);
        QCOMPARE(r.view.announced, steps);

        QList<int> progress;
        for (int n = 1; n <= 17; ++n)
            progress << n;
        progress << 0;
        QCOMPARE(r.view.progress, progress);
        QCOMPARE(r.ui.messages.size(), 1);
        QCOMPARE(r.ui.messages[0].text, kCompleted);
        QCOMPARE(r.ui.messages[0].title, QStringLiteral(" RPX-410 Serial Upload"));
        QCOMPARE(r.ui.messages[0].icon, MsgIcon::Information);

        // A reset after every acknowledged packet; the port closed at the outcome, the record
        // kept at once, and only then the last status and its pause, then the message.
        QCOMPARE(r.log.with("reset").size(), 1 + 17);
        QCOMPARE(r.log.lines.mid(r.log.lines.size() - 5),
                 (QStringList{"close", "record completed", "status Upload Checksum Compare OK",
                              "pause 800", "message " + kCompleted}));
        QCOMPARE(r.kept.size(), 1);
        QCOMPARE(r.kept[0].entries, r.config.ControllerData);
        QCOMPARE(r.kept[0].image.size(), 17 * 32);
        QVERIFY(!r.port.isOpen);
        QVERIFY(!r.link.UploadBusy());
        QCOMPARE(r.link.PortOpenStatus(), 0);
    }

    void checksumOfEmptyPacket()
    {
        Rig r;
        r.config.ControllerData[35].clear(); // packet 17 carries only the CW field
        QCOMPARE(r.upload(), UploadOutcome::Completed);
        // The last 36 bytes on the wire are packet 17. Byte 1 is its number and byte 34 its
        // checksum. With all 32 data bytes zero the sum is 2 + 17 = 19.
        const QByteArray last = r.port.wire.right(36);
        QCOMPARE(int(last[1]), 17);
        QCOMPARE(int(quint8(last[34])), 19);
    }

    void windowsSerialPortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("serialPort");
        QTest::newRow("COM1") << "COM1" << true;
        QTest::newRow("com5, lower case") << "com5" << true;
        QTest::newRow("COM10 and above") << "COM10" << true;
        QTest::newRow("COM256") << "COM256" << true;
        // In the C++ literal each backslash is doubled, so the name tested is \\.\COM12.
        QTest::newRow("the device path") << "\\\\.\\COM12" << true;
        QTest::newRow("COM0") << "COM0" << false;
        QTest::newRow("COM257") << "COM257" << false;
        QTest::newRow("COM05") << "COM05" << false;
        QTest::newRow("COM") << "COM" << false;
        QTest::newRow("COM1 and more") << "COM1:" << false;
        QTest::newRow("a disk") << "\\\\.\\PhysicalDrive0" << false;
        QTest::newRow("NUL") << "NUL" << false;
        QTest::newRow("CON") << "CON" << false;
        QTest::newRow("a file") << "C:\\Users\\owner\\site.410" << false;
        // It starts like a valid port path but goes on after the number. A check of the beginning
        // alone would let it through.
        QTest::newRow("another device path") << "\\\\.\\COM1\\..\\PhysicalDrive0" << false;
        // U+0661 is a digit to Unicode-aware tests such as QChar::isDigit, so only the plain
        // digits 0 to 9 may be accepted.
        QTest::newRow("Arabic-Indic digits") << QString("COM") + QChar(0x0661) << false;
        QTest::newRow("a Linux device") << "/dev/ttyUSB0" << false;
    }

    void windowsSerialPortNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, serialPort);
        QCOMPARE(IsWindowsSerialPortName(name), serialPort);
    }

    void windowsAdapters_data()
    {
        // What SetupAPI gives for a few real adapters, and how the editor labels and
        // remembers them.
        QTest::addColumn<QStringList>("properties"); // port, friendly, bus, maker, instance
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stableName");
        QTest::addColumn<int>("vendor");
        QTest::newRow("FTDI") << QStringList{"COM5", "USB Serial Port (COM5)", "FT232R USB UART",
                                             "FTDI", "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000"}
                              << "FT232R USB UART, FTDI, A50285BI (COM5)"
                              << "USB:0403:6001:A50285BI" << 0x0403;
        QTest::newRow("Prolific, no serial number")
            << QStringList{"COM3", "Prolific USB-to-Serial Comm Port (COM3)",
                           "USB-Serial Controller", "Prolific",
                           "USB\\VID_067B&PID_2303\\5&2B1E3C9F&0&2"}
            << "USB-Serial Controller, Prolific (COM3)"
            << "" << 0x067B;
        QTest::newRow("CP210x") << QStringList{"COM4",
                                               "Silicon Labs CP210x USB to UART Bridge (COM4)",
                                               "CP2102 USB to UART Bridge Controller",
                                               "Silicon Labs", "USB\\VID_10C4&PID_EA60\\0001"}
                                << "CP2102 USB to UART Bridge Controller, Silicon Labs, 0001 (COM4)"
                                << "USB:10C4:EA60:0001" << 0x10C4;
        QTest::newRow("CH340, no bus description")
            << QStringList{"COM12", "USB-SERIAL CH340 (COM12)", "", "wch.cn",
                           "USB\\VID_1A86&PID_7523\\5&3753427A&0&1"}
            << "USB-SERIAL CH340, wch.cn (COM12)"
            << "" << 0x1A86;
        QTest::newRow("the computer's own port")
            << QStringList{"COM1", "Communications Port (COM1)", "", "(Standard port types)",
                           "ACPI\\PNP0501\\1"}
            << "Communications Port, (Standard port types) (COM1)"
            << "" << -1;
        QTest::newRow("markup and a newline in a name, shown as they are")
            << QStringList{"COM9", "<b>Port</b>\n(COM9)", "", "", "USB\\VID_0403&PID_6015\\X1"}
            << "<b>Port</b>\n(COM9), X1 (COM9)"
            << "USB:0403:6015:X1" << 0x0403;
    }

    void windowsAdapters()
    {
        QFETCH(QStringList, properties);
        QFETCH(QString, label);
        QFETCH(QString, stableName);
        QFETCH(int, vendor);
        // The five properties are passed by position, in the order named at the column: port,
        // friendly name, bus description, maker, instance path. Swapping two of them still
        // compiles.
        const PortDescription port = PortFromWindowsProperties(
            {properties[0], properties[1], properties[2], properties[3], properties[4]});
        QCOMPARE(port.device, properties[0]);
        QCOMPARE(PortLabel(port), label);
        QCOMPARE(port.stableName, stableName);
        QCOMPARE(port.vendorId, vendor);
        QCOMPARE(port.usb, vendor >= 0);
        // The stable name is what gets remembered. A port without one is remembered by its device
        // name, which may belong to another adapter after a replug.
        QCOMPARE(RememberedName(port), stableName.isEmpty() ? properties[0] : stableName);
    }

    void adapterRememberedByItsIdentity()
    {
        // Chosen for port 2 while it was COM5; after a replug Windows calls it COM8.
        QTemporaryDir dir;
        // The folder is declared before the store, so the store is destroyed first, while its
        // file's folder still exists.
        auto store = SettingsStore::AtFile(dir.filePath("settings.ini"));
        store->setValue(kEditorSection, SerialPortDeviceKey(2), "USB:0403:6001:A50285BI");
        FakePortLister ports;
        ports.list << PortFromWindowsProperties({"COM8", "USB Serial Port (COM8)",
                                                 "FT232R USB UART", "FTDI",
                                                 "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000"});
        // The stored identity is matched against the stable names of the ports listed now, and the
        // answer is the present device name. The number COM5 plays no part.
        QCOMPARE(SerialDeviceForPort(2, store.get(), ports), QStringLiteral("COM8"));
        // Unplugged: the identity stays as it was chosen.
        ports.list.clear();
        // With no match the stored text comes back as it is. Another port is not chosen instead,
        // and plugging the adapter in again makes the same setting work.
        QCOMPARE(SerialDeviceForPort(2, store.get(), ports),
                 QStringLiteral("USB:0403:6001:A50285BI"));
    }

    // Each row breaks one thing and leaves the rest in working order. In the packet and write
    // columns -1 means that the fault does not occur. The expected values cover the outcome, the
    // message, the last status and the exact number of bytes that reached the wire.
    void failures_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("timer"); // entry 20
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("answerSoh");
        QTest::addColumn<int>("nakPacket");
        QTest::addColumn<int>("silentPacket");
        QTest::addColumn<int>("goneAtWrite");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message"); // empty: no message
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lastStatus"); // the last status before the restore
        QTest::addColumn<int>("bytesSent");
        QTest::addColumn<int>("failedPacket"); // and the reply it got (255: none)
        QTest::addColumn<int>("failedReply");

        const QString upload = " RPX-410 Serial Upload";
        const QString internal13 = "Internal Error Reported. Error number 13. \r\n"
                                   "Try another file or construct a new one by loading defaults.";
        // The header must match exactly: a blank at the end is enough to refuse the file, and so
        // is lower case in the next row. Both are found before the port opens, so no byte is sent.
        QTest::newRow("header with trailing blank")
            << "RPX-410 "
            << "180" << true << true << -1 << -1 << -1 << int(UploadOutcome::HeaderRejected)
            << "File Corrupted...Incorrect Header. " << 16 << upload << "Preparing for data upload"
            << 0 << 0 << 255;
        QTest::newRow("header in lower case")
            << "rpx-410"
            << "180" << true << true << -1 << -1 << -1 << int(UploadOutcome::HeaderRejected)
            << "File Corrupted...Incorrect Header. " << 16 << upload << "Preparing for data upload"
            << 0 << 0 << 255;
        // Entry 20 is a long timer, and "3 min" is no number, so the image cannot be built. This
        // is the one row whose message has an empty title.
        QTest::newRow("value not convertible")
            << "RPX-410"
            << "3 min" << true << true << -1 << -1 << -1 << int(UploadOutcome::InternalError)
            << internal13 << 16 << ""
            << "Populating and converting upload BYTE buffer" << 0 << 0 << 255;
        QTest::newRow("port does not open")
            << "RPX-410"
            << "180" << false << true << -1 << -1 << -1 << int(UploadOutcome::PortNotOpened)
            << "Serial Port 1 could not be opened.\r\n/dev/fake1: refused" << 16 << upload
            << "Attempting to open Serial Port 1" << 0 << 0 << 255;
        // Only the SOH went out. No packet was begun, so the failed packet is 0 and its reply is
        // not compared.
        QTest::newRow("no ACK to SOH")
            << "RPX-410"
            << "180" << true << false << -1 << -1 << -1 << int(UploadOutcome::NoAck)
            << "Serial Data Upload Fail. No ACK received. " << 16 << upload << "ACK not received"
            << 1 << 0 << 255;
        // The SOH and five whole packets went out: 1 + 5 * 36 = 181 bytes. The reply 21 is the NAK
        // byte, 15 in hex. A refused packet is not sent again.
        QTest::newRow("packet 5 refused")
            << "RPX-410"
            << "180" << true << true << 5 << -1 << -1 << int(UploadOutcome::PacketRejected)
            << "Serial Data Upload Fail.  " << 16 << upload << "Upload Checksum Does Not Compare"
            << 1 + 5 * 36 << 5 << 21;
        // Same outcome and message as a refusal. Only the reply tells them apart: 255 means that
        // nothing came back.
        QTest::newRow("packet 5 unanswered")
            << "RPX-410"
            << "180" << true << true << -1 << 5 << -1 << int(UploadOutcome::PacketRejected)
            << "Serial Data Upload Fail.  " << 16 << upload << "Upload Checksum Does Not Compare"
            << 1 + 5 * 36 << 5 << 255;
        // Write 40 fails, so 39 bytes went. The SOH and packet 1 take 37 of them, which leaves two
        // bytes of packet 2, so packet 2 is the one reported.
        QTest::newRow("device goes away while sending")
            << "RPX-410"
            << "180" << true << true << -1 << -1 << 40 << int(UploadOutcome::PacketRejected)
            << "Serial Data Upload Fail.  " << 16 << upload << "Upload Checksum Does Not Compare"
            << 39 << 2 << 255;
    }

    void failures()
    {
        QFETCH(QString, header);
        QFETCH(QString, timer);
        QFETCH(bool, opens);
        QFETCH(bool, answerSoh);
        QFETCH(int, nakPacket);
        QFETCH(int, silentPacket);
        QFETCH(int, goneAtWrite);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, lastStatus);
        QFETCH(int, bytesSent);
        QFETCH(int, failedPacket);
        QFETCH(int, failedReply);

        Rig r;
        r.config.ControllerData[0] = header;
        r.config.ControllerData[20] = timer;
        // With no port in the set, the attempt to open port 1 fails.
        if (!opens)
            r.port.openable.clear();
        r.port.answerSoh = answerSoh;
        r.port.nakPacket = nakPacket;
        r.port.silentPacket = silentPacket;
        r.port.goneAtWriteNumber = goneAtWrite;

        QCOMPARE(int(r.upload()), outcome);
        if (message.isEmpty()) {
            QVERIFY(r.ui.messages.isEmpty());
        } else {
            QCOMPARE(r.ui.messages.size(), 1);
            QCOMPARE(r.ui.messages[0].text, message);
            QCOMPARE(int(r.ui.messages[0].icon), icon);
            QCOMPARE(r.ui.messages[0].title, title);
        }
        QCOMPARE(r.port.wire.size(), bytesSent);
        QCOMPARE(r.link.FailedPacket(), failedPacket);
        // The reply has a meaning only when a packet failed.
        if (failedPacket)
            QCOMPARE(r.link.FailedPacketReply(), failedReply);
        QVERIFY(!r.view.statuses.isEmpty());
        QCOMPARE(r.view.statuses.last(), lastStatus);

        // Every path clears the busy flag and leaves the port closed.
        QVERIFY(!r.link.UploadBusy());
        QVERIFY(!r.port.isOpen);
        QCOMPARE(r.link.PortOpenStatus(), 0);
        // The list stays empty when the upload ended before the port was open: a bad header, a
        // value that cannot be converted, or a port that does not open. There is no "close" to
        // look for in those cases.
        if (!r.port.opened.isEmpty()) {
            // Closed at the outcome: nothing went to the line after it, and the owner was told
            // only after it.
            const qsizetype closed = r.log.lines.lastIndexOf(QStringLiteral("close"));
            QVERIFY(closed >= 0);
            for (const QString& line : r.log.lines.mid(closed))
                QVERIFY2(!line.startsWith("write") && !line.startsWith("open"), qPrintable(line));
            // A message found before the close would mean that the port stays open for as long as
            // the owner takes to answer it.
            QVERIFY(r.log.lines.indexOf(QRegularExpression("message .*")) > closed);
        }
        // The list may be empty when no packet got as far as an ACK. Otherwise the failure must
        // have put the progress back to 0.
        if (!r.view.progress.isEmpty())
            QCOMPARE(r.view.progress.last(), 0);
    }

    void noAckWaitsTheFullTimeOut()
    {
        Rig r;
        r.port.answerSoh = false;
        qint64 sohAt = -1;
        r.pacer.onPause = [&r, &sohAt] {
            if (sohAt < 0 && r.port.wire.size() == 1)
                sohAt = r.pacer.now;
        };
        r.upload();
        QCOMPARE(r.port.wire, QByteArray(1, 0x01)); // nothing after the SOH
        // 2.51 s from the SOH's own pause (20 ms) on, in the port's waits of at most 0.1 s
        // (Stop is seen within that), not in polls.
        int waited = 0;
        for (const int w : r.port.waits) {
            QVERIFY(w > 0 && w <= 100);
            waited += w;
        }
        QCOMPARE(waited, 2510);
        QCOMPARE(r.port.waits.size(), 26);
        QVERIFY(r.log.with("read").size() < 60);
    }

    // A reply is taken the moment it comes, whenever within the time-out it comes.
    void lateRepliesTakenAsTheyCome_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("1 ms") << 1;
        QTest::newRow("between two looks") << 1234;
        QTest::newRow("a packet's last ms") << 2510;
        QTest::newRow("too late") << 2531; // the start's wait begins after its 20 ms
    }
    void lateRepliesTakenAsTheyCome()
    {
        QFETCH(int, delayMs);
        Rig r;
        r.port.replyDelayMs = delayMs;
        const UploadOutcome outcome = r.upload();
        if (delayMs > 2530) {
            QVERIFY(outcome != UploadOutcome::Completed);
            QCOMPARE(r.port.wire, QByteArray(1, 0x01));
            return;
        }
        QCOMPARE(outcome, UploadOutcome::Completed);
        // Each of the 18 replies waited for exactly its delay (no wait rounded up to a poll),
        // in waits of at most 0.1 s.
        for (const int w : r.port.waits)
            QVERIFY(w > 0 && w <= 100);
        // The upload's own pauses (18370 ms: the steps, the bytes, the acknowledgments), the 17
        // packets' delays and what of the start's delay its own 20 ms pause left, not a
        // millisecond more.
        qint64 total = 0;
        for (const int p : r.pacer.pauses)
            total += p;
        QCOMPARE(total, 18370 + 17 * qint64(delayMs) + std::max(0, delayMs - 20));
    }

    void packetFiveProgress()
    {
        Rig r;
        r.port.nakPacket = 5;
        r.upload();
        // The progress counts acknowledged packets, so 5 is missing although packet 5 was sent in
        // full. The 0 comes from the clean-up after the failure.
        QCOMPARE(r.view.progress, (QList<int>{1, 2, 3, 4, 0}));
    }

    void busyDuringUpload()
    {
        Rig r;
        int checked = 0;
        // The hook runs inside a pause of the outer upload, which is how a second request can
        // arrive while the first is still on its way.
        r.pacer.onPause = [&] {
            // The test is for equality, so the block runs once. Eight pauses come before packet 1
            // and 37 belong to each acknowledged packet, so pause 100 falls within packet 3 (8 + 2
            // * 37 = 82).
            if (r.pacer.pauses.size() == 100) {
                QVERIFY(r.link.UploadBusy());
                const int before = int(r.port.wire.size());
                QCOMPARE(r.upload(), UploadOutcome::Busy);
                QCOMPARE(r.findPort({}), -1);
                // A refused request must put nothing on the line: a stray probe byte in the middle
                // of a packet would spoil it.
                QCOMPARE(int(r.port.wire.size()), before);
                ++checked;
            }
        };
        QCOMPARE(r.upload(), UploadOutcome::Completed);
        QCOMPARE(checked, 1);
        // The refused upload and the refused search add no message of their own. The one counted
        // here is that of the completed upload.
        QCOMPARE(r.ui.messages.size(), 1);
    }

    // Stop, by the owner, at any moment: not one byte or pause more, the port closed, and a
    // message saying where it stopped and what the controller needs now.
    void stopUpload_data()
    {
        QTest::addColumn<int>("stopAtByte"); // once this many bytes went; 0: at the first pause
        QTest::addColumn<bool>("answerSoh");
        QTest::addColumn<int>("silentPacket");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message"); // the text up to the advice, if any
        QTest::addColumn<bool>("onTheLine");
        QTest::addColumn<int>("failedPacket");
        QTest::addColumn<QString>("sawSent");
        QTest::addColumn<int>("lastShown"); // the last packet the status showed

        QTest::newRow("before the port opens")
            << 0 << true << -1 << int(UploadOutcome::Stopped)
            << "Upload stopped before anything was sent.\r\n\r\nThe controller has received "
               "nothing of this upload."
            << false << 0 << "" << 0;
        QTest::newRow("waiting for the answer to the start")
            << 1 << false << -1 << int(UploadOutcome::Stopped)
            << "Upload stopped at the start of the upload (SOH)." << true << 0 << "sent 01;" << 0;
        QTest::newRow("in the middle of packet 5")
            << 1 + 4 * 36 + 3 << true << -1 << int(UploadOutcome::Stopped)
            << "Upload stopped at packet 5 of 17." << true << 5 << "sent 02 05 05;" << 5;
        // In the pause after packet 5's ACK: packet 6 is never begun, nor shown.
        QTest::newRow("between packets 5 and 6")
            << -(1 + 5 * 36) << true << -1 << int(UploadOutcome::Stopped)
            << "Upload stopped at packet 6 of 17." << true << 6 << "sent nothing;" << 5;
        // The answer comes as Stop is pressed: no pause after it, and packet 6 never begins.
        QTest::newRow("packet 5 answered as Stop is pressed")
            << 1 + 5 * 36 << true << -1 << int(UploadOutcome::Stopped)
            << "Upload stopped at packet 6 of 17." << true << 6 << "sent nothing;" << 5;
        QTest::newRow("waiting for the answer to packet 17")
            << 1 + 17 * 36 << true << 17 << int(UploadOutcome::Stopped)
            << "Upload stopped at packet 17 of 17." << true << 17 << "sent 02 11 " << 17;
        QTest::newRow("after the last packet was acknowledged: complete")
            << 1 + 17 * 36 << true << -1 << int(UploadOutcome::Completed)
            << "Serial Data Upload Completed with no errors.  " << false << 0 << "" << 17;
    }
    void stopUpload()
    {
        QFETCH(int, stopAtByte);
        QFETCH(bool, answerSoh);
        QFETCH(int, silentPacket);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(bool, onTheLine);
        QFETCH(int, failedPacket);
        QFETCH(QString, sawSent);
        QFETCH(int, lastShown);
        // A negative count: once that many bytes went, in the pause after the ACK.
        const bool afterAck = stopAtByte < 0;
        stopAtByte = std::abs(stopAtByte);

        Rig r;
        FakePortLister none;
        r.link.setPortLister(&none);
        r.port.answerSoh = answerSoh;
        r.port.silentPacket = silentPacket;
        qsizetype pausesAtStop = -1;
        r.pacer.onPause = [&] {
            if (pausesAtStop < 0 && r.port.wire.size() >= stopAtByte &&
                (!afterAck || r.pacer.pauses.last() == 50)) {
                r.link.StopUpload();
                QVERIFY(r.link.StopRequested());
                pausesAtStop = r.pacer.pauses.size();
            }
        };
        QCOMPARE(int(r.upload()), outcome);
        QCOMPARE(r.ui.messages.size(), 1);
        QVERIFY2(r.ui.messages[0].text.startsWith(message), qPrintable(r.ui.messages[0].text));
        QCOMPARE(r.ui.messages[0].title, QStringLiteral(" RPX-410 Serial Upload"));
        QCOMPARE(r.link.StoppedOnTheLine(), onTheLine);
        int shown = 0;
        for (const QString& status : r.view.statuses) {
            if (status.startsWith("Uploading Packet "))
                shown = status.mid(17).toInt();
        }
        QCOMPARE(shown, lastShown);
        if (outcome == int(UploadOutcome::Completed))
            return;
        // At once: not one pause or byte after the stop.
        QCOMPARE(r.pacer.pauses.size(), pausesAtStop);
        QCOMPARE(r.port.wire.size(), qsizetype(stopAtByte));
        QVERIFY(!r.port.isOpen);
        QVERIFY(!r.link.UploadBusy());
        QVERIFY(r.view.statuses.contains(message.section(QLatin1Char('\r'), 0, 0)));
        if (!onTheLine) {
            QVERIFY(r.kept.isEmpty()); // the controller saw nothing: no record
            QVERIFY(r.port.opened.isEmpty());
            QCOMPARE(int(r.ui.messages[0].icon), int(MsgIcon::Information));
            return;
        }
        // What the controller needs now, and what the link saw: a stop, not a fault. A
        // controller that never answered the start may not be in programming mode at all.
        QCOMPARE(r.ui.messages[0].text,
                 message + (answerSoh
                                ? "\r\n\r\nThe controller is still in programming mode and did "
                                  "not receive the whole configuration: upload again, then "
                                  "return DIP switch 8 to the OFF position and recycle power to "
                                  "the controller."
                                : "\r\n\r\nThe controller had not answered the start of the "
                                  "upload and received none of the configuration. Upload again "
                                  "when it is ready; if DIP switch 8 is on, return it to the OFF "
                                  "position afterwards and recycle power to the controller."));
        QCOMPARE(int(r.ui.messages[0].icon), int(MsgIcon::Exclamation));
        // The stop is said by its message, not as a step as well.
        QVERIFY(!r.view.announced.isEmpty());
        QVERIFY2(!r.view.announced.last().contains("stopped"), qPrintable(r.view.announced.last()));
        // The port is closed before the message waits for the owner.
        const qsizetype closed = r.log.lines.indexOf(QStringLiteral("close"));
        QVERIFY(closed >= 0);
        QCOMPARE(r.log.lines.indexOf(QStringLiteral("close"), closed + 1), -1);
        qsizetype said = 0;
        while (said < r.log.lines.size() && !r.log.lines[said].startsWith("message "))
            ++said;
        QVERIFY(closed < said);
        QCOMPARE(r.link.FailedPacket(), failedPacket);
        const QString details = r.ui.messages[0].details;
        QVERIFY2(details.contains(sawSent), qPrintable(details));
        QVERIFY2(details.endsWith("Stopped by its owner: nothing went wrong on the line."),
                 qPrintable(details));
        QVERIFY(!details.contains("Likely causes"));
        const UploadRecord record = r.link.FailedUpload();
        QVERIFY(record.failed);
        QVERIFY(record.stopped);
        // Kept for the history once, as the port closed, before the owner is told.
        QCOMPARE(r.kept.size(), 1);
        QVERIFY(r.kept[0].stopped);
        QCOMPARE(r.kept[0].step, record.step);
        const qsizetype keptAt = r.log.lines.indexOf(QStringLiteral("record failed"));
        QVERIFY(closed < keptAt && keptAt < said);
        QCOMPARE(record.step, message.mid(18).chopped(1)); // after "Upload stopped at "
        QTemporaryDir dir;
        QVERIFY(WriteUploadRecord(record, dir.path()).ok);
        const UploadHistory history = ReadUploadHistory(dir.path());
        QCOMPARE(history.records.size(), 1);
        QVERIFY(history.records[0].stopped);
        QCOMPARE(history.records[0].step, record.step);

        // The next upload starts afresh: nothing of the stop is left.
        r.pacer.onPause = nullptr;
        r.port.answerSoh = true;
        r.port.silentPacket = -1;
        QCOMPARE(r.upload(), UploadOutcome::Completed);
        QVERIFY(!r.link.StopRequested());
        QVERIFY(!r.link.StoppedOnTheLine());
    }

    void workAfterAStopPausesInFull_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("the port search") << "search";
        QTest::newRow("the cable test") << "cable";
        QTest::newRow("the next upload") << "upload";
    }
    void workAfterAStopPausesInFull()
    {
        // A Stop cuts the pauses of the upload it stops, and none of the work that follows.
        QFETCH(QString, work);
        Rig r;
        r.pacer.onPause = [&] {
            if (r.port.wire.size() >= 1 + 36)
                r.link.StopUpload();
        };
        QCOMPARE(r.upload(), UploadOutcome::Stopped);
        r.pacer.onPause = nullptr;
        r.port.answeringPort = 2;
        r.port.probeDelayMs = 300; // the answer comes only within a whole pause
        r.port.loopback = work == "cable";
        r.log.lines.clear();
        if (work == "search") {
            QCOMPARE(r.findPort(), 2);
        } else if (work == "cable") {
            QCOMPARE(r.link.TestCable(1, {}).outcome, CableTest::Outcome::Passed);
        } else {
            r.port.answeringPort = -1;
            QCOMPARE(r.upload(), UploadOutcome::Completed);
        }
        QVERIFY(!r.log.lines.isEmpty());
        QCOMPARE(r.log.with("pause").filter(" cut").size(), 0);
    }

    void stopWithoutAnUploadDoesNothing()
    {
        Rig r;
        r.link.StopUpload();
        // A request made while nothing runs is not kept. If it were, the next upload would stop at
        // its first pause.
        QVERIFY(!r.link.StopRequested());
        QCOMPARE(r.upload(), UploadOutcome::Completed);
    }

    void statusNumbers()
    {
        Rig r;
        r.link.SetSerialPortNumber(2);
        QCOMPARE(r.link.ShowUploadStatus(4), QStringLiteral("Attempting to open Serial Port 2"));
        // Numbers without a text give an empty string but pause for 800 like the others, so the
        // three calls leave three pauses.
        QCOMPARE(r.link.ShowUploadStatus(0), QString());
        QCOMPARE(r.link.ShowUploadStatus(10), QString());
        QCOMPARE(r.pacer.pauses, (QList<int>{800, 800, 800}));
    }

    // Ports are tried from 4 down to 1, and the search ends at the first that answers. The
    // selected column lists the ports offered to the caller, and the opened column those that
    // could be opened.
    void finder_data()
    {
        QTest::addColumn<QList<int>>("openable");
        QTest::addColumn<int>("module"); // port with the module, 0 for none
        QTest::addColumn<int>("probeDelay");
        QTest::addColumn<int>("found");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("opened");
        QTest::newRow("module on port 2")
            << QList<int>{1, 2, 3, 4} << 2 << 0 << 2 << QList<int>{4, 3, 2} << QList<int>{4, 3, 2};
        QTest::newRow("module on port 4")
            << QList<int>{1, 2, 3, 4} << 4 << 0 << 4 << QList<int>{4} << QList<int>{4};
        QTest::newRow("no module") << QList<int>{1, 2, 3, 4} << 0 << 0 << -1
                                   << QList<int>{4, 3, 2, 1} << QList<int>{4, 3, 2, 1};
        // The answer comes after 450 ms and the wait is 400, so port 3 is read too early. The
        // search goes on to the other ports and does not come back.
        QTest::newRow("late answer missed") << QList<int>{1, 2, 3, 4} << 3 << 450 << -1
                                            << QList<int>{4, 3, 2, 1} << QList<int>{4, 3, 2, 1};
        // An answer at exactly 400 ms still counts, so the limit is inclusive.
        QTest::newRow("answer just in time")
            << QList<int>{1, 2, 3, 4} << 3 << 400 << 3 << QList<int>{4, 3} << QList<int>{4, 3};
        // Ports 4, 3 and 2 are offered to the caller but do not open. They cost no probe and no
        // wait.
        QTest::newRow("ports that fail to open skipped")
            << QList<int>{1} << 1 << 0 << 1 << QList<int>{4, 3, 2, 1} << QList<int>{1};
    }

    void finder()
    {
        QFETCH(QList<int>, openable);
        QFETCH(int, module);
        QFETCH(int, probeDelay);
        QFETCH(int, found);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, opened);

        Rig r;
        r.link.SetSerialPortNumber(1);
        r.port.openable = QSet<int>(openable.begin(), openable.end());
        // 99 is none of the ports tried, so the fake port answers no probe.
        r.port.answeringPort = module == 0 ? 99 : module;
        r.port.probeDelayMs = probeDelay;
        QList<int> selections;
        bool portSetBeforeMessage = false;
        // Looks at the port number at the moment the message is shown. It must still be 1 then,
        // because the search itself only reports a port and findPort() sets the number afterwards.
        r.ui.onMessage = [&](const RecordingUi::Message&) {
            portSetBeforeMessage = r.link.SerialPortNumber() != 1 && found != 1;
        };
        QCOMPARE(r.findPort([&](int p) { selections << p; }), found);
        QCOMPARE(selections, selected);
        QCOMPARE(r.port.opened, opened);
        QVERIFY(!r.port.isOpen);
        QVERIFY(!r.link.SearchBusy());
        QVERIFY(!portSetBeforeMessage);
        // One probe byte, 55 in hex, for each port that opened, and nothing else on any line.
        QCOMPARE(r.port.wire, QByteArray(opened.size(), 0x55));
        // A short pause before the search, then one 400 ms wait per port that opened.
        QCOMPARE(r.pacer.pauses.first(), 200);
        QCOMPARE(r.pacer.pauses.count(400), opened.size());
        QCOMPARE(r.log.with("read").size(), opened.size()); // one read per port

        QCOMPARE(r.ui.messages.size(), 1);
        QCOMPARE(r.ui.messages[0].title, QStringLiteral(" RPX-410 Serial Port Test"));
        if (found > 0) {
            QCOMPARE(r.ui.messages[0].text,
                     QStringLiteral("Serial port %1 found. Port set.  ").arg(found));
            QCOMPARE(r.ui.messages[0].icon, MsgIcon::Information);
            QCOMPARE(r.link.SerialPortNumber(), found);
        } else {
            QCOMPARE(r.ui.messages[0].text,
                     QStringLiteral("Error...No serial handshake found.  Check all connections."));
            QCOMPARE(r.ui.messages[0].icon, MsgIcon::Exclamation);
            // A search that finds nothing leaves the earlier choice as it was.
            QCOMPARE(r.link.SerialPortNumber(), 1);
        }
    }

    void likelyCauses_data()
    {
        // What a port did, and the first cause the details give for it.
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("back");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("first");
        QTest::newRow("not opened")
            << false << QByteArray("\x55") << QByteArray() << int(LineBehaviour::NotOpened)
            << "No serial port could be opened";
        QTest::newRow("silent") << true << QByteArray("\x01") << QByteArray()
                                << int(LineBehaviour::Silent) << "not in programming mode";
        QTest::newRow("echo of the probe") << true << QByteArray("\x55") << QByteArray("\x55")
                                           << int(LineBehaviour::Echo) << "The line echoes";
        // What came back is shorter than what was sent but equal to its beginning, and that is
        // enough to call it an echo.
        QTest::newRow("echo of a packet, cut short")
            << true << QByteArray("\x02\x05\x10\x20") << QByteArray("\x02\x05")
            << int(LineBehaviour::Echo) << "The line echoes";
        QTest::newRow("other bytes") << true << QByteArray("\x01") << QByteArray("?x")
                                     << int(LineBehaviour::Other) << "Another device";
        // A NAK is classed with the other bytes, yet it leads to a cause of its own: a controller
        // that answers NAK is there, and what it received was damaged.
        QTest::newRow("NAK") << true << QByteArray("\x02\x05") << QByteArray("\x15")
                             << int(LineBehaviour::Other) << "arrived damaged";
    }

    void severalPortsFirstCause_data()
    {
        // A port search: what each port did, in the order tried, and the first cause. A NAK
        // anywhere says the controller is there, whatever a later port answered.
        QTest::addColumn<QList<QByteArray>>("backs"); // per port; "-" for not opened
        QTest::addColumn<QString>("first");
        QTest::newRow("NAK, then other bytes")
            << QList<QByteArray>{"\x15", "?x"} << "arrived damaged";
        QTest::newRow("other bytes, then NAK")
            << QList<QByteArray>{"?x", "\x15"} << "arrived damaged";
        QTest::newRow("not opened, then silent")
            << QList<QByteArray>{"-", ""} << "not in programming mode";
        QTest::newRow("silent, then other bytes")
            << QList<QByteArray>{"", "?x"} << "Another device";
    }

    void severalPortsFirstCause()
    {
        QFETCH(QList<QByteArray>, backs);
        QFETCH(QString, first);
        QList<PortTrial> trials;
        // The trials are numbered from 4 down, like the real search. The "-" only marks a port
        // that did not open, and its reply is replaced by an empty one.
        for (const QByteArray& back : backs) {
            PortTrial t;
            t.port = 4 - int(trials.size());
            t.device = QStringLiteral("/dev/ttyUSB%1").arg(t.port);
            t.opened = back != "-";
            t.sent = QByteArray("\x55");
            t.back = t.opened ? back : QByteArray();
            trials << t;
        }
        QVERIFY2(LikelyCauses(trials).first().contains(first),
                 qPrintable(LikelyCauses(trials).first()));
    }

    void whatTheDetailsSay_data()
    {
        // What the line did during an upload, and what the details (and the history record)
        // say of it: exactly what came back, or the system's reason when the port failed.
        QTest::addColumn<int>("answerEvery");  // a device answering every byte with it, or -1
        QTest::addColumn<int>("goneAtWrite");  // the adapter unplugged at this write, or -1
        QTest::addColumn<QString>("happened"); // in the details
        QTest::addColumn<QString>("first");    // the first likely cause
        QTest::newRow("a line that answers 0xFF")
            << 0xFF << -1 << "sent 01; came back instead of ACK (06): ff"
            << "Another device";
        QTest::newRow("a line that answers 0x00")
            << 0x00 << -1 << "sent 01; came back instead of ACK (06): 00"
            << "Another device";
        QTest::newRow("unplugged during packet 3")
            << -1 << 1 + 2 * 36 + 10 << "then the port failed: /dev/fake1: device went away"
            << "unplugged or failed";
        QTest::newRow("unplugged as SOH went") << -1 << 1
                                               << "then the port failed: /dev/fake1: device "
                                                  "went away"
                                               << "unplugged or failed";
        // The start acknowledged, then packet 1 answered with 0xFF: something came back.
        QTest::newRow("packet 1 answered with 0xFF")
            << -2 << -1 << "came back instead of ACK (06): ff"
            << "Another device";
    }

    void whatTheDetailsSay()
    {
        QFETCH(int, answerEvery);
        QFETCH(int, goneAtWrite);
        QFETCH(QString, happened);
        QFETCH(QString, first);
        Rig r;
        r.port.answerEvery = std::max(-1, answerEvery);
        r.port.goneAtWriteNumber = goneAtWrite;
        if (answerEvery == -2) {
            r.port.nakPacket = 1;
            r.port.nakByte = 0xFF;
        }
        const UploadOutcome outcome = r.upload();
        QVERIFY(outcome == UploadOutcome::NoAck || outcome == UploadOutcome::PacketRejected);
        const QString details = r.link.LastFailureDetails();
        QVERIFY2(details.contains(happened), qPrintable(details));
        QVERIFY2(!details.contains("nothing came back"), qPrintable(details));
        QVERIFY2(details.contains("Likely causes, most likely first:\n1. ") &&
                     details.section("1. ", 1).startsWith(
                         LikelyCauses(r.link.LastFailure().trials).first()),
                 qPrintable(details));
        QVERIFY2(LikelyCauses(r.link.LastFailure().trials).first().contains(first),
                 qPrintable(details));
        QCOMPARE(r.link.FailedUpload().seen, details); // what the history keeps
        if (outcome == UploadOutcome::PacketRejected && answerEvery >= 0) {
            QVERIFY(r.link.FailedPacketAnswered());
            QCOMPARE(r.link.FailedPacketReply(), answerEvery);
        }
    }

    // The causes a failed upload's details give first follow what the link saw: a controller
    // that answered the start is in programming mode, whatever went wrong after.
    void causesFollowWhatTheLinkSaw_data()
    {
        QTest::addColumn<bool>("answerSoh");
        QTest::addColumn<int>("silentPacket");
        QTest::addColumn<int>("nakPacket");
        QTest::addColumn<QString>("first");
        QTest::newRow("no answer to the start")
            << false << -1 << -1 << "The controller is not in programming mode";
        QTest::newRow("the start answered, packet 3 unanswered")
            << true << 3 << -1 << "answered the start of the upload and then went quiet";
        QTest::newRow("the start answered, packet 17 unanswered")
            << true << 17 << -1 << "answered the start of the upload and then went quiet";
        QTest::newRow("the start answered, packet 3 refused")
            << true << -1 << 3 << "arrived damaged";
    }
    void causesFollowWhatTheLinkSaw()
    {
        QFETCH(bool, answerSoh);
        QFETCH(int, silentPacket);
        QFETCH(int, nakPacket);
        QFETCH(QString, first);
        Rig r;
        FakePortLister none;
        r.link.setPortLister(&none);
        r.port.answerSoh = answerSoh;
        r.port.silentPacket = silentPacket;
        r.port.nakPacket = nakPacket;
        QVERIFY(r.upload() != UploadOutcome::Completed);
        const QString details = r.ui.messages.value(0).details;
        // Takes the text after "1. " at the start of a line, up to the next line end: the first
        // cause alone. Searching the whole text would also match causes further down the list.
        QVERIFY2(details.section("\n1. ", 1).section('\n', 0, 0).contains(first),
                 qPrintable(details));
        if (answerSoh) // it is in programming mode: nothing says otherwise
            QVERIFY2(!details.contains("not in programming mode"), qPrintable(details));
        // Another upload, its start unanswered, does not inherit the answer.
        r.port.answerSoh = false;
        r.port.silentPacket = -1;
        r.port.nakPacket = -1;
        // The second upload runs on the same link on purpose. An answer to the start that is still
        // remembered from the first would hide the most likely cause here.
        QVERIFY(r.upload() != UploadOutcome::Completed);
        QVERIFY2(r.ui.messages.last().details.contains("1. The controller is not in programming "
                                                       "mode"),
                 qPrintable(r.ui.messages.last().details));
    }

    void likelyCauses()
    {
        QFETCH(bool, opened);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, back);
        QFETCH(int, behaviour);
        QFETCH(QString, first);
        PortTrial t;
        t.port = 2;
        t.device = "/dev/ttyUSB0";
        t.opened = opened;
        t.openError = opened ? QString() : "/dev/ttyUSB0: Permission denied";
        t.sent = sent;
        t.back = back;
        QCOMPARE(int(BehaviourOf(t)), behaviour);
        QVERIFY2(LikelyCauses({t}).first().contains(first), qPrintable(LikelyCauses({t}).first()));
        // An echo anywhere in a search explains the rest first.
        PortTrial silent = t;
        silent.opened = true;
        silent.back.clear();
        // The first cause must not depend on the order of the trials. The same pair is given both
        // ways round, with a silent port beside the one from the row.
        QCOMPARE(LikelyCauses({silent, t}).first(), LikelyCauses({t, silent}).first());
    }

    void detailsNameTheAdapter()
    {
        FakePortLister ports;
        PortDescription ftdi;
        ftdi.device = "/dev/ttyUSB0";
        ftdi.description = "FT232R USB UART";
        ftdi.manufacturer = "FTDI";
        ftdi.serialNumber = "A50285BI";
        ftdi.usb = true;
        ftdi.vendorId = 0x0403;
        ftdi.productId = 0x6001;
        // The adapter is found by its device path, which has to be the same in the list and in the
        // trial. The details then give its vendor and product numbers as four hex digits each.
        ports.list << ftdi;
        PortTrial t;
        t.port = 1;
        t.device = "/dev/ttyUSB0";
        t.opened = true;
        t.sent = QByteArray("\x01");
        const QString text = DescribeLinkFailure({"the start of the upload (SOH)", {t}}, ports);
        for (const char* expected :
             {"Step: the start of the upload (SOH).",
              "Serial port 1: /dev/ttyUSB0 (FT232R USB UART, FTDI, USB 0403:6001, serial number "
              "A50285BI), 4800 bit/s, 8 data bits, no parity, 1 stop bit.",
              "  opened; sent 01; nothing came back", "Likely causes, most likely first:",
              "1. The controller is not in programming mode", "4. The cable or the USB adapter"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), qPrintable(text));
        // A device the system does not describe still says what it is.
        t.device = "/dev/pts/3";
        // A path that is not in the list still gets a description, so the line is never left
        // without one.
        QVERIFY(DescribeLinkFailure({"x", {t}}, ports)
                    .contains("an adapter the system does not describe"));
    }

    void failureMessagesCarryDetails_data()
    {
        QTest::addColumn<bool>("answerSoh");
        QTest::addColumn<int>("nakPacket");
        QTest::addColumn<QString>("saw");
        QTest::addColumn<bool>("advice"); // what the controller needs now follows
        // The advice depends on the answer to the SOH. Without it nothing shows that the
        // controller is in programming mode, so the details end with what the link saw.
        QTest::newRow("no ACK to SOH") << false << -1 << "sent 01; nothing came back" << false;
        QTest::newRow("packet 3 refused")
            << true << 3 << "came back instead of ACK (06): 15" << true;
    }

    void failureMessagesCarryDetails()
    {
        // The window's text stays; what the link saw goes behind "Show Details...".
        QFETCH(bool, answerSoh);
        QFETCH(int, nakPacket);
        QFETCH(QString, saw);
        QFETCH(bool, advice);
        Rig r;
        FakePortLister none;
        r.link.setPortLister(&none);
        r.port.answerSoh = answerSoh;
        r.port.nakPacket = nakPacket;
        QVERIFY(r.upload() != UploadOutcome::Completed);
        QCOMPARE(r.ui.messages.size(), 1);
        QVERIFY(r.ui.messages[0].text.startsWith("Serial Data Upload Fail."));
        QVERIFY2(r.ui.messages[0].details.contains(saw), qPrintable(r.ui.messages[0].details));
        // Compared for equality, so the advice may only follow the link's own text, after one
        // empty line.
        QCOMPARE(r.ui.messages[0].details,
                 r.link.LastFailureDetails() +
                     (advice ? QStringLiteral("\n\nThe controller is still in programming mode "
                                              "and did not receive the whole configuration: "
                                              "upload again, then return DIP switch 8 to the OFF "
                                              "position and recycle power to the controller.")
                             : QString()));
        // The search says what every port did.
        r.port.answeringPort = 9; // nobody answers the probe
        QCOMPARE(r.findPort({}), -1);
        const QString search = r.ui.messages.last().details;
        // A failed search must name all four ports, not only the last one tried.
        for (int p = 1; p <= 4; ++p)
            QVERIFY2(search.contains(QStringLiteral("Serial port %1: ").arg(p)),
                     qPrintable(search));
    }

    void cableTest_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<int>("flipEvery");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("says");
        QTest::newRow("a loopback passes bytes")
            << true << true << 0 << int(CableTest::Outcome::Passed)
            << "pass bytes: all 64 came back as sent";
        QTest::newRow("nothing comes back")
            << true << false << 0 << int(CableTest::Outcome::Nothing) << "Nothing came back";
        // One byte in eight is changed on its way: 64 / 8 = 8 wrong bytes, which leaves 56 as
        // sent.
        QTest::newRow("bytes change") << true << true << 8 << int(CableTest::Outcome::Changed)
                                      << "changed or missing (56 of 64 as sent)";
        // -2 is a mark for cableTest(), which then puts the controller on port 2. It is not a rate
        // of changed bytes.
        QTest::newRow("a controller instead of a loopback")
            << true << false << -2 << int(CableTest::Outcome::Controller)
            << "seems to be attached, not a loopback: it answered with ACK (06)";
        // The reason comes from the port itself and must appear in the text, so the owner sees why
        // nothing was tried.
        QTest::newRow("the port does not open")
            << false << false << 0 << int(CableTest::Outcome::NotOpened)
            << "could not be opened: /dev/fake2: refused";
    }

    void cableTestWaitsForLateBytes_data()
    {
        // Bytes still on their way (a slow adapter, a long cable's buffers) are waited for up
        // to a second after the last one went.
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("outcome");
        QTest::newRow("each byte 0.9 s late") << 900 << int(CableTest::Outcome::Passed);
        // 1.3 seconds is beyond the wait of one second that follows the last byte sent, and even
        // the last bytes come too late to be counted.
        QTest::newRow("each byte 1.3 s late: too late") << 1300 << int(CableTest::Outcome::Nothing);
    }

    void cableTestWaitsForLateBytes()
    {
        QFETCH(int, delayMs);
        QFETCH(int, outcome);
        Rig r;
        r.port.answeringPort = 9;
        r.port.loopback = true;
        r.port.loopbackDelayMs = delayMs;
        const CableTest t = r.link.TestCable(2, {});
        QCOMPARE(int(t.outcome), outcome);
    }

    void cableTest()
    {
        QFETCH(bool, opens);
        QFETCH(bool, loopback);
        QFETCH(int, flipEvery);
        QFETCH(int, outcome);
        QFETCH(QString, says);
        Rig r;
        r.port.answeringPort = 9; // no interface module: only the loopback answers
        r.port.loopback = loopback;
        r.port.flipEvery = std::max(0, flipEvery);
        if (flipEvery == -2)
            r.port.answeringPort = 2; // the controller itself on the port tested
        if (!opens)
            r.port.openable.remove(2);
        const CableTest t = r.link.TestCable(2, {});
        QCOMPARE(int(t.outcome), outcome);
        QVERIFY2(t.text().contains(says), qPrintable(t.text()));
        // Only what happened: a port that did not open had nothing sent.
        QCOMPARE(t.sent.size(), opens ? 64 : 0);
        QCOMPARE(t.details().contains("4800 bit/s, 8 data bits, no parity, 1 stop bit"), opens);
        QCOMPARE(t.details().contains("Sent:"), opens);
        QCOMPARE(t.details().contains("nothing was sent: /dev/fake2: refused"), !opens);
        QVERIFY(!r.port.isOpen); // closed again
        QVERIFY(!r.link.SearchBusy());
        if (!opens)
            return;
        // Every bit value goes out: a lost or stuck bit shows.
        int ored = 0;
        int anded = 0xFF;
        for (const char b : t.sent) {
            ored |= quint8(b);
            anded &= quint8(b);
        }
        QCOMPARE(ored, 0xFF);
        QCOMPARE(anded, 0);
        // Never the start of an upload nor an acknowledgment: a controller on the port is not
        // set uploading, and an ACK that comes back is its answer.
        QVERIFY(!t.sent.contains('\x01'));
        QVERIFY(!t.sent.contains('\x06'));
    }

    void failedUploadRecord()
    {
        // A failed attempt's record: what the link saw, marked as failed, never a
        // configuration; it reads back as written.
        Rig r;
        r.port.answerSoh = false;
        QCOMPARE(r.upload(), UploadOutcome::NoAck);
        r.ui.messages.clear();
        UploadRecord failed = r.link.FailedUpload();
        QVERIFY(failed.failed);
        QCOMPARE(failed.step, QStringLiteral("the start of the upload (SOH)"));
        QVERIFY(failed.seen.contains("nothing came back"));
        QCOMPARE(failed.device, QStringLiteral("/dev/fake1"));
        QTemporaryDir dir;
        // A failed record goes through the same writer and reader as the others, and the flag, the
        // step and the text have to come back unchanged.
        QVERIFY(WriteUploadRecord(failed, dir.path()).ok);
        const UploadHistory history = ReadUploadHistory(dir.path());
        QCOMPARE(history.records.size(), 1);
        // A record that the reader could not understand would be listed here and not among the
        // records.
        QVERIFY(history.unreadable.isEmpty());
        const UploadRecord& back = history.records[0];
        QVERIFY(back.failed);
        QCOMPARE(back.step, failed.step);
        QCOMPARE(back.seen, failed.seen);
        // No image may come back, or a failed attempt could pass for a configuration that the
        // controller holds.
        QVERIFY(back.image.isEmpty());
    }

    void finderGoesOnPastAPortThatFails()
    {
        Rig r;
        r.port.answeringPort = 2;
        r.port.goneAtWriteNumber = 1; // port 4 goes away as the probe is sent
        // The first write is the probe on port 4, and it fails. The search must go on to port 3
        // and find the answer on port 2, and it must not leave the failed port open.
        QCOMPARE(r.link.TestSerial({}), 2);
        QVERIFY(!r.port.isOpen);
    }
};

RPX_TEST_GUILESS_MAIN(TestUploadLink)
#include "tst_uploadlink.moc"
