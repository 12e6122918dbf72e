#pragma once

#include <array>
#include <memory>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

namespace rpx {

class SettingsStore;

// The devices that serial port numbers 1 to 4 name (an empty name: none), taken as a value on
// the thread that starts a piece of the line's work, so that the line never reads the
// settings another thread changes.
using PortDevices = std::array<QString, 4>;

// The controller's serial port, with exactly the operations the upload and the port finder
// use. A port that fails or goes away is not an error of the operations: reads give -1 and
// writes are dropped, so the controller's answer simply does not come.
class SerialPortControl {
public:
    virtual ~SerialPortControl() = default;
    // The devices the port numbers name for the piece of work that follows (the real port's
    // only way to learn them); a test's port may ignore them.
    virtual void setDevices(const PortDevices& devices) { (void)devices; }
    virtual void setPortNumber(int number) = 0; // 1 to 4: the port opened next
    virtual void setSpeed(int bitsPerSecond) = 0;
    virtual void setLineSetting(int setting) = 0; // 0: 8 data bits, no parity, one stop bit
    virtual int open() = 0;                       // 0 failed, positive: open
    virtual int close() = 0;                      // the new open status, 0 when closed
    virtual void setControlLines(bool on) = 0;    // raises or drops DTR and RTS
    virtual void reset() = 0;                     // discards pending input and output
    virtual void write(int value) = 0;            // sends the low byte of value
    virtual int read() = 0;                       // next received byte, or -1; never blocks
    // The next received byte, waiting for it up to ms milliseconds: it returns as the byte
    // arrives (the system's own wait, as QSerialPort::waitForReadyRead); -1 when none came.
    virtual int readWithin(int ms) = 0;

