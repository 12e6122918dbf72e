// The system's serial port on Windows: the Win32 communications functions on \\.\COMn; the
// ports the device manager lists in its Ports class (SetupAPI), with what the adapter says of
// itself, and any other COM port the registry lists under HARDWARE\DEVICEMAP\SERIALCOMM.
#include "serialport.h"

#include "base/windowstext.h"

#include <algorithm>
#include <QFileInfo>

#include <windows.h>

#include <devpropdef.h>
#include <setupapi.h>

namespace rpx {

namespace {

// Reads return at once with what has arrived: read() never blocks. A byte that cannot be
// sent within a quarter of a second (a stalled adapter) is a failure, not a frozen window.
COMMTIMEOUTS LineTimeouts()
{
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = 250;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    return timeouts;
}

// "COM12" as the file name CreateFile needs (\\.\COM12); a name already in that form as it is.
QString DevicePath(const QString& name)
{
    if (name.startsWith(QLatin1String("\\\\.\\")))
        return name;
    return QStringLiteral("\\\\.\\") + name;
}

// The device manager's Ports class (COM and LPT), {4D36E978-E325-11CE-BFC1-08002BE10318}.
const GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
// What the adapter reports of itself over USB ("FT232R USB UART").
const DEVPROPKEY kBusReportedDescription = {
    {0x540b947e, 0x8b40, 0x45bc, {0xa8, 0xa2, 0x6a, 0x0b, 0x89, 0x4c, 0xbd, 0xa2}}, 4};

QString RegistryText(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property)
{
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, &type,
                                           reinterpret_cast<BYTE*>(text), sizeof text - 2, nullptr))
        return {};
    return QString::fromWCharArray(text); // a list: its first entry
}

// The COM ports the device manager lists, as the editor describes them.
QList<PortDescription> DeviceManagerPorts()
{
    QList<PortDescription> out;
    HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return out;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        WindowsPortProperties p;
        if (HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
            key != INVALID_HANDLE_VALUE) {
            wchar_t name[64] = {};
            DWORD bytes = sizeof name - 2;
            DWORD type = 0;
            if (RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name),
                                 &bytes) == ERROR_SUCCESS &&
                type == REG_SZ)
                p.portName = QString::fromWCharArray(name);
            RegCloseKey(key);
        }
        if (!IsWindowsSerialPortName(p.portName))
            continue; // a printer port
        p.friendlyName = RegistryText(set, &device, SPDRP_FRIENDLYNAME);
        p.manufacturer = RegistryText(set, &device, SPDRP_MFG);
        wchar_t instance[512] = {};
        if (SetupDiGetDeviceInstanceIdW(set, &device, instance, 511, nullptr))
            p.instanceId = QString::fromWCharArray(instance);
        wchar_t bus[256] = {};
        DEVPROPTYPE type = 0;
        if (SetupDiGetDevicePropertyW(set, &device, &kBusReportedDescription, &type,
                                      reinterpret_cast<BYTE*>(bus), sizeof bus - 2, nullptr, 0) &&
            type == DEVPROP_TYPE_STRING)
            p.busDescription = QString::fromWCharArray(bus);
        out << PortFromWindowsProperties(p);
    }
    SetupDiDestroyDeviceInfoList(set);
    return out;
}

} // namespace

struct SystemSerialPortControl::Port {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Port()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

QList<PortDescription> SystemPortLister::ports() const
{
    QList<PortDescription> out = DeviceManagerPorts();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t data[256];
        DWORD dataBytes = sizeof data;
        DWORD type = 0;
        const LONG r = RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                     reinterpret_cast<BYTE*>(data), &dataBytes);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        PortDescription p;
        p.device = QString::fromWCharArray(data, int(dataBytes / sizeof(wchar_t))).trimmed();
        p.device.remove(QChar(0));
        const bool listed = std::any_of(out.begin(), out.end(), [&](const PortDescription& known) {
            return known.device.compare(p.device, Qt::CaseInsensitive) == 0;
        });
        if (listed)
            continue; // the device manager described it already
        // The driver's own name of the port: "\Device\VCP0" for many USB adapters.
        p.description = QString::fromWCharArray(name, int(nameLength));
        p.usb = p.description.contains(QLatin1String("USB"), Qt::CaseInsensitive) ||
                p.description.contains(QLatin1String("VCP"), Qt::CaseInsensitive);
        out << p;
    }
    RegCloseKey(key);
    return out;
}

SystemSerialPortControl::SystemSerialPortControl() = default;

SystemSerialPortControl::~SystemSerialPortControl()
{
    close();
}

