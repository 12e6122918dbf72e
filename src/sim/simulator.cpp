#include "simulator.h"

#include "upload/uploadimage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace rpx::sim {

namespace {

constexpr std::uint8_t kSoh = wire::SOH;
constexpr std::uint8_t kStx = wire::STX;
constexpr std::uint8_t kEtx = wire::ETX;
constexpr std::uint8_t kAck = wire::ACK;
constexpr std::uint8_t kNak = wire::NAK;
constexpr std::uint8_t kProbe = wire::Probe;
constexpr std::uint8_t kGarbage = 0x3F; // what a confused line might answer
constexpr std::size_t kFrameSize = kPacketSize;

std::atomic<bool> stopRequested{false};

void OnSignal(int)
{
    stopRequested = true;
}

void Emit(const std::string& lines)
{
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
}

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

std::optional<Reply> Controller::answer(int packet, Clock::time_point at, std::uint8_t ack)
{
    if (options_.silent || packet == options_.noAnswerPacket)
        return std::nullopt;
    if (packet == options_.garbagePacket)
        ack = kGarbage;
    return Reply{at, ack};
}

std::optional<Reply> Controller::receive(std::uint8_t byte, Clock::time_point at, std::string& log)
{
    char event[64];
    switch (options_.line) {
    case LineFault::Echo:
        std::snprintf(event, sizeof event, "echo 0x%02x\n", byte);
        log += event;
        return Reply{at, byte};
    case LineFault::WrongBytes:
        std::snprintf(event, sizeof event, "another device answers 0x%02x\n", byte);
        log += event;
        return Reply{at, kGarbage};
    case LineFault::WrongSpeed:
        if (byte != kProbe && byte != kSoh)
            return std::nullopt; // nothing it reads at the wrong speed makes a packet
        std::snprintf(event, sizeof event, "answer to 0x%02x at another speed\n", byte);
        log += event;
        return Reply{at, 0xF8};
    case LineFault::None:
        break;
    }
    if (!inTransfer_ || frame_.empty()) {
        // Between packets the controller also takes a new start or a probe.
        if (byte == kProbe) {
            log += "probe\n";
            if (options_.silent)
                return std::nullopt;
            return Reply{at + std::chrono::milliseconds(options_.probeDelayMs), kAck};
        }
        if (byte == kSoh) {
            log += "SOH\n";
            inTransfer_ = true;
            expected_ = 1;
            complete_ = false;
            image_.fill(0);
            frame_.clear();
            lastByteAt_.reset();
            return answer(0, at, kAck);
        }
        if (!inTransfer_) {
            char line[64];
            std::snprintf(line, sizeof line, "ignored byte 0x%02x\n", byte);
            log += line;
            return std::nullopt;
        }
    }

    if (!frame_.empty() && lastByteAt_)
        gaps_.push_back(std::chrono::duration<double, std::milli>(at - *lastByteAt_).count());
    lastByteAt_ = at;
    frame_.push_back(byte);
    if (frame_.size() < kFrameSize)
        return std::nullopt;

    std::vector<std::uint8_t> frame;
    frame.swap(frame_);
    lastByteAt_.reset();
    unsigned sum = 0;
    for (std::size_t i = 0; i < kFrameSize - 2; ++i) // STX, the packet number and the data
        sum += frame[i];
    const int number = frame[1];
    const char* problem = nullptr;
    if (frame[0] != kStx)
        problem = "no STX";
    else if (number != expected_)
        problem = "packet number out of sequence";
    else if (frame[kFrameSize - 2] != static_cast<std::uint8_t>(sum & 0xFF))
        problem = "checksum";
    else if (frame[kFrameSize - 1] != kEtx)
        problem = "no ETX";

    char line[96];
    if (problem) {
        std::snprintf(line, sizeof line, "packet %d NAK (%s)\n", number, problem);
        log += line;
        return answer(expected_, at, kNak);
    }
    if (number == options_.nakPacket) {
        std::snprintf(line, sizeof line, "packet %d NAK (on request)\n", number);
        log += line;
        return answer(number, at, kNak);
    }
    std::copy(frame.begin() + 2, frame.begin() + 2 + kPacketDataSize,
              image_.begin() + static_cast<std::ptrdiff_t>(kPacketDataSize * (number - 1)));
    std::snprintf(line, sizeof line, "packet %d OK\n", number);
    log += line;
    std::optional<Reply> reply = answer(number, at, kAck);
    if (reply && reply->byte == kAck)
        ++expected_;
    if (expected_ > kPacketCount) {
        inTransfer_ = false;
        complete_ = true;
        std::snprintf(line, sizeof line,
                      "upload complete: 544 bytes; gaps min %.1f ms median %.1f ms\n", minGapMs(),
                      medianGapMs());
        log += line;
    }
    return reply;
}

double Controller::minGapMs() const
{
    return gaps_.empty() ? 0.0 : *std::min_element(gaps_.begin(), gaps_.end());
}

double Controller::medianGapMs() const
{
    if (gaps_.empty())
        return 0.0;
    std::vector<double> sorted = gaps_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

int Run(const Options& options)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "rpx410-sim: cannot open a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    const char* name = ptsname(master);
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

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Emit(path + "\n");
    std::optional<Clock::time_point> endAt;
    Controller controller(options);
    std::deque<Reply> pending;
    int status = 0;
    while (!stopRequested && !(endAt && Clock::now() >= *endAt)) {
        int timeout = 200;
        const auto now = Clock::now();
        if (!pending.empty()) {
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
        if (ready <= 0 || !(pfd.revents & POLLIN))
            continue;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const auto at = Clock::now();
        std::string log;
        for (ssize_t i = 0; i < n; ++i) {
            if (auto reply = controller.receive(buffer[i], at, log)) {
                pending.push_back(*reply);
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
        Emit(log);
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
