#include "serialport.h"

#include "config/settingsstore.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <QSerialPort>
#include <QSerialPortInfo>

namespace rpx {

QString SerialPortDeviceKey(int port)
{
    return QStringLiteral("SerialPortDevice%1").arg(port);
}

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

QString RememberedName(const PortDescription& port)
{
    return port.stableName.isEmpty() ? port.device : port.stableName;
}

QList<PortDescription> SystemPortLister::ports() const
{
    // The stable names: /dev/serial/by-id holds a link to each device that has one.
    QMap<QString, QString> stable;
#ifdef Q_OS_LINUX
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link :
         byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        stable.insert(link.canonicalFilePath(), link.absoluteFilePath());
#endif
    QList<PortDescription> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortDescription p;
        p.device = info.systemLocation();
        p.description = info.description();
        p.manufacturer = info.manufacturer();
        p.serialNumber = info.serialNumber();
        p.usb = info.hasVendorIdentifier();
        if (info.hasVendorIdentifier())
            p.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            p.productId = info.productIdentifier();
        p.stableName = stable.value(QFileInfo(p.device).canonicalFilePath());
        out << p;
    }
    return out;
}

const PortLister& SystemPorts()
{
    static const SystemPortLister lister;
    return lister;
}

QList<PortDescription> DefaultSerialPorts(const PortLister& lister)
{
#ifdef Q_OS_WIN
    Q_UNUSED(lister);
    QList<PortDescription> com;
    for (int n = 1; n <= 4; ++n)
        com << PortDescription{QStringLiteral("COM%1").arg(n), {}, {}, {}, false, {}};
    return com;
#else
    QList<PortDescription> ports = lister.ports();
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

QString SerialDeviceForPort(int port, const SettingsStore* settings, const PortLister& lister)
{
    if (port < 1 || port > 4)
        return {};
    if (settings) {
        const QString chosen = settings->value(kEditorSection, SerialPortDeviceKey(port));
        if (!chosen.isEmpty())
            return chosen;
    }
    const QStringList defaults = DefaultSerialDevices(lister);
    return port <= defaults.size() ? defaults[port - 1] : QString();
}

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
    return QFileInfo::exists(nameOrDevice) ? nameOrDevice
                                           : QStringLiteral("%1 (not connected)").arg(nameOrDevice);
}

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

DeviceAccess ProbeDeviceAccess(const QString& device)
{
    DeviceAccess access;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return access;
    access.exists = true;
    access.allowed = ::access(path.constData(), R_OK | W_OK) == 0;
    access.gid = st.st_gid;
    access.mode = st.st_mode & 07777u;
    if (const struct group* g = ::getgrgid(st.st_gid))
        access.group = QString::fromLocal8Bit(g->gr_name);
    if (const struct passwd* u = ::getpwuid(st.st_uid))
        access.owner = QString::fromLocal8Bit(u->pw_name);
#else
    access.exists = QFileInfo::exists(device);
    access.allowed = true;
#endif
    return access;
}

QtSerialPortControl::QtSerialPortControl(DeviceResolver resolveDevice)
    : resolveDevice_(std::move(resolveDevice))
{
}

QtSerialPortControl::~QtSerialPortControl()
{
    close();
}

void QtSerialPortControl::setPortNumber(int number)
{
    portNumber_ = number;
}

void QtSerialPortControl::setSpeed(int bitsPerSecond)
{
    speed_ = bitsPerSecond;
}

void QtSerialPortControl::setLineSetting(int)
{
    // The one line setting the controller uses: 8 data bits, no parity, one stop bit.
}

QString QtSerialPortControl::device() const
{
    return resolveDevice_ ? resolveDevice_(portNumber_) : QString();
}

bool QtSerialPortControl::isOpen() const
{
    return port_ && port_->isOpen();
}

void QtSerialPortControl::failed(const QString& what)
{
    lastError_ = QStringLiteral("%1: %2").arg(device(), what);
    close();
}

int QtSerialPortControl::open()
{
    close();
    const QString name = device();
    if (name.isEmpty()) {
        lastError_ = QStringLiteral("serial port %1 names no device").arg(portNumber_);
        return 0;
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(name);
    if (!port->open(QIODevice::ReadWrite)) {
        const DeviceAccess access = ProbeDeviceAccess(name);
        const bool refused = port->error() == QSerialPort::PermissionError;
        lastError_ = ExplainOpenFailure(name, port->errorString(),
                                        refused && access.exists && !access.allowed,
                                        refused && access.exists && access.allowed, access);
        return 0;
    }
    if (!port->setBaudRate(speed_) || !port->setDataBits(QSerialPort::Data8) ||
        !port->setParity(QSerialPort::NoParity) || !port->setStopBits(QSerialPort::OneStop) ||
        !port->setFlowControl(QSerialPort::NoFlowControl)) {
        lastError_ = QStringLiteral("%1: %2").arg(name, port->errorString());
        port->close();
        return 0;
    }
    QSerialPort* raw = port.get();
    QObject::connect(raw, &QSerialPort::errorOccurred, raw,
                     [this, raw, name](QSerialPort::SerialPortError error) {
                         // A device that goes away shows up as a read or resource error while
                         // the port still says it is open; close it at once so that reads give
                         // -1 and the upload ends on its own time-out.
                         if (error == QSerialPort::ResourceError ||
                             error == QSerialPort::ReadError || error == QSerialPort::WriteError) {
                             lastError_ = QStringLiteral("%1: %2").arg(name, raw->errorString());
                             raw->close();
                         }
                     });
    port_ = std::move(port);
    lastError_.clear();
    return 1;
}

int QtSerialPortControl::close()
{
    if (port_) {
        port_->close();
        port_.reset();
    }
    return 0;
}

void QtSerialPortControl::setControlLines(bool on)
{
    if (!isOpen())
        return;
    // A pseudo-terminal has no modem lines; that is not an error for the upload.
    port_->setDataTerminalReady(on);
    port_->setRequestToSend(on);
    port_->clearError();
}

void QtSerialPortControl::reset()
{
    if (!isOpen())
        return;
    port_->clear(QSerialPort::AllDirections);
    port_->readAll();
    port_->clearError();
}

void QtSerialPortControl::write(int value)
{
    if (!isOpen())
        return;
    const char byte = static_cast<char>(value & 0xFF);
    if (port_->write(&byte, 1) != 1 || !port_->flush()) {
        if (isOpen() && port_->error() != QSerialPort::NoError)
            failed(port_->errorString());
    }
}

int QtSerialPortControl::read()
{
    if (!isOpen())
        return -1;
    if (port_->bytesAvailable() == 0) {
        port_->waitForReadyRead(0); // takes in what has arrived, without waiting
        if (!isOpen())
            return -1; // the device failed and the port closed itself
        port_->clearError();
    }
    char byte = 0;
    if (port_->bytesAvailable() > 0 && port_->getChar(&byte))
        return static_cast<unsigned char>(byte);
    return -1;
}

} // namespace rpx
