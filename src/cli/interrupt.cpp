#include "interrupt.h"

#include <iterator>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>
#endif

namespace rpx {

namespace {

#ifdef Q_OS_WIN
std::atomic<bool>* signalled = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (signalled)
        signalled->store(true);
    return TRUE;
}
#else
// A signal handler may only write a byte; the watcher reads it.
int wakePipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction oldActions[3];

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}
#endif

} // namespace

StopOnInterrupt::StopOnInterrupt(std::function<void()> stop) : stop_(std::move(stop))
{
#ifdef Q_OS_WIN
    signalled = &interrupted_;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    if (::pipe(wakePipe) != 0)
        return; // the signals keep their default: the program ends as before
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &oldActions[i]);
#endif
    watcher_ = std::thread([this] { watch(); });
}

StopOnInterrupt::~StopOnInterrupt()
{
    ending_ = true;
#ifdef Q_OS_WIN
    if (watcher_.joinable())
        watcher_.join();
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    signalled = nullptr;
#else
    if (!watcher_.joinable())
        return;
    watcher_.join();
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &oldActions[i], nullptr);
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
#endif
}

void StopOnInterrupt::watch()
{
    while (!ending_) {
#ifdef Q_OS_WIN
        Sleep(20);
#else
        pollfd wake{wakePipe[0], POLLIN, 0};
        if (::poll(&wake, 1, 20) > 0) {
            char byte = 0;
            if (::read(wakePipe[0], &byte, 1) == 1)
                interrupted_ = true;
        }
#endif
        if (interrupted_ && !ending_)
            stop_();
    }
}

} // namespace rpx
