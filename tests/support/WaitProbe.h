#pragma once
// What a test of "every wait ends" looks at: the signs of waiting a person sees, and
// time passing on a connection that stays up but never answers.
#include <cstdint>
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
// connection. What the socket was handed is written first. False when a heartbeat did
// not reach the server or the connection fell (as it does when a request's deadline
// passes unanswered).
bool passTimeConnected(FakeMessageServer& server, double seconds);

// Lets `seconds` pass as passTimeConnected does, past the deadline of a request the
// server never answers: the session ends the connection there or once the loss was heard
// (every wait ends as lost), then connects again once its reconnect delay passed (waited
// for until armed). False when the connection did not end, or did not come back.
bool passDeadlineAndReconnect(FakeMessageServer& server, double seconds);

// Writes a marker packet on the session's connection, behind everything the session was
// handed so far, and waits until the server has it: true once every request asked before
// it has reached the server. Its code is one the session never asks and the server never
// answers, so it takes no turn of any kind of request and leaves no reply behind.
bool requestsFlushed(FakeMessageServer& server);
constexpr int16_t kMarkerCommand = 0x7F01;

} // namespace testsupport
