// Packets from the message server, handed to the session's dispatcher as the transport
// hands them over: the command code picks the process method, which reads the body and
// gives it to the current user, the store and the screens. A teacher is signed in, with
// the database open; an input that signs the user out (0x0107) is followed by a new
// sign-in. No input may crash, hang or read out of bounds.
#include "FuzzApp.h"

#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    MISMessageHandler::handler(); // the session and its transport, never connected
    MISMasterNoticeHandler::handler(); // stores the notice replies and pushes
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzapp::signIn();
    MISMessageHandler::handler()->processPacket(MISMessagePacket::initWithData(data, size));
    fuzzapp::settle();
    return 0;
}
