#pragma once

// Parks the message thread between two of its messages for as long as an
// object that the message thread serves is being taken apart on another
// thread. Plug-in hosts may destroy the processor on a thread of their own
// while the message thread is inside one of its timers (the processor's own or
// the parameter tree's); held here, the message thread runs none of them until
// the last member is gone.

#include <juce_events/juce_events.h>

#include <optional>

namespace smp
{

class MessageThreadHold
{
public:
    // How long hold() waits for the message thread. A message thread that
    // is itself waiting for the calling thread would never come; after this
    // the caller goes on without it rather than hang its host.
    static constexpr int defaultWaitMs = 10000;

    explicit MessageThreadHold (int waitMs = defaultWaitMs) noexcept : maxWaitMs (waitMs) {}
    ~MessageThreadHold() { release(); }

    // True once the message thread is parked, or at once when the calling
    // thread is the message thread (or holds it already). False when there
    // is no message thread, its loop has ended, or the wait ran out.
    bool hold() noexcept;

    // Lets the message thread go on; also done by the destructor.
    void release() noexcept;

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

private:
    int maxWaitMs;
    std::optional<juce::MessageManager::Lock> lock;   // present while held
};

} // namespace smp
