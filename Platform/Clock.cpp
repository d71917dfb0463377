/*
 * Tells the time from the system clock or from a stored manual value, chosen by an atomic flag
 * that now() checks first.
 */
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {
namespace {
std::atomic<bool> g_manual{false};
std::mutex g_clockMutex;
double g_manualNow = 0;
} // namespace

namespace detail {
void setManualNow(double t) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_manualNow = t;
}
} // namespace detail

double Clock::now() {
    if (g_manual.load()) {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        return g_manualNow;
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::useSystem() { g_manual.store(false); }

void Clock::useManual(double start) {
    // Stored before the flag flips, so a reader that sees manual mode finds the new start in
    // place.
    detail::setManualNow(start);
    g_manual.store(true);
}

bool Clock::isManual() { return g_manual.load(); }

void Clock::advance(double seconds) {
    if (!isManual() || seconds < 0) return;
    // At 100, advance(5) has the loop fire timers through 105.
    RunLoop::main().fireTimersThrough(now() + seconds);
}

} // namespace platform
