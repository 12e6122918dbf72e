// rpx410-sim: an RPX-410 controller in programming mode on a pseudo-terminal, for trying the
// editor and its upload without hardware.
#include "simulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The packet and byte ranges stated here are enforced separately by the value calls in main, so a
// change to one needs the same change in the other.
const char* const kUsage =
    "Usage: rpx410-sim [options]\n"
    "\n"
    "Simulates an RPX-410 controller in programming mode, with its LK-410 interface module,\n"
    "on a new pseudo-terminal. The first line of output is the device path: point the editor\n"
    "or `rpx410 upload --device PATH` at it. Then one line per event. A transfer that hears\n"
    "nothing for 3 s ends where it stood, and the next start begins anew.\n"
    "\n"
    "Options:\n"
    "  --out FILE              after each complete upload, write the 544 received bytes to\n"
    "                          FILE (17 lines of 32 hexadecimal bytes, as `rpx410 image`)\n"
    "  --exit-after-upload     end after the first complete upload\n"
    "  --silent                never answer\n"
    "  --echo                  send every byte straight back (a loopback, TX joined to RX)\n"
    "  --wrong-bytes           answer every byte with \"?\" (another device on the line)\n"
    "  --wrong-speed           answer the probe and SOH with 0xF8 (another speed)\n"
    "  --no-answer-packet N    give no answer to packet N (1 to 17)\n"
    "  --nak-packet N          answer packet N with NAK (1 to 17)\n"
    "  --garbage-packet N      answer packet N (0: the SOH; 1 to 17) with a garbage byte\n"
    "                          instead of ACK\n"
    "  --probe-delay MS        answer the port probe only after MS milliseconds\n"
    "  --version               show the program's version\n"
    "  --help                  show this help\n"
    "At most one of --silent, --echo, --wrong-bytes and --wrong-speed.\n";

// Accepts a whole decimal number from 0 to 1000000 and leaves out untouched otherwise. The test of
// *text is needed because strtol stops at once on an empty string, where *end is also zero. "12x"
// fails because end stops at the x, and a number too large for long comes back as the largest or
// smallest long, which the range test refuses.
bool Number(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    rpx::sim::Options options;
    std::string lineOption; // the one of --silent, --echo, --wrong-bytes, --wrong-speed given
    // Ends the program with status 2 and does not return, so the code after each call can rely on
    // the condition it tested.
    auto usageError = [](const std::string& what) {
        std::fprintf(stderr, "rpx410-sim: %s (see rpx410-sim --help)\n", what.c_str());
        std::exit(2); // NOLINT(concurrency-mt-unsafe): before any thread is started
    };
    std::vector<std::string> seen; // each option once: a second is a slip
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only option names are compared, since the values are stepped over before they reach this
        // point: "--nak-packet 3 --garbage-packet 3" is accepted, a second "--nak-packet" is not.
        if (std::find(seen.begin(), seen.end(), arg) != seen.end())
            usageError(arg + " is given twice");
        seen.push_back(arg);
        // Takes the argument after the option as its number. The count is tested first so that
        // argv is not read past its end, and i is captured by reference so that the step forward
        // keeps the loop from treating the number as an option.
        auto value = [&](int& out, int low, int high) {
            if (i + 1 >= argc || !Number(argv[i + 1], out) || out < low || out > high)
                usageError(arg + " needs a number from " + std::to_string(low) + " to " +
                           std::to_string(high));
            ++i;
        };
        // Remembers which line option came first so that the message can name both: "--silent
        // --echo" ends with "--silent and --echo cannot be given together".
        auto line = [&] {
            if (!lineOption.empty())
                usageError(lineOption + " and " + arg + " cannot be given together");
            lineOption = arg;
        };
        // --help and --version answer once every argument has been read: a slip beside them
        // is said, not passed over.
        if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--out") {
            // An empty name is refused because an empty outFile is how Run knows that no file is
            // wanted.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                usageError("--out needs a file name");
            options.outFile = argv[++i];
            // Its folder must be there, and writable, before anything is offered: a slip is
            // told now, not after the first upload.
            const std::string out = options.outFile;
            const std::string::size_type slash = out.find_last_of('/');
            // "image.txt" gives ".", "/image.txt" gives "/" and "/tmp/a/image.txt" gives "/tmp/a".
            // The root needs its own case because the part before its slash is empty.
            const std::string folder = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : out.substr(0, slash);
            struct stat st {};
            // Creating a file in a folder takes both write and search permission, so both are
            // asked for. stat comes first because access alone would also accept an ordinary file
            // with those permissions.
            if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                ::access(folder.c_str(), W_OK | X_OK) != 0)
                usageError("--out " + out + ": its folder " + folder +
                           " is not a folder that can be written");
        } else if (arg == "--exit-after-upload") {
            options.exitAfterUpload = true;
        } else if (arg == "--silent") {
            line();
            options.silent = true;
        } else if (arg == "--echo") {
            line();
            options.line = rpx::sim::LineFault::Echo;
        } else if (arg == "--wrong-bytes") {
            line();
            options.line = rpx::sim::LineFault::WrongBytes;
        } else if (arg == "--wrong-speed") {
            line();
            options.line = rpx::sim::LineFault::WrongSpeed;
        } else if (arg == "--no-answer-packet") {
            // The packet options start at -1, outside the accepted range, so a packet number given
            // here can't be confused with an option left out.
            value(options.noAnswerPacket, 1, 17);
        } else if (arg == "--nak-packet") {
            value(options.nakPacket, 1, 17);
        } else if (arg == "--garbage-packet") {
            value(options.garbagePacket, 0, 17);
        } else if (arg == "--probe-delay") {
            value(options.probeDelayMs, 0, 1000000);
        } else {
            usageError("unknown option " + arg);
        }
    }
    // Help wins when both flags are given. Either one returns before Run, so no pseudo-terminal is
    // opened.
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (version) {
        std::printf("rpx410-sim %s\n", RPX410_VERSION);
        return 0;
    }
    return rpx::sim::Run(options);
}
