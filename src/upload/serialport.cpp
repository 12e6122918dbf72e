/*
 * Lists and names serial ports, decides which device stands behind port numbers 1 to 4, and
 * explains why a device could not be opened. Descriptions come from a PortLister;
 * DefaultSerialPorts puts them in order, and SerialDeviceForPort takes the device chosen in the
 * settings or else falls back on that order. RememberedName and FindPort belong together: one
 * gives the name to keep, the other finds the port that has this name now. ProbeDeviceAccess
 * gathers the owner, group and mode that ExplainOpenFailure turns into advice.
 */
#include "serialport.h"

#include "config/settingsstore.h"

#include <algorithm>
#include <array>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rpx {

// Port 3 gives "SerialPortDevice3". SerialDeviceForPort reads the chosen device under this key, so
// changing the text would orphan choices already saved.
QString SerialPortDeviceKey(int port)
{
    return QStringLiteral("SerialPortDevice%1").arg(port);
}

// Accepts COM1 to COM256 in upper or lower case, with or without the device prefix. COM0, COM01
// and COM257 are refused.
bool IsWindowsSerialPortName(const QString& name)
{
    QString port = name;
    // The escaped literal is four characters long (two backslashes, a dot, a backslash), which is
    // what mid(4) removes.
    if (port.startsWith(QLatin1String("\\\\.\\")))
        port = port.mid(4);
    if (port.size() < 4 || port.size() > 6 ||
        !port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return false;
    const QString digits = port.mid(3);
    if (digits.startsWith(QLatin1Char('0')))
        return false;
    bool ok = false;
    const int number = digits.toInt(&ok);
    // toInt alone would accept a sign, so "COM+5" would pass as 5; the digit test stops it. The
    // limit of 128 shuts out digits of other scripts, for which isDigit is also true.
    return ok && number >= 1 && number <= 256 &&
           std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

PortDescription PortFromWindowsProperties(const WindowsPortProperties& properties)
{
    PortDescription port;
    port.device = properties.portName;
    port.manufacturer = properties.manufacturer.trimmed();
    port.description = properties.busDescription.trimmed();
    if (port.description.isEmpty()) {
        // "USB Serial Port (COM5)" without the port, which the label adds itself.
        port.description = properties.friendlyName.trimmed();
        const QString suffix = QStringLiteral(" (%1)").arg(properties.portName);
        if (port.description.endsWith(suffix, Qt::CaseInsensitive))
            port.description.chop(suffix.size());
    }
    // Either separator is allowed because USB instance names join the two parts with "&" and
    // FTDIBUS names with "+".
    static const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4})[&+]PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    // VID_0403&PID_6001 gives 1027 and 24577. An FTDIBUS port is marked as USB here too, since its
    // name holds the same two parts.
    if (const QRegularExpressionMatch m = ids.match(properties.instanceId); m.hasMatch()) {
        port.vendorId = m.captured(1).toInt(nullptr, 16);
        port.productId = m.captured(2).toInt(nullptr, 16);
        port.usb = true;
    }
    // The serial number: USB\VID_..&PID_..\<serial>, where Windows makes up an instance with
    // '&' in it for an adapter that has none; FTDI's own bus: FTDIBUS\VID_..+PID_..+<serial><A
    // to D, the interface>\0000.
    const QStringList parts = properties.instanceId.split(QLatin1Char('\\'));
    if (parts.size() >= 3 && parts[0].compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0 &&
        !parts[2].contains(QLatin1Char('&')))
        port.serialNumber = parts[2];
    if (parts.size() >= 2 && parts[0].compare(QLatin1String("FTDIBUS"), Qt::CaseInsensitive) == 0) {
        const QStringList fields = parts[1].split(QLatin1Char('+'));
        // The last character is the interface letter: "AB12CDA" gives the serial number "AB12CD".
        // A field of one character would leave nothing, so it is skipped.
        if (fields.size() == 3 && fields[2].size() > 1)
            port.serialNumber = fields[2].left(fields[2].size() - 1);
    }
    // Without a serial number two adapters of the same model would share a name, so none is made.
    // The result looks like "USB:0403:6001:AB12CD"; it is put in upper case because FindPort
    // compares exactly.
    if (port.usb && !port.serialNumber.isEmpty())
        port.stableName = QStringLiteral("USB:%1:%2:%3")
                              .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                              .arg(port.productId, 4, 16, QLatin1Char('0'))
                              .arg(port.serialNumber)
                              .toUpper();
    return port;
}

