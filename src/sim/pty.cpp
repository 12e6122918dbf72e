// The simulator on a new pseudo-terminal (POSIX): the program rpx410-sim around Controller.
#include "simulator.h"
#include "upload/uploadimage.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace rpx::sim {

namespace {

// Set by the signal handler and read by the loop in Run; the handler does nothing else, as little
// more is allowed inside one.
std::atomic<bool> stopRequested{false};

void OnSignal(int)
{
    stopRequested = true;
}

// Flushes each time because standard output is buffered in blocks when it is a pipe, and a program
// waiting there for the device path would otherwise not see it.
void Emit(const std::string& lines)
{
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
}

// Replaces what the file held. fclose stands first in the result so that the file is closed even
// after a short write, and its own result counts because buffered bytes may fail only then.
bool WriteImage(const std::string& path, const std::array<std::uint8_t, kSentImageSize>& image)
{
    const QByteArray text = FormatImageHex(image.data(), static_cast<int>(image.size()));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), f) ==
                    static_cast<std::size_t>(text.size());
    return std::fclose(f) == 0 && ok;
}

} // namespace

// Opens the pseudo-terminal, then loops: wait for input or the next reply, send what is due, pass
// received bytes to the controller and queue its answers. Returns 1 when the terminal can't be set
// up or an image could not be written.
int Run(const Options& options)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "rpx410-sim: cannot open a pseudo-terminal: %s\n",
                     std::generic_category().message(errno).c_str());
        return 1;
    }
    std::array<char, 256> nameBuffer{};
    const char* name =
        ptsname_r(master, nameBuffer.data(), nameBuffer.size()) == 0 ? nameBuffer.data() : nullptr;
    if (!name) {
        std::fprintf(stderr, "rpx410-sim: no pseudo-terminal name\n");
        return 1;
    }
    const std::string path = name;
    // Keep one end of the device open so that programs may open and close it at will, and
    // make the line raw: no echo of the replies, no line editing.
    const int keepOpen = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (keepOpen >= 0 && tcgetattr(keepOpen, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B4800);
        cfsetospeed(&tio, B4800);
        tcsetattr(keepOpen, TCSANOW, &tio);
    }

    // No SA_RESTART is set; a signal makes poll return with EINTR, and the loop condition then
    // sees stopRequested without waiting out the timeout.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // With SIGPIPE ignored, a closed reader of standard output makes writes fail instead of ending
    // the simulator.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed only after the line settings and signal handlers are in place, since a reader may
    // open the device as soon as it sees the path.
    Emit(path + "\n");
    std::optional<Clock::time_point> endAt;
    Controller controller(options);
    std::deque<Reply> pending;
    int status = 0;
    while (!stopRequested && !(endAt && Clock::now() >= *endAt)) {
        // The longest wait, so that idle time and the end time are looked at about five times a
        // second on a quiet line.
        int timeout = 200;
        const auto now = Clock::now();
        if (!pending.empty()) {
            // A reply due in 50 ms gives a wait of 50, one due in 5 s gives 200, and one already
            // overdue gives 0 rather than a negative timeout, which poll takes as no limit.
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().due - now)
                    .count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 200));
        }
        pollfd pfd{master, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        while (!pending.empty() && pending.front().due <= Clock::now()) {
            const std::uint8_t b = pending.front().byte;
            pending.pop_front();
            if (::write(master, &b, 1) != 1)
                break;
        }
        // With nothing to read, the controller is told the time so that it can notice a transfer
        // gone silent; log stays empty when it has nothing to say.
        if (ready <= 0 || !(pfd.revents & POLLIN)) {
            std::string log;
            controller.idle(Clock::now(), log);
            Emit(log);
            continue;
        }
        std::uint8_t buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const auto at = Clock::now();
        std::string log;
        for (ssize_t i = 0; i < n; ++i) {
            if (auto reply = controller.receive(buffer[i], at, log)) {
                pending.push_back(*reply);
                // Keeps the earliest reply in front, which is the only one the loops look at. A
                // later answer may be due before a delayed one, and the stable sort leaves replies
                // due at the same moment in the order they were made.
                std::stable_sort(pending.begin(), pending.end(),
                                 [](const Reply& a, const Reply& b) { return a.due < b.due; });
            }
        }
        // Answer at once what is due now, before anything else is read.
        while (!pending.empty() && pending.front().due <= Clock::now()) {
            const std::uint8_t b = pending.front().byte;
            pending.pop_front();
            if (::write(master, &b, 1) != 1)
                break;
        }
        // Logged after the replies have gone out, so that a slow reader of the output does not
        // hold them up.
        Emit(log);
        // A failed image write sets the status but does not stop the loop. With exitAfterUpload
        // the end time is set once, so bytes arriving later do not extend it.
        if (controller.uploadComplete()) {
            if (!options.outFile.empty() && !WriteImage(options.outFile, controller.image())) {
                std::fprintf(stderr, "rpx410-sim: cannot write %s\n", options.outFile.c_str());
                status = 1;
            }
            // Stay a moment so that the last ACK is read before the device goes away.
            if (options.exitAfterUpload && !endAt)
                endAt = Clock::now() + std::chrono::seconds(1);
        }
    }
    if (keepOpen >= 0)
        ::close(keepOpen);
    ::close(master);
    return status;
}

} // namespace rpx::sim
