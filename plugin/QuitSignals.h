#pragma once

// Turns SIGTERM (a desktop session's log-out) and SIGINT into one call on the
// message thread, so that the app quits the way its window does and writes
// its settings. A signal handler may do next to nothing safely: it only writes
// a byte to a pipe whose other end the message loop watches.

#include <functional>
#include <signal.h>

namespace smp
{

class QuitSignals
{
public:
    // One at a time. `onSignal` runs on the message thread, once per batch of
    // signals that arrive together.
    explicit QuitSignals (std::function<void()> onSignal);
    ~QuitSignals();   // the handlers that were there before come back

    bool isWatching() const noexcept { return readEnd >= 0; }

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    void drain();

    std::function<void()> callback;
    int readEnd = -1, writeEnd = -1;
    struct sigaction previousTerm {}, previousInt {};
};

} // namespace smp
