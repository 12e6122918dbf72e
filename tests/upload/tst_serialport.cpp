// The QSerialPort control on a real pseudo-terminal, and the port-to-device mapping.
#include "config/settingsstore.h"
#include "support/testmain.h"
#include "upload/serialport.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace rpx;

// Runs the serial port control against a real pseudo-terminal and checks the port names, failure
// texts and device choices around it. Pty plays the far end and ControlOn() points a control at
// its device: bytes written through the control come out at receive(), and bytes given to send()
// come back through ReadWithin(). Labels, port order and most failure texts are checked from
// hand-written descriptions, and stored devices from a settings file in a temporary folder. The
// metatype declaration lets a PortDescription travel through a QTest data column.
Q_DECLARE_METATYPE(rpx::PortDescription)

namespace {

// The other end of a pseudo-terminal, played by the test.
struct Pty {
    // -1 means no open descriptor; closeMaster() tests for it, so destroying a Pty that could not
    // be made closes nothing.
    int master = -1;
    // Stays empty when the pseudo-terminal could not be made.
    QString device;
    // The device end can be opened only after grantpt() and unlockpt() have succeeded on the
    // master, so a failure in either leaves before the name is taken.
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        device = QString::fromLocal8Bit(ptsname(master));
        termios tio{};
        // The device is opened briefly just to make it raw. In the default mode the terminal would
        // echo input, hold it back until a line end and act on control bytes such as 0x03, so
        // binary data would not pass unchanged. The mode outlasts this descriptor because the
        // master stays open.
        const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave >= 0 && tcgetattr(slave, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(slave, TCSANOW, &tio);
        }
        if (slave >= 0)
            ::close(slave);
    }
    // Closing the master hangs up the device end, which is how deviceGoneMidTransfer() makes the
    // device vanish.
    ~Pty() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        // Forgetting the number keeps a later call from closing a descriptor that the system may
        // have given to another file by then.
        master = -1;
    }
    void send(const QByteArray& bytes) const
    {
        QVERIFY(::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size());
    }
    // Bytes waiting at the device's end, not yet read by anyone.
    int pendingAtDevice() const
    {
        const int fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        // Stays -1 when the device cannot be opened or asked, which differs from 0 for nothing
        // waiting and makes a caller's wait for a count go on until its time is up.
        int count = -1;
        if (fd >= 0) {
            if (::ioctl(fd, FIONREAD, &count) != 0)
                count = -1;
            ::close(fd);
        }
        return count;
    }
    // Returns what has come once count bytes are in or the time is up, so a shortfall shows in the
    // caller's comparison. The event loop does not run here: bytes arrive only if the control
    // sends them without needing this thread's loop.
    QByteArray receive(int count, int timeoutMs = 2000) const
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (out.size() < count && t.elapsed() < timeoutMs) {
            pollfd p{master, POLLIN, 0};
            // Slices of 50 ms keep read() from blocking for good and let the loop look at its time
            // limit again.
            if (::poll(&p, 1, 50) > 0) {
                char buf[64];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    out.append(buf, n);
            }
        }
        return out;
    }
};

// Reads until a byte arrives or the time is up, letting the event loop run like the pacer.
int ReadWithin(SerialPortControl& port, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const int b = port.read();
        // Compared with -1 and not tested for truth, since a received 0x00 is a byte like the
        // others.
        if (b != -1)
            return b;
        QTest::qWait(5);
    }
    return -1;
}

// The control comes back not yet opened. With one device behind all port numbers, a test can leave
// the port number alone.
std::unique_ptr<SystemSerialPortControl> ControlOn(const QString& device)
{
    auto control = std::make_unique<SystemSerialPortControl>();
    control->setDevices(SameDeviceForEveryPort(device));
    return control;
}

} // namespace

