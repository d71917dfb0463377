#pragma once
// The base of every command body. A subclass holds one command's request values
// and decoded reply values and implements the direction its command uses:
// clientPackImpl() appends the request body to a packet whose header is written,
// clientUnpackImpl() reads a reply or push body from the cursor on.
class MISMessagePacket;

class MISProtocol {
public:
    virtual ~MISProtocol() = default;

    // Both do nothing here.
    virtual void clientPackImpl(MISMessagePacket& packet);
    virtual void clientUnpackImpl(MISMessagePacket& packet);

    // How every reply body is decoded: clientUnpackImpl() stops quietly where the
    // packet ends; the fields read so far keep their values, the rest their initial
    // ones, and the reply is handled as complete. False when the body ended early.
    bool unpackFrom(MISMessagePacket& packet);
};
