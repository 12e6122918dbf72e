// What a program does while nothing happens: starts a window with a menu, a line of text and a
// status bar, then the editor (with no file, with a file open, and with a file open holding an
// unsaved change), each on a private X server reached through a counting proxy, lets each
// settle, then prints over 30 s of idleness its voluntary context switches (every thread of
// the process) and the X requests it sent.
//
// Needs Xvfb (Debian package xvfb). Usage: idle_bench [SECONDS [EDITOR]]
#include "config/configfile.h"
#include "document/recovery.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <xcb/xcb.h>

namespace {

// Forwards X clients from a TCP port to the X server's own socket and counts the requests
// they send: after the connection's set-up, each request is a four-byte header whose length
// (in four-byte units) is at bytes 2 and 3, or, when that is 0, in the four bytes after it
// (BIG-REQUESTS).
class CountingProxy : public QObject {
public:
    explicit CountingProxy(QString serverSocket) : serverSocket_(std::move(serverSocket))
    {
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = listener_.nextPendingConnection())
                join(client);
        });
    }
    bool listen(quint16 port) { return listener_.listen(QHostAddress::LocalHost, port); }
    qint64 requests = 0;
    qint64 bytes = 0;

private:
    struct Stream {
        QByteArray pending;
        bool setUp = false;
        bool bigEndian = false;
    };
    void join(QTcpSocket* client)
    {
        auto* server = new QLocalSocket(client);
        auto* stream = new Stream;
        connect(client, &QObject::destroyed, this, [stream] { delete stream; });
        server->connectToServer(serverSocket_);
        if (!server->waitForConnected(3000)) {
            client->close();
            return;
        }
        connect(client, &QTcpSocket::readyRead, this, [this, client, server, stream] {
            const QByteArray data = client->readAll();
            bytes += data.size();
            count(*stream, data);
            server->write(data);
        });
        connect(server, &QLocalSocket::readyRead, client,
                [client, server] { client->write(server->readAll()); });
        connect(client, &QTcpSocket::disconnected, server, &QLocalSocket::disconnectFromServer);
        connect(server, &QLocalSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
    quint32 read16(const Stream& s, qsizetype at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(s.pending.constData() + at);
        return s.bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 read32(const Stream& s, qsizetype at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(s.pending.constData() + at);
        return s.bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    void count(Stream& s, const QByteArray& data)
    {
        s.pending += data;
        for (;;) {
            if (!s.setUp) {
                if (s.pending.size() < 12)
                    return;
                s.bigEndian = s.pending[0] == 'B';
                const auto pad = [](quint32 n) { return (n + 3) & ~3u; };
                const qsizetype whole =
                    12 + qsizetype(pad(read16(s, 6))) + qsizetype(pad(read16(s, 8)));
                if (s.pending.size() < whole)
                    return;
                s.pending.remove(0, whole);
                s.setUp = true;
                continue;
            }
            if (s.pending.size() < 4)
                return;
            qsizetype length = qsizetype(read16(s, 2)) * 4;
            if (length == 0) {
                if (s.pending.size() < 8)
                    return;
                length = qsizetype(read32(s, 4)) * 4;
            }
            if (length < 4 || s.pending.size() < length)
                return;
            s.pending.remove(0, length);
            ++requests;
        }
    }
    QString serverSocket_;
    QTcpServer listener_;
};

// Voluntary context switches of every thread of a process.
qint64 VoluntarySwitches(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
        }
    }
    return total;
}

// Lets the proxy run for ms milliseconds.
void Run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A home of its own: settings, data, cache and a private runtime folder.
QProcessEnvironment FreshHome(const QTemporaryDir& home, const QString& display)
{
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XAUTHORITY"), home.filePath(QStringLiteral("no-xauthority")));
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// Presses and releases Return in the window that has the keyboard (the X server's own
// display, not the proxy: the bench's requests are not counted).
bool PressReturn(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = focus ? focus->focus : 0;
    std::free(focus);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t key{};
        key.response_type = type;
        key.detail = 36; // Return on the X server's standard keyboard
        key.root = root;
        key.event = window;
        key.same_screen = 1;
        char event[32] = {};
        std::memcpy(event, &key, sizeof key);
        xcb_send_event(c, 1, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                       event);
    }
    xcb_flush(c);
    xcb_disconnect(c);
    return window > 1;
}

struct Figures {
    qint64 switches = 0;
    qint64 requests = 0;
    qint64 bytes = 0;
};

// One program: started with args, settled, one key given where asked, then measured.
std::optional<Figures> Measure(CountingProxy& proxy, const QString& proxied,
                               const QByteArray& direct, const QString& program,
                               const QStringList& args, const QTemporaryDir& home, bool pressReturn,
                               int seconds)
{
    QProcess process;
    process.setProcessEnvironment(FreshHome(home, proxied));
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    Run(4000); // its window up and settled
    if (pressReturn) {
        if (!PressReturn(direct))
            std::fprintf(stderr, "idle_bench: no window had the keyboard for Return\n");
        Run(3000);
    }
    Figures f;
    const qint64 switches = VoluntarySwitches(process.processId());
    const qint64 requests = proxy.requests;
    const qint64 bytes = proxy.bytes;
    Run(seconds * 1000);
    f.switches = VoluntarySwitches(process.processId()) - switches;
    f.requests = proxy.requests - requests;
    f.bytes = proxy.bytes - bytes;
    process.kill();
    process.waitForFinished(5000);
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const QString text = QStringLiteral(RPX410_TEXT_WINDOW);
    const QString editor =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RPX410_EDITOR);

    // A private X server: a free display number, no access control (only this bench's
    // clients reach it, through the proxy or as root here).
    int number = 91;
    while (number < 200 && (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
                            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))))
        ++number;
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral(":%1").arg(number), QStringLiteral("-ac"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    if (!QFile::exists(socket)) {
        std::fprintf(stderr, "idle_bench: Xvfb did not start (Debian package xvfb)\n");
        return 1;
    }
    CountingProxy proxy(socket);
    int proxyNumber = number + 1;
    while (proxyNumber < 300 && !proxy.listen(quint16(6000 + proxyNumber)))
        ++proxyNumber;
    const QString proxied = QStringLiteral("127.0.0.1:%1").arg(proxyNumber);
    const QByteArray direct = QStringLiteral(":%1").arg(number).toLatin1();

    // A configuration file, and a recovery copy of an unsaved change to it, which the editor
    // offers at start (Return: Recover).
    QTemporaryDir files;
    const QString site = files.filePath(QStringLiteral("site.410"));
    rpx::Configuration config;
    config.LoadDefaults();
    if (!rpx::WriteConfigFile(site, config.ControllerData).ok) {
        std::fprintf(stderr, "idle_bench: cannot write %s\n", qPrintable(site));
        return 1;
    }

    struct Row {
        const char* what;
        QString program;
        QStringList args;
        bool recovered;
    };
    const Row rows[] = {
        {"window with text", text, {}, false},
        {"editor, no file", editor, {}, false},
        {"editor, a file open", editor, {site}, false},
        {"editor, a file with a change", editor, {}, true},
    };
    std::printf("over %d s idle, after settling\n", seconds);
    std::printf("%-30s %14s %12s %12s\n", "", "ctx switches", "X requests", "X bytes");
    for (const Row& row : rows) {
        QTemporaryDir home;
        if (row.recovered) {
            rpx::Entries changed = config.ControllerData;
            changed[20] = QStringLiteral("240");
            rpx::Entries read{};
            const rpx::FileResult opened = rpx::ReadConfigFile(site, read);
            rpx::RecoveryCopy copy(home.filePath(QStringLiteral("data/RPX410/recovery")));
            QString why;
            if (!opened.ok ||
                !copy.write(changed, site, rpx::RecoveryCopy::Origin::File, opened.digest, &why)) {
                std::fprintf(stderr, "idle_bench: no recovery copy: %s\n", qPrintable(why));
                return 1;
            }
        }
        const std::optional<Figures> f = Measure(proxy, proxied, direct, row.program, row.args,
                                                 home, row.recovered, seconds);
        if (!f) {
            std::fprintf(stderr, "idle_bench: %s did not start\n", qPrintable(row.program));
            return 1;
        }
        std::printf("%-30s %14lld %12lld %12lld\n", row.what, static_cast<long long>(f->switches),
                    static_cast<long long>(f->requests), static_cast<long long>(f->bytes));
        std::fflush(stdout);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
