/*
 * Alternates a short real-time wait for socket activity with one simulated frame, until a
 * condition or a real-time deadline is met.
 */
#include "support/WebPump.h"

namespace bextest {

void WebPump::Frame(int waitMs) {
    _web.WaitForActivity(waitMs);
    _world.Step();
}

bool WebPump::Until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Checked before the deadline, so a condition that already holds runs no frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frame();
    }
    return true;
}

void WebPump::For(std::chrono::milliseconds duration) {
    auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) Frame();
}

}  // namespace bextest
