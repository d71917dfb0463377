#pragma once
// Deleting sent or received notices on the server: request 0x6113 and its reply
// 0x6114 with a result per notice.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MISDeleteNoticeProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISDeleteNoticeProtocol> create() { return std::make_shared<MISDeleteNoticeProtocol>(); }

    // One result of the reply: the notice id as decimal text → the server's result
    // as decimal text ("0": deleted on the server).
    using Result = std::map<std::string, std::string>;

    // ---- request ----
    int64_t zuqid = 0; // the identity's service user id
    std::vector<int64_t> originateMessageIDs; // sent notices
    std::vector<int64_t> terminateMessageIDs; // received notices

    // ---- reply: one one-entry result per pair, in wire order; empty for a count of 0 or less ----
    std::vector<Result> originateResults;
    std::vector<Result> terminateResults;

    // int64 zuqid, int32 count and the sent ids, int32 count and the received ids.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int32 count and that many pairs of int64 id and int8 result, for the sent
    // notices, then likewise for the received ones.
    void clientUnpackImpl(MISMessagePacket& packet) override;

    // Debugging text: the class, the object's address, "upload params" and one line
    // per field.
    std::string description() const;
    // What a reply says of the request it answers: the items it answers for, the sent
    // ones by id, then the received ones (of a request: the items it asks to delete). A
    // request is named by the first of them, and a reply answers the ask named by the
    // first of its items one bears: it answers for every item its request asked about.
    std::vector<std::string> answerNames() const;
    std::string answerName() const;
};