    // For messages: the device the current port number names (empty when none), and why the
    // last open failed or the port went away, naming the device.
    [[nodiscard]] virtual QString device() const = 0;
    [[nodiscard]] virtual QString lastError() const = 0;
};

// The settings key that names the device of port n (1 to 4), in section "EDITOR".
QString SerialPortDeviceKey(int port);

// Whether a device typed for a port names a Windows serial port: "COM1" to "COM256", also as
// "\\.\COMn", in any case. Any other name (PhysicalDrive0, NUL, CON, a file's path) would
// open something that is not a serial port, so the Windows port refuses it before opening.
bool IsWindowsSerialPortName(const QString& name);
// What the system knows of a serial device.
struct PortDescription {
    QString device;       // its path: /dev/ttyUSB0
    QString description;  // "FT232R USB UART"
    QString manufacturer; // "FTDI"
    QString serialNumber; // "A50285BI"
    bool usb = false;     // a USB adapter (it has a vendor identifier)
    QString stableName;   // a name that survives a replug or a reboot (/dev/serial/by-id/...),
                          // or empty where the system has none
    int vendorId = -1;    // the USB vendor and product identifiers, -1 where unknown
    int productId = -1;
};

// What Windows' device manager knows of a serial port, as SetupAPI gives it.
struct WindowsPortProperties {
    QString portName;       // "COM5": the device's PortName
    QString friendlyName;   // "USB Serial Port (COM5)"
    QString busDescription; // "FT232R USB UART": what the adapter calls itself; may be empty
    QString manufacturer;   // "FTDI"
    QString instanceId;     // "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000"
};
// The port as the editor describes it on every system: labelled as on Linux ("FT232R USB
// UART, FTDI, A50285BI (COM5)"), with its USB vendor and product and, where the adapter has a
// serial number, a stable name of its identity ("USB:0403:6001:A50285BI") that names it
// whatever COM number Windows gives it after a replug.
PortDescription PortFromWindowsProperties(const WindowsPortProperties& properties);

// How a person recognises a device: "FT232R USB UART, FTDI, A50285BI (ttyUSB0)", or the plain
// path where the system knows nothing of it.
QString PortLabel(const PortDescription& port);
// The name a device chosen for a port number is remembered by: its stable name when it has
// one, else its path.
QString RememberedName(const PortDescription& port);

// The system's serial devices, read anew at every call (a seam: tests give their own list).
class PortLister {
public:
    virtual ~PortLister() = default;
    [[nodiscard]] virtual QList<PortDescription> ports() const = 0;
};
// The system's list: QSerialPortInfo, with the stable names of /dev/serial/by-id on Linux; on
// Windows the device manager's COM ports (SetupAPI: the adapter's own description, its maker,
// its USB identity as the stable name), then any other COM port of the registry's
// HARDWARE\\DEVICEMAP\\SERIALCOMM.
class SystemPortLister : public PortLister {
public:
    QList<PortDescription> ports() const override;
};
const PortLister& SystemPorts();

// The devices in the order that gives port numbers their default devices: USB adapters first,
// then the others, each group by name. On Windows COM1 to COM4.
QList<PortDescription> DefaultSerialPorts(const PortLister& lister = SystemPorts());
QStringList DefaultSerialDevices(const PortLister& lister = SystemPorts());
// The device of port n: the settings' device for n when one is set, else the n-th default.
// Empty when there is none.
QString SerialDeviceForPort(int port, const SettingsStore* settings,
                            const PortLister& lister = SystemPorts());
// The devices of ports 1 to 4 as SerialDeviceForPort gives them now.
PortDevices SerialDevicesNow(const SettingsStore* settings,
                             const PortLister& lister = SystemPorts());
// One device for every port number (a device given on the command line).
PortDevices SameDeviceForEveryPort(const QString& device);
// The description of a device or a remembered name among the system's ports (matched by path
// or stable name), or nothing.
std::optional<PortDescription> FindPort(const QString& nameOrDevice,
                                        const PortLister& lister = SystemPorts());

// How a device chosen for a port number (by path or stable name) is shown: its label when the
// system lists it, its path when it exists but is not listed (a pseudo-terminal), and
// "PATH (not connected)" when it is not there.
QString ChosenDeviceLabel(const QString& nameOrDevice, const PortLister& lister = SystemPorts());

// Asks the system whether this account may open device, who owns it and how.
struct DeviceAccess {
    bool exists = false;
    bool allowed = false; // this account may read and write it
    QString owner;        // the owning user's name
    QString group;        // the owning group's name
    unsigned gid = 0;
    unsigned mode = 0; // the permission bits (0660)
    // Joining the group would help: the group may read and write the device, and it is not
    // the administrators' group (gid 0).
    [[nodiscard]] bool groupGrantsAccess() const { return gid != 0 && (mode & 060u) == 060u; }
};

// Why a device could not be opened, for a person: the system's text, then what to do about
// it. permissionDenied: this account may not open the device; inUse: another program holds
// it. A group is suggested only where joining it would help (access.groupGrantsAccess());
// otherwise the text names the device's owner, group and mode and says that an administrator
// must grant access.
QString ExplainOpenFailure(const QString& device, const QString& systemText, bool permissionDenied,
                           bool inUse, const DeviceAccess& access);
DeviceAccess ProbeDeviceAccess(const QString& device);

// The system's serial port: QSerialPort where there is QtSerialPort (serialport_qt.cpp), the
// Win32 communications functions on Windows (serialport_win.cpp); CMake builds the one for the
// platform. A port number names the device setDevices gave it; a full device path (a
// pseudo-terminal included) or a COM port name works. The control closes the port by itself
// when the device fails or goes away; afterwards reads give -1 and writes are dropped. It
// belongs to the thread that does the line's work: nothing else touches it while work runs.
class SystemSerialPortControl : public SerialPortControl {
public:
    SystemSerialPortControl();
    ~SystemSerialPortControl() override;
    SystemSerialPortControl(const SystemSerialPortControl&) = delete;
    SystemSerialPortControl& operator=(const SystemSerialPortControl&) = delete;

    void setDevices(const PortDevices& devices) override { devices_ = devices; }
    void setPortNumber(int number) override;
    void setSpeed(int bitsPerSecond) override;
    void setLineSetting(int setting) override;
    int open() override;
    int close() override;
    void setControlLines(bool on) override;
    void reset() override;
    void write(int value) override;
    int read() override;
    int readWithin(int ms) override;

    [[nodiscard]] QString device() const override;
    [[nodiscard]] QString lastError() const override { return lastError_; }
    [[nodiscard]] bool isOpen() const;

private:
    struct Port; // the platform's open port
    void failed(const QString& what);

    PortDevices devices_;
    std::unique_ptr<Port> port_;
    int portNumber_ = 1;
    int speed_ = 4800;
    QString lastError_;
};

} // namespace rpx
