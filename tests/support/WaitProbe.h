#pragma once
// What a test of "every wait ends" looks at: the signs of waiting a person sees, and
// time passing on a connection that stays up but never answers.
#include <string>
#include <vector>

namespace platform::ui {
class UIWindow;
}

namespace testsupport {

class FakeMessageServer;

// The signs of waiting the window shows a person, as its picture draws them: "spinner"
// (a spinning indicator or a refreshing pull control) and "wait overlay" (with its
// label, quoted). Toasts are no sign of waiting; empty when nothing asks to wait.
std::vector<std::string> busySigns(const platform::ui::UIWindow& window);

// Lets `seconds` pass on the manual clock, firing every timer due meanwhile, while the
// connection to `server` stays up: a heartbeat interval at a time, each heartbeat
// answered and read before the next, so the transport's silence watch keeps the
// connection. False when a heartbeat did not reach the server or the connection fell.
bool passTimeConnected(FakeMessageServer& server, double seconds);

} // namespace testsupport
