#pragma once
// A class of a class-parent contact reply (a command the app does not send).
#include <cstdint>
#include <memory>
#include <string>

class MISMessagePacket;

class MISContactClassInfo {
public:
    static std::shared_ptr<MISContactClassInfo> create() { return std::make_shared<MISContactClassInfo>(); }

    int64_t classID = 0;
    std::string className;

    // Reads the record at the packet's cursor: int64 classID, text className.
    void clientUnpackImpl(MISMessagePacket& packet);
};
