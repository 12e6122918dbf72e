// What a program does while nothing happens: starts a window with a menu, a line of text and a
// status bar, then the editor (with no file, with a file open, and with a file open holding an
// unsaved change), each on a private X server reached through a counting proxy, lets each
// settle, then prints over 30 s of idleness its voluntary context switches (every thread of
// the process) and the X requests it sent.
//
// Needs Xvfb and xdotool (Debian packages xvfb, xdotool). Usage: idle_bench [SECONDS [EDITOR]]
#include "config/configfile.h"
#include "document/recovery.h"
#include "freshhome.h"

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
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QThread>
#include <QTimer>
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

// Voluntary context switches of each thread of a process, by thread.
QMap<QString, qint64> VoluntarySwitches(qint64 pid)
{
    QMap<QString, qint64> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                threads[task] = line.mid(24).trimmed().toLongLong();
        }
    }
    return threads;
}

// The switches between two looks: each thread's since the first look (a thread that began
// meanwhile, all of its own).
qint64 SwitchesBetween(const QMap<QString, qint64>& before, const QMap<QString, qint64>& after)
{
    qint64 total = 0;
    for (auto it = after.begin(); it != after.end(); ++it)
        total += it.value() - before.value(it.key(), 0);
    return total;
}

// Lets the proxy run for ms milliseconds.
void Run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A home of its own, on the X server reached through display.
QProcessEnvironment HomeOn(const QTemporaryDir& home, const QString& display)
{
    QProcessEnvironment env = FreshHome(home);
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XAUTHORITY"), home.filePath(QStringLiteral("no-xauthority")));
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Through a TCP display, shared memory images do not reach the screen: plain requests.
    env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
    return env;
}

// Presses and releases Return in the window that has the keyboard, as a person does (xdotool,
// through the X server's own display, not the proxy: the bench's requests are not counted).
bool PressReturn(const QByteArray& display)
{
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    return xdotool.waitForFinished(5000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

// The title of the top-level window whose title starts with prefix, or empty.
QString TitleStartingWith(const QByteArray& display, const QByteArray& prefix)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    QString found;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        const int n = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < n && found.isEmpty(); ++i) {
            xcb_get_property_reply_t* name =
                xcb_get_property_reply(c,
                                       xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                       nullptr);
            if (name) {
                const QByteArray text(static_cast<const char*>(xcb_get_property_value(name)),
                                      xcb_get_property_value_length(name));
                if (text.startsWith(prefix))
                    found = QString::fromUtf8(text);
            }
            std::free(name);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return found;
}

struct Figures {
    qint64 startRequests = 0; // while it started and settled
    qint64 switches = 0;
    qint64 requests = 0;
    qint64 bytes = 0;
    QString title; // its main window's title once settled
};

// One program: started with args, settled, one key given where asked, then measured.
std::optional<Figures> Measure(CountingProxy& proxy, const QString& proxied,
                               const QByteArray& direct, const QString& program,
                               const QStringList& args, const QTemporaryDir& home, bool pressReturn,
                               int seconds)
{
    QProcess process;
    process.setProcessEnvironment(HomeOn(home, proxied));
    const qint64 before = proxy.requests;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    Run(4000); // its window up and settled
    if (pressReturn) {
        if (!PressReturn(direct))
            std::fprintf(stderr, "idle_bench: Return not pressed (Debian package xdotool)\n");
        Run(3000);
    }
    Figures f;
    f.startRequests = proxy.requests - before;
    f.title = TitleStartingWith(direct, program.endsWith(QLatin1String("rpx410-editor"))
                                            ? QByteArrayLiteral("RPX-410 Repeater")
                                            : QByteArrayLiteral("Text"));
    const QMap<QString, qint64> switches = VoluntarySwitches(process.processId());
    const qint64 requests = proxy.requests;
    const qint64 bytes = proxy.bytes;
    Run(seconds * 1000);
    f.switches = SwitchesBetween(switches, VoluntarySwitches(process.processId()));
    f.requests = proxy.requests - requests;
    f.bytes = proxy.bytes - bytes;
    if (process.state() != QProcess::Running)
        return std::nullopt; // it did not last: no figures
    process.kill();
    process.waitForFinished(5000);
    return f;
}

} // namespace

// The changes an editor left when it was killed: a recovery copy of site with one timer changed,
// written by this process, which then ends without a word (its lock stays, naming it).
[[noreturn]] void LeaveCopy(const QString& folder, const QString& site)
{
    rpx::Entries read{};
    const rpx::FileResult opened = rpx::ReadConfigFile(site, read);
    rpx::Entries changed = read;
    changed[20] = QStringLiteral("240");
    rpx::RecoveryCopy copy(folder);
    QString why;
    const bool written = opened.ok && copy.write(changed, site, rpx::RecoveryCopy::Origin::File,
                                                 opened.digest, &why);
    if (!written)
        std::fprintf(stderr, "idle_bench: no recovery copy: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(written ? 0 : 1);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--leave-copy") == 0)
        LeaveCopy(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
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
    std::printf("%-30s %10s %14s %12s %10s  %s\n", "", "start req", "ctx switches", "X requests",
                "X bytes", "its window");
    for (const Row& row : rows) {
        QTemporaryDir home;
        if (row.recovered &&
            QProcess::execute(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--leave-copy"),
                               home.filePath(QStringLiteral("data/RPX410/recovery")), site}) != 0)
            return 1;
        const std::optional<Figures> f =
            Measure(proxy, proxied, direct, row.program, row.args, home, row.recovered, seconds);
        if (!f) {
            std::fprintf(stderr, "idle_bench: %s did not start or did not last\n",
                         qPrintable(row.program));
            return 1;
        }
        std::printf("%-30s %10lld %14lld %12lld %10lld  \"%s\"\n", row.what,
                    static_cast<long long>(f->startRequests), static_cast<long long>(f->switches),
                    static_cast<long long>(f->requests), static_cast<long long>(f->bytes),
                    qPrintable(f->title));
        std::fflush(stdout);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
