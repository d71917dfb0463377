#pragma once
// The demo school's answers to the session's commands whose data it does not keep: the
// forum, the school notices, the phone books, favourites, flowers, public accounts and
// the contact changes. Every list comes back empty and every change is acknowledged
// (with the ids the request named, or a new one where the app waits for one), the way
// the fake servers of the tests answer them, so that no screen waits for an answer
// that never comes. The answers are read from the request alone; a request cut short
// is refused (result code 1) rather than answered from half its fields.
//
//   DemoPlainAnswers plain;
//   for (int16_t code : DemoPlainAnswers::requestCodes())
//       messages.onCommand(code, [&](const auto& request) { return plain.answer(request); });
#include "support/FakeMessageServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class DemoPlainAnswers {
public:
    using Packets = std::vector<std::shared_ptr<MISMessagePacket>>;

    // The request codes answered here.
    static const std::vector<int16_t>& requestCodes();
    // The code of the reply to a request code answered here; 0 for another code.
    static int16_t replyCode(int16_t requestCode);

    // The answer to a request answered here (nothing for another code), and a line
    // saying what it was, for the school's log.
    Packets answer(const FakeMessageServer::Request& request, std::string& said);

private:
    // Ids of the things the demo makes on request (groups, folders, comments, notices).
    int64_t nextId_ = 700001;
};

} // namespace testsupport