// QTest runs the private slots as tests; a slot ending in _data fills the table whose rows the
// slot of the same name then goes through.
class TestSerialPort : public QObject {
    Q_OBJECT

private slots:
    void writeAndRead()
    {
        Pty pty;
        QVERIFY(!pty.device.isEmpty());
        auto port = ControlOn(pty.device);
        port->setSpeed(4800);
        port->setLineSetting(0);
        port->setPortNumber(1);
        // open() answers above 0 on success and 0 on failure, whereas 0 from close() below means
        // success.
        QVERIFY(port->open() > 0);
        port->setControlLines(true); // no modem lines on a pseudo-terminal: not an error
        port->reset();
        QCOMPARE(port->read(), -1); // nothing there: answers at once
        port->write(0x01);
        port->write(0x1FF); // a checksum above 255 sends its low byte
        port->write(19);
        // 0x1FF has gone out as ff, its low eight bits, and decimal 19 as 13.
        QCOMPARE(pty.receive(3).toHex(' '), QByteArray("01 ff 13"));
        pty.send(QByteArray::fromHex("0615"));
        QCOMPARE(ReadWithin(*port, 1000), 0x06);
        QCOMPARE(ReadWithin(*port, 1000), 0x15);
        QCOMPARE(port->read(), -1);
        QCOMPARE(port->close(), 0);
        QCOMPARE(port->read(), -1);
    }

    void readNeverBlocks()
    {
        // A byte arrives only when the reads are over, or after 5 s if a read is still
        // waiting for one: a read that waits would then return it instead of -1.
        Pty pty;
        auto port = ControlOn(pty.device);
        QVERIFY(port->open() > 0);
        std::promise<void> readsDone;
        // The thread borrows pty, so it must be joined before pty goes out of scope.
        std::thread sender([&pty, done = readsDone.get_future()] {
            done.wait_for(std::chrono::seconds(5));
            const char ack = 0x06;
            [[maybe_unused]] const ssize_t n = ::write(pty.master, &ack, 1);
        });
        // Results are collected first and compared after the join. A failing QCOMPARE returns from
        // the test at once, and destroying a thread that is still joinable would end the whole
        // program.
        QList<int> results;
        for (int i = 0; i < 100; ++i)
            results << port->read();
        readsDone.set_value();
        sender.join();
        QCOMPARE(results, QList<int>(100, -1));
        // The byte sent after the loop does arrive, so the hundred answers of -1 came from a
        // working port.
        QCOMPARE(ReadWithin(*port, 1000), 0x06);
    }

    void resetDiscardsPendingInput()
    {
        Pty pty;
        auto port = ControlOn(pty.device);
        QVERIFY(port->open() > 0);
        pty.send("xyz");
        // Wait until the bytes wait at the device, without letting the event loop run (the port
        // would take them in before the reset).
        QElapsedTimer waited;
        waited.start();
        while (pty.pendingAtDevice() < 3 && waited.elapsed() < 2000)
            ::usleep(1000);
        QCOMPARE(pty.pendingAtDevice(), 3);
        port->reset();
        // These 200 ms run the event loop, which gives bytes that survived the reset the chance to
        // show up.
        QCOMPARE(ReadWithin(*port, 200), -1);
        // A byte sent afterwards must still get through: the reset empties the input without
        // disabling the port.
        pty.send(QByteArray(1, 0x06));
        QCOMPARE(ReadWithin(*port, 1000), 0x06);
    }

    void openFailures()
    {
        QTemporaryDir dir;
        auto missing = ControlOn(dir.filePath(QStringLiteral("no-such-device")));
        QCOMPARE(missing->open(), 0);
        QVERIFY(!missing->lastError().isEmpty());
        missing->write(0x55); // harmless on a closed port
        QCOMPARE(missing->read(), -1);

        // Without setDevices() there is no device to open for the port.
        auto none = std::make_unique<SystemSerialPortControl>();
        QCOMPARE(none->open(), 0);

        // A port in use by another program does not open.
        Pty pty;
        auto first = ControlOn(pty.device);
        auto second = ControlOn(pty.device);
        QVERIFY(first->open() > 0);
        QCOMPARE(second->open(), 0);
        first->close();
        // The same control opens once the first has let go, so the refusal above came from the
        // port being in use.
        QVERIFY(second->open() > 0);
    }

