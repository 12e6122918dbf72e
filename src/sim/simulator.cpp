/*
 * Plays the controller's side of an upload, one byte at a time: receive takes a byte with its
 * arrival time and may give back a reply to send. A probe or SOH is answered at once, then
 * fixed-size packets are gathered, checked and copied into the image until the last one completes
 * it. The caller sends the replies at their due time and calls idle while the line is quiet, so
 * that a broken transfer ends. Nothing here reads a clock or touches a device.
 */
#include "simulator.h"

#include "upload/uploadimage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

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

} // namespace

// Replies to the SOH (packet 0) and to packets pass through here, so the options for silence and
// garbage override ACK and NAK alike.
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
    // A line fault answers before any transfer state is touched, so no upload can start or
    // complete under one.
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
    lastHeardAt_ = at;
    // Probe and SOH count only between packets. Inside a packet the same values are ordinary data
    // and must fall through to the frame.
    if (!inTransfer_ || frame_.empty()) {
        // Between packets the controller also takes a new start or a probe.
        if (byte == kProbe) {
            log += "probe\n";
            if (options_.silent)
                return std::nullopt;
            // Only the due time is moved, so nothing waits here. The packet options do not apply
            // to a probe.
            return Reply{at + std::chrono::milliseconds(options_.probeDelayMs), kAck};
        }
        if (byte == kSoh) {
            log += "SOH\n";
            // A new SOH starts over even in the middle of a transfer: packet 1 is expected and the
            // old image is cleared.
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

    // Only gaps inside a packet are recorded; the pause before its first byte includes the wait
    // for the reply.
    if (!frame_.empty() && lastByteAt_)
        gaps_.push_back(std::chrono::duration<double, std::milli>(at - *lastByteAt_).count());
    lastByteAt_ = at;
    frame_.push_back(byte);
    if (frame_.size() < kFrameSize)
        return std::nullopt;

    std::vector<std::uint8_t> frame;
    // Leaves frame_ empty, which marks the state between packets for the next byte.
    frame.swap(frame_);
    lastByteAt_.reset();
    unsigned sum = 0;
    for (std::size_t i = 0; i < kFrameSize - 2; ++i) // STX, the packet number and the data
        sum += frame[i];
    const int number = frame[1];
    const char* problem = nullptr;
    // The first failing test names the problem. The checksum is the low byte of the sum: a sum of
    // 0x1A7 needs 0xA7.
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
        // Answered under the expected number, as the received one may be damaged. expected_ stays,
        // so the same packet can be sent again.
        return answer(expected_, at, kNak);
    }
    if (number == options_.nakPacket) {
        std::snprintf(line, sizeof line, "packet %d NAK (on request)\n", number);
        log += line;
        return answer(number, at, kNak);
    }
    // Packet 1 goes to the start of the image; with 32 data bytes each, packet 3 fills bytes 64 to
    // 95.
    std::copy(frame.begin() + 2, frame.begin() + 2 + kPacketDataSize,
              image_.begin() + static_cast<std::ptrdiff_t>(kPacketDataSize * (number - 1)));
    std::snprintf(line, sizeof line, "packet %d OK\n", number);
    log += line;
    std::optional<Reply> reply = answer(number, at, kAck);
    // Moves on only when an ACK really goes out. After a withheld or garbage answer the sender may
    // repeat the packet and it is still in sequence.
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

// Ends a transfer that has gone quiet; afterwards only a probe or a new SOH is answered, and other
// bytes are logged as ignored.
void Controller::idle(Clock::time_point now, std::string& log)
{
    if (!inTransfer_ || now - lastHeardAt_ < kTransferSilence)
        return;
    char line[96];
    std::snprintf(line, sizeof line,
                  "transfer ended at packet %d of %d: %zu of its bytes, then nothing for %lld s\n",
                  expected_, kPacketCount, frame_.size(),
                  static_cast<long long>(kTransferSilence.count() / 1000));
    log += line;
    inTransfer_ = false;
    frame_.clear();
    lastByteAt_.reset();
}

double Controller::minGapMs() const
{
    return gaps_.empty() ? 0.0 : *std::min_element(gaps_.begin(), gaps_.end());
}

double Controller::medianGapMs() const
{
    if (gaps_.empty())
        return 0.0;
    // Sorts a copy, so the recorded gaps keep their order of arrival.
    std::vector<double> sorted = gaps_;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this is the upper of the two middle values: 1, 2, 3 and 4 give 3.
    return sorted[sorted.size() / 2];
}

} // namespace rpx::sim
