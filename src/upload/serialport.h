#pragma once

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

class QSerialPort;

namespace rpx {

class SettingsStore;

// The controller's serial port, with exactly the operations the upload and the port finder
// use. A port that fails or goes away is not an error of the operations: reads give -1 and
// writes are dropped, so the controller's answer simply does not come.
class SerialPortControl {
public:
    virtual ~SerialPortControl() = default;
    virtual void setPortNumber(int number) = 0; // 1 to 4: the port opened next
    virtual void setSpeed(int bitsPerSecond) = 0;
    virtual void setLineSetting(int setting) = 0; // 0: 8 data bits, no parity, one stop bit
    virtual int open() = 0;                       // 0 failed, positive: open
    virtual int close() = 0;                      // the new open status, 0 when closed
    virtual void setControlLines(bool on) = 0;    // raises or drops DTR and RTS
    virtual void reset() = 0;                     // discards pending input and output
    virtual void write(int value) = 0;            // sends the low byte of value
    virtual int read() = 0;                       // next received byte, or -1; never blocks

    // For messages: the device the current port number names (empty when none), and why the
    // last open failed or the port went away, naming the device.
    [[nodiscard]] virtual QString device() const = 0;
    [[nodiscard]] virtual QString lastError() const = 0;
};

// The settings key that names the device of port n (1 to 4), in section "EDITOR".
QString SerialPortDeviceKey(int port);
// The system's serial devices in the order that gives port numbers their default devices:
// USB adapters first, then the others, each group by name. On Windows COM1 to COM4.
QStringList DefaultSerialDevices();
// The device of port n: the settings' device for n when one is set, else the n-th default.
// Empty when there is none.
QString SerialDeviceForPort(int port, const SettingsStore* settings);

// The control over QSerialPort. A port number names a device through resolveDevice; a full
// device path (a pseudo-terminal included) works. The control closes the port by itself when
// the device fails or goes away; afterwards reads give -1 and writes are dropped.
class QtSerialPortControl : public SerialPortControl {
public:
    using DeviceResolver = std::function<QString(int port)>;
    explicit QtSerialPortControl(DeviceResolver resolveDevice);
    ~QtSerialPortControl() override;

    void setPortNumber(int number) override;
    void setSpeed(int bitsPerSecond) override;
    void setLineSetting(int setting) override;
    int open() override;
    int close() override;
    void setControlLines(bool on) override;
    void reset() override;
    void write(int value) override;
    int read() override;

    [[nodiscard]] QString device() const override;
    [[nodiscard]] QString lastError() const override { return lastError_; }
    [[nodiscard]] bool isOpen() const;

private:
    void failed(const QString& what);

    DeviceResolver resolveDevice_;
    std::unique_ptr<QSerialPort> port_;
    int portNumber_ = 1;
    int speed_ = 4800;
    QString lastError_;
};

} // namespace rpx