bool SystemSerialPortControl::isOpen() const
{
    return port_ && port_->handle != INVALID_HANDLE_VALUE;
}

int SystemSerialPortControl::open()
{
    close();
    const QString name = device();
    if (name.isEmpty()) {
        lastError_ = QStringLiteral("serial port %1 names no device").arg(portNumber_);
        return 0;
    }
    // An adapter remembered by its identity that is not plugged in.
    if (name.startsWith(QLatin1String("USB:"))) {
        lastError_ = QStringLiteral("the adapter chosen for serial port %1 (%2) is not connected: "
                                    "plug it in, or choose another port in Setup.")
                         .arg(portNumber_)
                         .arg(name);
        return 0;
    }
    // Only a serial port: a typed name that is anything else (a disk, NUL, a file) is not opened.
    if (!IsWindowsSerialPortName(name)) {
        lastError_ = QStringLiteral("%1 is not a serial port. On Windows a serial port is named "
                                    "COM1, COM2, ...: choose one in Setup.")
                         .arg(name);
        return 0;
    }
    const std::wstring path = DevicePath(name).toStdWString();
    auto port = std::make_unique<Port>();
    port->handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (port->handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Windows refuses a COM port that another program holds with "access denied".
        const bool inUse = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
        DeviceAccess access;
        access.exists = code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
        access.allowed = true;
        lastError_ = ExplainOpenFailure(name, WindowsErrorText(code), false, inUse, access);
        return 0;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS timeouts = LineTimeouts();
    bool ok = GetCommState(port->handle, &dcb);
    if (ok) {
        // Every field set, whatever the driver reported: some drivers report XonChar equal to
        // XoffChar, which SetCommState then refuses.
        dcb.DCBlength = sizeof dcb;
        dcb.BaudRate = DWORD(speed_);
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        // DTR and RTS raised from the opening on, as the Linux build's port does (the interface
        // module may draw its power from them).
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = TRUE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.XonLim = 2048;
        dcb.XoffLim = 512;
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.ErrorChar = 0;
        dcb.EofChar = 0;
        dcb.EvtChar = 0;
        ok = SetCommState(port->handle, &dcb) && SetCommTimeouts(port->handle, &timeouts);
    }
    if (!ok) {
        lastError_ = QStringLiteral("%1: %2").arg(name, WindowsErrorText(GetLastError()));
        return 0; // the handle closes with port
    }
    port_ = std::move(port);
    lastError_.clear();
    return 1;
}

int SystemSerialPortControl::close()
{
    port_.reset();
    return 0;
}

void SystemSerialPortControl::setControlLines(bool on)
{
    if (!isOpen())
        return;
    // A port without modem lines (a pseudo-terminal behind Wine) refuses these; that is not an
    // error for the upload.
    EscapeCommFunction(port_->handle, on ? SETDTR : CLRDTR);
    EscapeCommFunction(port_->handle, on ? SETRTS : CLRRTS);
}

void SystemSerialPortControl::reset()
{
    if (!isOpen())
        return;
    PurgeComm(port_->handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
}

void SystemSerialPortControl::write(int value)
{
    if (!isOpen())
        return;
    const char byte = static_cast<char>(value & 0xFF);
    DWORD written = 0;
    if (!WriteFile(port_->handle, &byte, 1, &written, nullptr))
        failed(WindowsErrorText(GetLastError()));
    else if (written != 1)
        failed(QStringLiteral("the byte could not be sent"));
}

int SystemSerialPortControl::read()
{
    if (!isOpen())
        return -1;
    unsigned char byte = 0;
    DWORD got = 0;
    if (!ReadFile(port_->handle, &byte, 1, &got, nullptr)) {
        failed(WindowsErrorText(GetLastError())); // the device went away
        return -1;
    }
    return got == 1 ? int(byte) : -1;
}

int SystemSerialPortControl::readWithin(int ms)
{
    if (!isOpen())
        return -1;
    // With both of these at MAXDWORD, ReadFile returns at once with a byte that has arrived,
    // or as soon as one arrives, or after the constant with none.
    COMMTIMEOUTS wait = LineTimeouts();
    wait.ReadTotalTimeoutMultiplier = MAXDWORD;
    wait.ReadTotalTimeoutConstant = DWORD(std::max(ms, 1));
    if (!SetCommTimeouts(port_->handle, &wait)) {
        failed(WindowsErrorText(GetLastError()));
        return -1;
    }
    const int value = read();
    COMMTIMEOUTS back = LineTimeouts();
    if (isOpen() && !SetCommTimeouts(port_->handle, &back))
        failed(WindowsErrorText(GetLastError()));
    return value;
}

} // namespace rpx
