#pragma once

#include "upload/protocol.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rpx::sim {

// What the line does instead of reaching a controller, as lines in the field do.
enum class LineFault {
    None,
    Echo,       // every byte comes straight back: a loopback plug, TX joined to RX
    WrongBytes, // another device answers every byte with its own ("?")
    WrongSpeed, // the controller answers at another speed: each answer arrives as 0xF8
};

// Faults the simulated controller can be asked to show.
struct Options {
    LineFault line = LineFault::None;
    std::string outFile;     // where to write the received image after a complete upload
    bool silent = false;     // never answer anything
    int noAnswerPacket = -1; // give no answer to this packet
    int nakPacket = -1;      // answer this packet with NAK
    int garbagePacket = -1;  // answer this packet (0: the SOH) with a garbage byte
    int probeDelayMs = 0;    // answer the port probe only after this many milliseconds
    bool exitAfterUpload = false;
};

using Clock = std::chrono::steady_clock;

// A reply byte to send at a given time.
struct Reply {
    Clock::time_point due;
    std::uint8_t byte;
};

// The controller in programming mode, fed one received byte at a time.
class Controller {
public:
    explicit Controller(Options options) : options_(std::move(options)) {}

    // Takes one received byte; returns the reply it calls for, if any, and appends what
    // happened to log (one line per event).
    std::optional<Reply> receive(std::uint8_t byte, Clock::time_point at, std::string& log);

    // Time passing with nothing received: a transfer that hears nothing for kTransferSilence
    // has ended part way (the editor stopped, the cable pulled); it is logged and the
    // controller waits for a new start.
    void idle(Clock::time_point now, std::string& log);
    static constexpr std::chrono::milliseconds kTransferSilence{3000};

    [[nodiscard]] bool uploadComplete() const { return complete_; }
    [[nodiscard]] bool inTransfer() const { return inTransfer_; }
    [[nodiscard]] const std::array<std::uint8_t, kSentImageSize>& image() const { return image_; }
    // Minimum and median gap between consecutive bytes inside packets, in milliseconds.
    [[nodiscard]] double minGapMs() const;
    [[nodiscard]] double medianGapMs() const;

private:
    std::optional<Reply> answer(int packet, Clock::time_point at, std::uint8_t ack);

    Options options_;
    bool inTransfer_ = false;
    int expected_ = 1;
    std::vector<std::uint8_t> frame_;
    std::optional<Clock::time_point> lastByteAt_;
    Clock::time_point lastHeardAt_{}; // the last byte of the transfer
    std::vector<double> gaps_;
    std::array<std::uint8_t, kSentImageSize> image_{};
    bool complete_ = false;
};

// Runs the simulator on a new pseudo-terminal (sim/pty.cpp, POSIX only): prints the device path
// as the first line of standard output, then one line per event. Returns the exit status.
int Run(const Options& options);

} // namespace rpx::sim
