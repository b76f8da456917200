/*
 * Repeats a device's work on its own thread, pausing between rounds until the time is up or a flag
 * set under mutex_ by wake() or the destructor ends the pause.
 */
#include "platform/device_thread.h"

#include <algorithm>
#include <chrono>

#include "platform/driver_socket.h"

namespace quorvel::platform {

namespace {

constexpr std::int64_t kLongestWaitMs = 60000;

}  // namespace

DeviceThread::DeviceThread(Work work) : work_(std::move(work)), thread_([this] { run(); }) {}

DeviceThread::~DeviceThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    woken_.notify_one();
    thread_.join();
}

void DeviceThread::wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_ = true;
    }
    woken_.notify_one();
}

void DeviceThread::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // Cleared before the round, not after it, so that a wake() arriving while work_ runs
        // unlocked still cuts the next wait short.
        wake_ = false;
        lock.unlock();
        std::int64_t waitMs = std::clamp<std::int64_t>(work_(monotonicMs()), 0, kLongestWaitMs);
        lock.lock();
        woken_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return wake_ || stop_; });
    }
}

}  // namespace quorvel::platform