    void deviceGoneMidTransfer()
    {
        // Held by pointer so that the far end can be destroyed in the middle of the test.
        auto pty = std::make_unique<Pty>();
        auto port = ControlOn(pty->device);
        QVERIFY(port->open() > 0);
        port->write(0x02);
        QCOMPARE(pty->receive(1).size(), 1);
        pty.reset(); // the device goes away
        // The event loop runs during this wait, and the control notices the loss meanwhile; the
        // checks of isOpen() and lastError() have to come after it.
        QCOMPARE(ReadWithin(*port, 1000), -1);
        QVERIFY(!port->isOpen()); // the control closed the port by itself
        QVERIFY(!port->lastError().isEmpty());
        port->write(0x03); // dropped, no crash
        QCOMPARE(port->read(), -1);
    }

    // The label joins the known parts with commas and adds the short device name in brackets. The
    // remembered name is the stable one, or the device path where there is none.
    void portLabels_data()
    {
        QTest::addColumn<PortDescription>("port");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("remembered");
        const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        QTest::newRow("everything known")
            << PortDescription{"/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", true, byId}
            << "FT232R USB UART, FTDI, A50285BI (ttyUSB0)" << byId;
        QTest::newRow("no serial number")
            << PortDescription{"/dev/ttyACM0", "USB Serial", "Prolific", "", true, ""}
            << "USB Serial, Prolific (ttyACM0)"
            << "/dev/ttyACM0";
        // A field of blanks counts as unknown just like an empty one, so the serial number alone
        // stands before the brackets.
        QTest::newRow("blank fields")
            << PortDescription{"/dev/ttyUSB3", " ", "", "X1", true, ""} << "X1 (ttyUSB3)"
            << "/dev/ttyUSB3";
        QTest::newRow("nothing known")
            << PortDescription{"/dev/ttyS0", "", "", "", false, ""} << "/dev/ttyS0"
            << "/dev/ttyS0";
    }

    void portLabels()
    {
        QFETCH(PortDescription, port);
        QFETCH(QString, label);
        QFETCH(QString, remembered);
        QCOMPARE(PortLabel(port), label);
        QCOMPARE(RememberedName(port), remembered);
    }

    void portOrderAndStableNames()
    {
        // USB adapters first, then the others, each group by name; a stable name finds its
        // device again after a replug gave it another path.
        struct Lister : PortLister {
            QList<PortDescription> list;
            QList<PortDescription> ports() const override { return list; }
        } lister;
        const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
        // Listed out of order on purpose: the two USB entries must move ahead of ttyS0 and ttyS1,
        // and each pair must be sorted.
        lister.list = {{"/dev/ttyS1", "", "", "", false, ""},
                       {"/dev/ttyUSB1", "FT232R", "FTDI", "A1", true, byId},
                       {"/dev/ttyS0", "", "", "", false, ""},
                       {"/dev/ttyACM0", "CDC", "", "", true, ""}};
        QCOMPARE(DefaultSerialDevices(lister),
                 (QStringList{"/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyS1"}));
        QCOMPARE(FindPort(byId, lister)->device, QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(FindPort("/dev/ttyUSB1", lister)->stableName, byId);
        QVERIFY(!FindPort("/dev/ttyUSB7", lister));
        QTemporaryDir dir;
        auto settings = SettingsStore::AtFile(dir.filePath(QStringLiteral("s.ini")));
        // Nothing is stored yet, so port 2 gets the second default device, ttyUSB1.
        QCOMPARE(SerialDeviceForPort(2, settings.get(), lister), QStringLiteral("/dev/ttyUSB1"));
        settings->setValue("EDITOR", "SerialPortDevice2", byId);
        QCOMPARE(SerialDeviceForPort(2, settings.get(), lister), byId); // opens the same adapter
    }

    void openFailureExplained_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("group");
        QTest::addColumn<unsigned>("gid");
        QTest::addColumn<unsigned>("mode");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("neverSays");
        // Mode 0660 lets the group read and write and the group is not root's, so joining it is
        // the advice to give.
        QTest::newRow("no permission, a group that may use it")
            << true << false << "uucp" << 14u << 0660u
            << QStringList{"/dev/ttyUSB0: Permission denied. ", "may not use this serial port",
                           "group \"uucp\"", "usermod -aG uucp", "log out and in again"}
            << QStringList{"administrator"};
        // Joining root's group would hand out the administrators' rights, and with mode 0600
        // the group has no access anyway.
        QTest::newRow("owned by root:root 0600") << true << false << "root" << 0u << 0600u
                                                 << QStringList{"no group access",
                                                                "owner \"root\"",
                                                                "group \"root\"",
                                                                "mode 0600",
                                                                "administrator must grant access",
                                                                "udev rule"}
                                                 << QStringList{"usermod"};
        QTest::newRow("the root group even with group access")
            << true << false << "root" << 0u << 0660u << QStringList{"administrator"}
            << QStringList{"usermod"};
        // In 0640 the group's digit is 4, read without write, so joining the group would not be
        // enough to use the port.
        QTest::newRow("a group without write access")
            << true << false << "dialout" << 20u << 0640u << QStringList{"mode 0640"}
            << QStringList{"usermod"};
        QTest::newRow("in use") << false << true << "dialout" << 20u << 0660u
                                << QStringList{"in use by another program"} << QStringList{};
        // The two flags decide what is added, not the wording: the message says "Permission
        // denied" here too, yet no advice follows.
        QTest::newRow("something else: the system's words alone")
            << false << false << "dialout" << 20u << 0660u
            << QStringList{"/dev/ttyUSB0: Permission denied"} << QStringList{};
    }