// Joins the parts that are known, for example "Serial Adapter, AB12CD (ttyUSB0)". With none known,
// the full device name stands alone.
QString PortLabel(const PortDescription& port)
{
    QStringList known;
    for (const QString& part : {port.description, port.manufacturer, port.serialNumber}) {
        if (!part.trimmed().isEmpty())
            known << part.trimmed();
    }
    if (known.isEmpty())
        return port.device;
    return QStringLiteral("%1 (%2)").arg(known.join(QStringLiteral(", ")),
                                         QFileInfo(port.device).fileName());
}

// The USB name is preferred because the system may give the same adapter another device name next
// time. SerialDeviceForPort recognises it by its "USB:" prefix.
QString RememberedName(const PortDescription& port)
{
    return port.stableName.isEmpty() ? port.device : port.stableName;
}

const PortLister& SystemPorts()
{
    // Created on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const SystemPortLister lister;
    return lister;
}

QList<PortDescription> DefaultSerialPorts(const PortLister& lister)
{
#ifdef Q_OS_WIN
    Q_UNUSED(lister);
    QList<PortDescription> com;
    // PortDescription is filled by position, so a change to the order of its fields must be
    // followed here.
    for (int n = 1; n <= 4; ++n)
        com << PortDescription{QStringLiteral("COM%1").arg(n), {}, {}, {}, false, {}};
    return com;
#else
    QList<PortDescription> ports = lister.ports();
    // USB ports come first, then the names compared as text, so ttyUSB10 goes before ttyUSB2. This
    // order decides which device is the default for port 1, 2, 3 and 4.
    std::stable_sort(ports.begin(), ports.end(),
                     [](const PortDescription& a, const PortDescription& b) {
                         if (a.usb != b.usb)
                             return a.usb;
                         return QFileInfo(a.device).fileName() < QFileInfo(b.device).fileName();
                     });
    return ports;
#endif
}

QStringList DefaultSerialDevices(const PortLister& lister)
{
    QStringList devices;
    for (const PortDescription& p : DefaultSerialPorts(lister))
        devices << p.device;
    return devices;
}

// The saved choice wins over the defaults, and without settings the defaults alone count. Numbers
// outside 1 to 4 give an empty name, as does a number beyond the ports found: port 3 with two
// devices present.
QString SerialDeviceForPort(int port, const SettingsStore* settings, const PortLister& lister)
{
    if (port < 1 || port > 4)
        return {};
    if (settings) {
        QString chosen = settings->value(kEditorSection, SerialPortDeviceKey(port));
        // An adapter remembered by its USB identity: the COM port it has now.
        if (chosen.startsWith(QLatin1String("USB:"))) {
            // When the remembered adapter is not found, the code goes on and returns the "USB:"
            // name itself. It does not fall back on a default, which could send an upload through
            // a different adapter.
            if (const auto found = FindPort(chosen, lister))
                return found->device;
        }
        if (!chosen.isEmpty())
            return chosen;
    }
    const QStringList defaults = DefaultSerialDevices(lister);
    return port <= defaults.size() ? defaults[port - 1] : QString();
}

// A snapshot: devices plugged in or chosen later are not seen until this is called again.
PortDevices SerialDevicesNow(const SettingsStore* settings, const PortLister& lister)
{
    PortDevices devices;
    for (int n = 1; n <= int(devices.size()); ++n)
        devices[size_t(n - 1)] = SerialDeviceForPort(n, settings, lister);
    return devices;
}

PortDevices SameDeviceForEveryPort(const QString& device)
{
    PortDevices devices;
    devices.fill(device);
    return devices;
}

// Takes either kind of name and returns the first match. The test for an empty stableName keeps an
// empty search from matching a port that has none.
std::optional<PortDescription> FindPort(const QString& nameOrDevice, const PortLister& lister)
{
    for (const PortDescription& p : lister.ports()) {
        if (p.device == nameOrDevice || (!p.stableName.isEmpty() && p.stableName == nameOrDevice))
            return p;
    }
    return std::nullopt;
}

QString ChosenDeviceLabel(const QString& nameOrDevice, const PortLister& lister)
{
    if (const auto port = FindPort(nameOrDevice, lister))
        return PortLabel(*port);
    // A device that exists but is not listed keeps its plain name; a remembered USB name that
    // matches no port ends up as "not connected".
    return QFileInfo::exists(nameOrDevice) ? nameOrDevice
                                           : QStringLiteral("%1 (not connected)").arg(nameOrDevice);
}

