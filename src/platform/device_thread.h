// A device's own thread, so that a device that is slow, silent or gone
// never holds up the callers: it runs work(nowMs) again and again, waiting
// between rounds the milliseconds work returned, or less when woken (a new
// wish for the device was left). Stops and joins when destroyed; a round
// under way is finished first, so work must bound its own waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel::platform {

class DeviceThread {
public:
    using Work = std::function<std::int64_t(std::int64_t nowMs)>;
    explicit DeviceThread(Work work);
    ~DeviceThread();
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    void wake();

private:
    void run();

    Work work_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool wake_ = false, stop_ = false;
    std::thread thread_;
};

}  // namespace quorvel::platform
