// The system's serial port on Linux (and other systems with QtSerialPort): QSerialPort, and the
// devices QSerialPortInfo lists with their stable names.
#include "serialport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace rpx {

struct SystemSerialPortControl::Port : QSerialPort {};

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

SystemSerialPortControl::SystemSerialPortControl() = default;

SystemSerialPortControl::~SystemSerialPortControl()
{
    close();
}

bool SystemSerialPortControl::isOpen() const
{
    return port_ && port_->isOpen();
}

int SystemSerialPortControl::open()
{
    close();
    const QString name = device();
    if (name.isEmpty()) {
        lastError_ = QStringLiteral("serial port %1 names no device").arg(portNumber_);
        return 0;
    }
    auto port = std::make_unique<Port>();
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

int SystemSerialPortControl::close()
{
    if (port_) {
        port_->close();
        port_.reset();
    }
    return 0;
}

void SystemSerialPortControl::setControlLines(bool on)
{
    if (!isOpen())
        return;
    // A pseudo-terminal has no modem lines; that is not an error for the upload.
    port_->setDataTerminalReady(on);
    port_->setRequestToSend(on);
    port_->clearError();
}

void SystemSerialPortControl::reset()
{
    if (!isOpen())
        return;
    port_->clear(QSerialPort::AllDirections);
    port_->readAll();
    port_->clearError();
}

void SystemSerialPortControl::write(int value)
{
    if (!isOpen())
        return;
    const char byte = static_cast<char>(value & 0xFF);
    if (port_->write(&byte, 1) != 1 || !port_->flush()) {
        if (isOpen() && port_->error() != QSerialPort::NoError)
            failed(port_->errorString());
    }
}

int SystemSerialPortControl::read()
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

int SystemSerialPortControl::readWithin(int ms)
{
    if (const int value = read(); value != -1 || !isOpen())
        return value;
    // Returns as soon as something arrives; a time-out is no failure of the port.
    if (!port_->waitForReadyRead(ms)) {
        if (!isOpen())
            return -1; // the device failed and the port closed itself
        port_->clearError();
        return -1;
    }
    return read();
}

} // namespace rpx
