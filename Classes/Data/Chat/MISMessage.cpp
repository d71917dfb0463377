// A chat message: its creation, the chat message record it is read from, and its
// identity.
#include "Data/Chat/MISMessage.h"

#include "Core/MISJSON.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"

#include <nlohmann/json.hpp>

namespace {
// A news item's content with its lists cut to kMaxNewsArticles entries; as it was when
// nothing was cut (or it is no JSON, which shows nothing anyway).
void cutNewsArticles(std::string& content) {
    bool cut = false;
    const auto value = MISJSON::JSONValue(content, MISMessage::kMaxNewsArticles, &cut);
    if (!cut) return;
    content = MISJSON::JSONString(value).value_or(std::string());
}
} // namespace

MISReplyState MISReplyStateFromByte(int8_t byte) {
    if (byte < 0) return MISReplyState::Negative;
    if (byte > 0) return MISReplyState::Positive;
    return MISReplyState::Zero;
}

std::shared_ptr<MISMessage> MISMessage::create() {
    auto message = std::make_shared<MISMessage>();
    message->messageUID = Utils::messageUID();
    return message;
}

std::shared_ptr<MISMessage> MISMessage::messageWithRecord(MISMessagePacket& packet) {
    auto message = create();
    message->readRecord(packet, true);
    return message;
}

void MISMessage::read(MISMessagePacket& packet) { readRecord(packet, false); }

void MISMessage::readRecord(MISMessagePacket& packet, bool wholeSeconds) {
    mOriginateMessageID_ = packet.readLong();
    mSenderId = packet.readLong();
    sessionType = packet.readByte();
    sessionID = packet.readLong();
    const int32_t type = packet.readInt();
    mType = static_cast<MISMessageContentType>(static_cast<int64_t>(type));
    // Only voice carries its length in seconds.
    if (type & static_cast<int32_t>(MISMessageContentType::Voice)) length = packet.readInt();
    const int64_t ms = packet.readLong();
    mRecvTime = wholeSeconds ? platform::Date{static_cast<double>(ms / 1000)} : Utils::dateFromMS(ms);
    // A 32-bit byte count, not the codec's 16-bit string; nothing follows for a count below 1.
    const int32_t contentLength = packet.readInt();
    mContent.clear();
    if (contentLength > 0) {
        const std::vector<uint8_t> bytes = packet.readData(contentLength);
        // Read as the string fields of the codec are: broken bytes become U+FFFD and
        // the rest of the text stays.
        mContent = MISData::decodeUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (mType == MISMessageContentType::News) cutNewsArticles(mContent);
    }
    reply = MISReplyStateFromByte(packet.readByte());
    silent = packet.readByte() != 0;
}

bool MISMessage::isEqual(const MISMessage& other) const {
    if (this == &other) return true;
    return mOriginateMessageID_ != 0 && mOriginateMessageID_ == other.mOriginateMessageID_;
}
