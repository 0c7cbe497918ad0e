/*
 * Carries a signal out of handler context through a non-blocking pipe: the handler writes a byte,
 * the message loop sees the read end become readable, and drain empties it and runs the callback.
 */
#include "plugin/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace smp
{

namespace
{
    // Where the handler writes; -1 while nothing watches. A lock-free atomic
    // is one of the few things a handler may read.
    std::atomic<int> signalPipe { -1 };
    static_assert (std::atomic<int>::is_always_lock_free);

    void onQuitSignal (int) noexcept
    {
        // write may change errno, which the interrupted code may be about to read.
        const int savedErrno = errno;
        const int fd = signalPipe.load();

        if (fd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);   // a full pipe already says it
        }

        errno = savedErrno;
    }
}

QuitSignals::QuitSignals (std::function<void()> onSignal)
    : callback (std::move (onSignal))
{
    jassert (signalPipe.load() < 0);   // one watcher at a time

    int fds[2];

    // Without a pipe both ends stay -1 and the existing signal handlers stay in place.
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = fds[0];
    writeEnd = fds[1];
    signalPipe = writeEnd;

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drain(); });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, &previousTerm);
    sigaction (SIGINT, &action, &previousInt);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    // The old handlers return before the pipe closes, so later signals cannot write to a closed or
    // reused descriptor.
    sigaction (SIGTERM, &previousTerm, nullptr);
    sigaction (SIGINT, &previousInt, nullptr);
    signalPipe = -1;

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void QuitSignals::drain()
{
    char bytes[64];
    bool any = false;

    // Reads until the pipe is empty, so three waiting bytes lead to one callback.
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        any = true;

    if (any && callback)
        callback();
}

} // namespace smp