// Refused permission is looked at before a port in use. The advice to join the group is given only
// when the group has a name and its permissions grant access; if no case applies, the system's
// text stands alone.
QString ExplainOpenFailure(const QString& device, const QString& systemText, bool permissionDenied,
                           bool inUse, const DeviceAccess& access)
{
    QString text = QStringLiteral("%1: %2").arg(device, systemText);
    if (permissionDenied && access.exists && access.groupGrantsAccess() &&
        !access.group.isEmpty()) {
        text += QStringLiteral(". This account may not use this serial port: the device belongs "
                               "to the group \"%1\". Add the account to that group (sudo usermod "
                               "-aG %1 $USER), then log out and in again.")
                    .arg(access.group);
    } else if (permissionDenied && access.exists) {
        // Joining the group would not help, or would hand out the administrators' rights.
        text += QStringLiteral(". This account may not use this serial port, and the device's "
                               "permissions give no group access to it (owner \"%1\", group "
                               "\"%2\", mode %3). An administrator must grant access, for "
                               "example with a udev rule that gives the device to a group such "
                               "as dialout.")
                    .arg(access.owner.isEmpty() ? QStringLiteral("unknown") : access.owner,
                         access.group.isEmpty() ? QStringLiteral("unknown") : access.group)
                    .arg(access.mode, 4, 8, QLatin1Char('0'));
    } else if (permissionDenied) {
        text += QStringLiteral(". This account may not use this serial port; an administrator "
                               "must grant access to it.");
    } else if (inUse) {
        text += QStringLiteral(". The port is in use by another program: close that program (or "
                               "another copy of the upload) and try again.");
    }
    return text;
}

// Reports on the device without opening it. If stat fails, the defaults of DeviceAccess are
// returned.
DeviceAccess ProbeDeviceAccess(const QString& device)
{
    DeviceAccess access;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return access;
    access.exists = true;
    // Asks for reading and writing together, as an upload needs both. access() judges by the real
    // user, not the effective one.
    access.allowed = ::access(path.constData(), R_OK | W_OK) == 0;
    access.gid = st.st_gid;
    // Drops the file type and keeps the permission bits: 020660 for a character device becomes
    // 0660, the form shown to the user.
    access.mode = st.st_mode & 07777u;
    // The reentrant forms: the window's thread and the line's may both ask.
    std::array<char, 16384> buffer{};
    struct group g {};
    struct group* foundGroup = nullptr;
    // A group without an entry is not an error: the call returns 0 and leaves the pointer null, so
    // both are tested.
    if (::getgrgid_r(st.st_gid, &g, buffer.data(), buffer.size(), &foundGroup) == 0 && foundGroup)
        access.group = QString::fromLocal8Bit(g.gr_name);
    // The group's name lies in the buffer that the next call overwrites, so it has to be copied
    // into access.group before this point.
    struct passwd u {};
    struct passwd* foundUser = nullptr;
    if (::getpwuid_r(st.st_uid, &u, buffer.data(), buffer.size(), &foundUser) == 0 && foundUser)
        access.owner = QString::fromLocal8Bit(u.pw_name);
#else
    access.exists = QFileInfo::exists(device);
    access.allowed = true;
#endif
    return access;
}

// Only stores the number; device() checks its range when the name is needed.
void SystemSerialPortControl::setPortNumber(int number)
{
    portNumber_ = number;
}

void SystemSerialPortControl::setSpeed(int bitsPerSecond)
{
    speed_ = bitsPerSecond;
}

void SystemSerialPortControl::setLineSetting(int)
{
    // The one line setting the controller uses: 8 data bits, no parity, one stop bit.
}

// Port numbers start at 1 and the array at 0. A number outside the array gives an empty name
// instead of a read past its end.
QString SystemSerialPortControl::device() const
{
    return portNumber_ >= 1 && portNumber_ <= int(devices_.size())
               ? devices_[size_t(portNumber_ - 1)]
               : QString();
}

// Keeps the reason, with the device's name in front, and then closes the port. An earlier error is
// overwritten.
void SystemSerialPortControl::failed(const QString& what)
{
    lastError_ = QStringLiteral("%1: %2").arg(device(), what);
    close();
}

} // namespace rpx