    void openFailureExplained()
    {
        QFETCH(bool, permission);
        QFETCH(bool, inUse);
        QFETCH(QString, group);
        QFETCH(unsigned, gid);
        QFETCH(unsigned, mode);
        QFETCH(QStringList, says);
        QFETCH(QStringList, neverSays);
        DeviceAccess access;
        access.exists = true;
        access.owner = "root";
        access.group = group;
        access.gid = gid;
        access.mode = mode;
        const QString text =
            ExplainOpenFailure("/dev/ttyUSB0", "Permission denied", permission, inUse, access);
        for (const QString& s : says)
            QVERIFY2(text.contains(s), qPrintable(text));
        for (const QString& s : neverSays)
            QVERIFY2(!text.contains(s), qPrintable(text));
        if (!permission && !inUse)
            QCOMPARE(text, QStringLiteral("/dev/ttyUSB0: Permission denied"));
    }

    void busyPortExplained()
    {
        // A second opening of a port in use says so.
        Pty pty;
        auto first = ControlOn(pty.device);
        auto second = ControlOn(pty.device);
        QVERIFY(first->open() > 0);
        QCOMPARE(second->open(), 0);
        QVERIFY2(second->lastError().contains("in use by another program"),
                 qPrintable(second->lastError()));
        const DeviceAccess access = ProbeDeviceAccess(pty.device);
        // Access is judged apart from use: the port is still held by the first control, yet it
        // counts as allowed.
        QVERIFY(access.exists && access.allowed);
        QVERIFY(!access.group.isEmpty());
    }

    void portDevices()
    {
        QTemporaryDir dir;
        auto settings = SettingsStore::AtFile(dir.filePath(QStringLiteral("s.ini")));
        const QStringList defaults = DefaultSerialDevices();
        // The defaults come from the machine the test runs on and may be fewer than four, or none.
        // value() then gives an empty string, which is also what the lookup must answer.
        for (int p = 1; p <= 4; ++p)
            QCOMPARE(SerialDeviceForPort(p, settings.get()), defaults.value(p - 1));
        settings->setValue(QStringLiteral("EDITOR"), QStringLiteral("SerialPortDevice2"),
                           QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(SerialDeviceForPort(2, settings.get()), QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(SerialDeviceForPort(1, settings.get()), defaults.value(0));
        // Port numbers run from 1 to 4; the numbers on either side get an empty name.
        QCOMPARE(SerialDeviceForPort(0, settings.get()), QString());
        QCOMPARE(SerialDeviceForPort(5, settings.get()), QString());
        QCOMPARE(SerialPortDeviceKey(4), QStringLiteral("SerialPortDevice4"));
    }
};

// No windows are needed, but the waits above need the event loop of a QCoreApplication.
RPX_TEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
