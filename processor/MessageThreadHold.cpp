#include "processor/MessageThreadHold.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace smp
{

bool MessageThreadHold::hold() noexcept
{
    if (lock.has_value())
        return true;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return false;

    if (mm->currentThreadHasLockedMessageManager())
        return true;

    // The framework's lock posts a message and waits until the message thread
    // reaches it; a watchdog ends the wait after maxWaitMs. A fresh lock each
    // time, as an ended wait leaves its lock marked.
    auto& mmLock = lock.emplace();
    std::mutex m;
    std::condition_variable settledChanged;
    bool settled = false;
    std::thread watchdog;

    try
    {
        watchdog = std::thread ([&]
        {
            std::unique_lock<std::mutex> l (m);

            if (! settledChanged.wait_for (l, std::chrono::milliseconds (maxWaitMs), [&] { return settled; }))
                mmLock.abort();
        });
    }
    catch (...) {}   // no thread to be had: wait for the message thread however long it takes

    const bool entered = mmLock.tryEnter();

    {
        const std::lock_guard<std::mutex> l (m);
        settled = true;
    }

    settledChanged.notify_all();

    if (watchdog.joinable())
        watchdog.join();

    if (! entered)
        lock.reset();

    return entered;
}

void MessageThreadHold::release() noexcept
{
    lock.reset();   // the framework's lock lets go as it goes
}

} // namespace smp
