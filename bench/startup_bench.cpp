// Starts an empty Qt main window, a main window with a menu, a line of text and a status bar
// (which, like the editor, must load the fonts before it can show), and the editor, in turn,
// each with a fresh home, and prints how long each takes until its first window is visible to
// the window system (the X server reports the window mapped) and its peak resident memory
// 300 ms later; the medians and the editor's ratios to both. Then times a second start of the
// editor that hands a file to the running copy, until it exits.
//
// Needs an X server: run it under xvfb-run (it starts one itself when DISPLAY is unset).
// Usage: startup_bench [RUNS [EDITOR]]   (7 runs of the editor built with it when not given)
#include "freshhome.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct Sample {
    double ms = 0;  // from start to the first window mapped
    double mib = 0; // peak resident memory then (VmHWM)
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Peak resident memory of a process, in MiB.
double PeakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Watches the X server for top-level windows being mapped.
class MapWatch {
public:
    MapWatch()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof(name) - 1, name), nullptr);
        if (atom) {
            pidAtom_ = atom->atom;
            std::free(atom);
        }
        xcb_flush(connection_);
        ok_ = true;
    }
    ~MapWatch()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }
    [[nodiscard]] bool ok() const { return ok_; }
    // Drops the events so far.
    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_))
            std::free(e);
    }
    // Waits until a window of process pid is mapped; false after timeoutMs.
    bool waitForWindowOf(qint64 pid, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            xcb_generic_event_t* e = xcb_poll_for_event(connection_);
            if (!e) {
                pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
                ::poll(&fd, 1, 5);
                continue;
            }
            const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window =
                mapped ? reinterpret_cast<xcb_map_notify_event_t*>(e)->window : 0;
            std::free(e);
            if (mapped && pidOf(window) == pid)
                return true;
        }
        return false;
    }

private:
    qint64 pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    bool ok_ = false;
};

void Stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// One start of program: the time to its first window and its peak memory then.
std::optional<Sample> StartOnce(MapWatch& watch, const QString& program)
{
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(FreshHome(home));
    watch.drain();
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return std::nullopt;
    const bool shown = watch.waitForWindowOf(process.processId(), 20000);
    Sample s;
    s.ms = double(timer.nsecsElapsed()) / 1e6;
    QThread::msleep(300); // what the window does as it settles counts too
    s.mib = PeakMiB(process.processId());
    Stop(process);
    if (!shown)
        return std::nullopt;
    return s;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Again under a private X server.
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("xvfb-run", args.data());
        std::fprintf(stderr, "startup_bench: needs an X server: run it under xvfb-run (%s)\n",
                     std::strerror(errno));
        return 1;
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString empty = QStringLiteral(RPX410_EMPTY_WINDOW);
    const QString text = QStringLiteral(RPX410_TEXT_WINDOW);
    const QString editor =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RPX410_EDITOR);
    MapWatch watch;
    if (!watch.ok()) {
        std::fprintf(stderr, "startup_bench: cannot connect to the X server\n");
        return 1;
    }

    // A start of each, not measured: the disk cache is then warm for all alike.
    StartOnce(watch, empty);
    StartOnce(watch, text);
    StartOnce(watch, editor);
    std::vector<double> emptyMs, emptyMiB, textMs, textMiB, editorMs, editorMiB;
    std::printf("%-4s %10s %10s %10s %10s %10s %10s\n", "run", "empty ms", "empty MiB", "text ms",
                "text MiB", "editor ms", "editor MiB");
    for (int i = 1; i <= runs; ++i) {
        const auto e = StartOnce(watch, empty);
        const auto t = StartOnce(watch, text);
        const auto r = StartOnce(watch, editor);
        if (!e || !t || !r) {
            std::fprintf(stderr, "startup_bench: a window did not show within 20 s\n");
            return 1;
        }
        emptyMs.push_back(e->ms);
        emptyMiB.push_back(e->mib);
        textMs.push_back(t->ms);
        textMiB.push_back(t->mib);
        editorMs.push_back(r->ms);
        editorMiB.push_back(r->mib);
        std::printf("%-4d %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", i, e->ms, e->mib, t->ms,
                    t->mib, r->ms, r->mib);
        std::fflush(stdout);
    }
    const double eMs = Median(emptyMs), eMiB = Median(emptyMiB);
    const double tMs = Median(textMs), tMiB = Median(textMiB);
    const double rMs = Median(editorMs), rMiB = Median(editorMiB);
    std::printf("\nmedians of %d starts each\n", runs);
    std::printf("  time to a visible window  empty %6.1f ms   text %6.1f ms   editor %6.1f ms\n",
                eMs, tMs, rMs);
    std::printf("  peak resident memory      empty %6.1f MiB  text %6.1f MiB  editor %6.1f MiB\n",
                eMiB, tMiB, rMiB);
    std::printf("  editor / empty window     time %.2f   memory %.2f\n", rMs / eMs, rMiB / eMiB);
    std::printf("  editor / window with text time %.2f   memory %.2f\n", rMs / tMs, rMiB / tMiB);

    // A second start that hands a file to the running copy, until it exits.
    QTemporaryDir home;
    const QProcessEnvironment env = FreshHome(home);
    const QString file = home.filePath(QStringLiteral("site.410"));
    QProcess first;
    first.setProcessEnvironment(env);
    watch.drain();
    first.start(editor, {});
    if (!first.waitForStarted(10000) || !watch.waitForWindowOf(first.processId(), 20000)) {
        std::fprintf(stderr, "startup_bench: the first copy did not show its window\n");
        return 1;
    }
    std::vector<double> handOverMs;
    for (int i = 0; i < runs; ++i) {
        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        second.start(editor, {file});
        second.waitForFinished(20000);
        handOverMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (second.exitCode() != 0) {
            std::fprintf(stderr, "startup_bench: the hand-over failed: %s\n",
                         second.readAllStandardError().constData());
            break;
        }
        QThread::msleep(200); // the running copy shows its message for the missing file
    }
    Stop(first);
    std::printf("  second start handing over %6.1f ms to exit (%.2f of the empty window's time "
                "to a window)\n",
                Median(handOverMs), Median(handOverMs) / eMs);
    return 0;
}
