#include "support/WaitProbe.h"

#include "support/FakeMessageServer.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISTCPHandler.h"

#include <algorithm>

namespace testsupport {

std::vector<std::string> busySigns(const platform::ui::UIWindow& window) {
    platform::ui::PictureNotes notes;
    platform::ui::Renderer::window(window, 1, &notes);
    return notes.busy;
}

bool passTimeConnected(FakeMessageServer& server, double seconds) {
    // What was handed to the socket is written first: an answer's deadline counts from then.
    if (auto transport = MISMessageHandler::handler()->socketHandler())
        platform::RunLoop::main().runUntil([&] { return transport->pendingWrites() == 0; }, 5);
    for (double passed = 0; passed < seconds; passed += MISTCPHandler::kHeartBeatInterval) {
        const size_t beats = server.requestCount(MISTCPHandler::kHeartBeatCommand);
        const double step = std::min(MISTCPHandler::kHeartBeatInterval, seconds - passed);
        platform::Clock::advance(step);
        if (!MISMessageHandler::handler()->isConnected()) return false;
        // A whole interval holds one heartbeat, whatever its phase.
        if (step == MISTCPHandler::kHeartBeatInterval &&
            !platform::RunLoop::main().runUntil(
                [&] { return server.requestCount(MISTCPHandler::kHeartBeatCommand) > beats; }, 20))
            return false;
        // The heartbeat's answer is read before the clock moves on.
        platform::RunLoop::main().runUntil([] { return false; }, 0.1);
    }
    return MISMessageHandler::handler()->isConnected();
}

bool passDeadlineAndReconnect(FakeMessageServer& server, double seconds) {
    auto session = MISMessageHandler::handler();
    auto& loop = platform::RunLoop::main();
    // The connection ends as the deadline passes, or once its loss was heard (an asker
    // asking its kind again): waited for, not raced.
    if (passTimeConnected(server, seconds) && !loop.runUntil([&] { return !session->isConnected(); }, 20))
        return false;
    // The attempt is armed before the clock moves, and the clock moves by its delay.
    if (!loop.runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }, 20))
        return false;
    platform::Clock::advance(session->tryTimer()->interval());
    return loop.runUntil([&] { return session->isConnected() && server.openConnections() == 1; }, 20);
}

bool requestsFlushed(FakeMessageServer& server) {
    auto transport = MISMessageHandler::handler()->socketHandler();
    if (!transport) return false;
    const size_t marks = server.requestCount(kMarkerCommand);
    auto marker = MISMessagePacket::packetFromCommand(kMarkerCommand);
    if (!marker || !transport->sendPacket(*marker)) return false;
    return platform::RunLoop::main().runUntil([&] { return server.requestCount(kMarkerCommand) > marks; }, 20);
}

} // namespace testsupport
