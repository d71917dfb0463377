#pragma once
// The notice handler and the notice list models against the fake message server over
// loopback TCP, with a real user database and the manual clock: a signed-in teacher
// whose chosen identity has the service user id kMe, items as the server writes them,
// and items put straight into the store.
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Store/MISSQLiteHandler.h"

#include <cstdio>
#include <string>
#include <vector>

namespace noticedatatest {

// The service user ids of the chosen identity and of another identity of the teacher.
inline constexpr int64_t kMe = 880001;
inline constexpr int64_t kOther = 880002;

// Items sent `id` minutes after 08:00 on one day, so that a higher id is newer.
inline std::string timeOf(int64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "2024-03-01 %02d:%02d:00", static_cast<int>(8 + id / 60),
                  static_cast<int>(id % 60));
    return text;
}

inline std::vector<uint8_t> i32(int32_t v) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) { p.appendInt(v); });
}
inline std::vector<uint8_t> i64(int64_t v) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) { p.appendLong(v); });
}

// One received item as the received-list reply and the push carry it.
inline std::vector<uint8_t> receivedRecord(int64_t id, int32_t type, int64_t receiverid = kMe) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) {
        p.appendLong(id);
        p.appendInt(type);
        p.appendInt(-1);
        p.appendUTF8String("王老师");
        p.appendUTF8String("我");
        p.appendUTF8String(timeOf(id));
        p.appendInt(1);
        const std::string content = "内容" + std::to_string(id);
        p.appendInt(static_cast<int32_t>(content.size()));
        p.appendData(std::vector<uint8_t>(content.begin(), content.end()));
        p.appendInt(0);
        p.appendLong(receiverid);
    });
}

// The body of a received-list reply 0x6106.
inline std::vector<uint8_t> receivedListBody(int8_t mode, const std::vector<std::pair<int64_t, int32_t>>& items,
                                             int32_t type) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) {
        p.appendByte(mode);
        p.appendByte(static_cast<int8_t>(items.size()));
        for (const auto& [id, kind] : items) p.appendData(receivedRecord(id, kind));
        p.appendInt(0);
        p.appendInt(type);
    });
}

// The body of a sent-list reply 0x6110.
inline std::vector<uint8_t> sentListBody(int8_t mode, const std::vector<std::pair<int64_t, int32_t>>& items) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) {
        p.appendByte(mode);
        p.appendByte(static_cast<int8_t>(items.size()));
        for (const auto& [id, kind] : items) {
            p.appendLong(id);
            p.appendInt(kind);
            p.appendInt(-1);
            p.appendLong(kMe);
            p.appendUTF8String("三班");
            p.appendUTF8String(timeOf(id));
            p.appendInt(1);
            p.appendInt(2);
            p.appendData(std::vector<uint8_t>{'o', 'k'});
            p.appendInt(0);
            p.appendByte(0);
            p.appendLong(0);
            p.appendInt(0);
        }
    });
}

// A sent item as the store keeps it.
inline std::shared_ptr<MISNoticeSendedMessage> sentItem(int64_t id, int32_t type, int64_t sender = kMe) {
    auto m = MISNoticeSendedMessage::create();
    m->sendMessageID = id;
    m->type = type;
    m->homeworkType = -1;
    m->sender = sender;
    m->receiverName = "三班";
    m->createtime = timeOf(id);
    m->contentType = 1;
    m->content = "ok";
    return m;
}

// The body of a deletion reply 0x6114: (id, result) pairs of sent, then of received items.
inline std::vector<uint8_t> deletionBody(const std::vector<std::pair<int64_t, int8_t>>& sent,
                                         const std::vector<std::pair<int64_t, int8_t>>& received) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) {
        for (const auto* list : {&sent, &received}) {
            p.appendInt(static_cast<int32_t>(list->size()));
            for (const auto& [id, result] : *list) {
                p.appendLong(id);
                p.appendByte(result);
            }
        }
    });
}

// "25 24 23": the ids of received or sent items, in order.
inline std::string idsOf(const std::vector<std::shared_ptr<MISNoticeMessage>>& items) {
    std::string out;
    for (const auto& m : items) out += (out.empty() ? "" : " ") + std::to_string(m->receiveMessageID);
    return out;
}
inline std::string idsOf(const std::vector<std::shared_ptr<MISNoticeSendedMessage>>& items) {
    std::string out;
    for (const auto& m : items) out += (out.empty() ? "" : " ") + std::to_string(m->sendMessageID);
    return out;
}

class NoticeDataFixture : public sessiontest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        signedInTeacher();
        chooseIdentity(kMe);
        store = MISSQLiteHandler::handler();
    }

    void chooseIdentity(int64_t zuqId) {
        auto identity = MISMutiIdentifyModel::create();
        identity->zuq_userId = MISMutiIdentifyModel::textValue(std::to_string(zuqId));
        setting->mutiIdentifyModel = identity;
    }

    // Connected, with nothing recorded yet.
    void online() {
        connect();
        server->clearRequests();
        posted.clear();
    }

    // How many requests of `code` reached the server, once everything sent so far has:
    // a marker written behind them marks the point.
    size_t sentCount(int16_t code) {
        EXPECT_TRUE(testsupport::requestsFlushed(*server));
        return server->requestCount(code);
    }

    // The bodies of the requests of `code`, in hex as the server recorded them.
    std::vector<std::string> sentHex(int16_t code) const {
        std::vector<std::string> out;
        for (const auto& r : server->requestsWithCode(code)) out.push_back(testsupport::toHex(r.bytes));
        return out;
    }

    // The list request (0x6105 or 0x6109) as the server records it.
    static std::string listRequestHex(int16_t code, int64_t zuqId, int8_t mode, int64_t msgId, int32_t type) {
        return sessiontest::requestHex(code, sessiontest::bytesOf([&](MISMessagePacket& p) {
                                           p.appendLong(zuqId);
                                           p.appendByte(mode);
                                           p.appendLong(msgId);
                                           p.appendByte(10);
                                           p.appendInt(type);
                                       }));
    }

    std::shared_ptr<MISNoticeMessage> storeReceived(int64_t id, int32_t type, int64_t zuqId = kMe) {
        auto m = MISNoticeMessage::create();
        m->receiveMessageID = id;
        m->type = type;
        m->homeworkType = -1;
        m->senderName = "王老师";
        m->createtime = timeOf(id);
        m->contentType = 1;
        m->content = "内容" + std::to_string(id);
        m->receiverid = zuqId;
        store->insertReceivedMasterMessageWithMessage(m, zuqId);
        return m;
    }

    std::shared_ptr<MISNoticeSendedMessage> storeSent(int64_t id, int32_t type, int64_t sender = kMe) {
        auto m = sentItem(id, type, sender);
        store->insertIntoMasterMessageWithMessage(m);
        return m;
    }

    std::shared_ptr<MISSQLiteHandler> store;
};

} // namespace noticedatatest
