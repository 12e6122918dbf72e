#include "serialport.h"

#include "config/settingsstore.h"

#include <algorithm>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace rpx {

QString SerialPortDeviceKey(int port)
{
    return QStringLiteral("SerialPortDevice%1").arg(port);
}

QStringList DefaultSerialDevices()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
            QStringLiteral("COM4")};
#else
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::stable_sort(ports.begin(), ports.end(),
                     [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
                         const bool usbA = a.hasVendorIdentifier();
                         const bool usbB = b.hasVendorIdentifier();
                         if (usbA != usbB)
                             return usbA;
                         return a.portName() < b.portName();
                     });
    QStringList devices;
    for (const QSerialPortInfo& info : ports)
        devices << info.systemLocation();
    return devices;
#endif
}

QString SerialDeviceForPort(int port, const SettingsStore* settings)
{
    if (port < 1 || port > 4)
        return {};
    if (settings) {
        const QString chosen = settings->value(kEditorSection, SerialPortDeviceKey(port));
        if (!chosen.isEmpty())
            return chosen;
    }
    const QStringList defaults = DefaultSerialDevices();
    return port <= defaults.size() ? defaults[port - 1] : QString();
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
        lastError_ = QStringLiteral("%1: %2").arg(name, port->errorString());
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
