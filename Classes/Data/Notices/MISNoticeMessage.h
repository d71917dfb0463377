#pragma once
// One received school notice, homework or evaluation: a row of a received list,
// read from the received-list reply and kept in the store with a read mark.
#include <cstdint>
#include <memory>
#include <string>

class MISMessagePacket;

class MISNoticeMessage {
public:
    static std::shared_ptr<MISNoticeMessage> create() { return std::make_shared<MISNoticeMessage>(); }

    int64_t receiveMessageID = 0; // server id of the received item: paging, detail and deletion key
    int32_t type = 0;             // kind (MISNoticeKindCode)
    int32_t homeworkType = 0;     // homework: subject code; evaluation: picture index; notice: -1
    std::string senderName;
    std::string receiverName;     // receivers' display text
    std::string createtime;       // time text as the server sends it ("yyyy-MM-dd HH:mm:ss")
    int32_t contentType = 0;      // MISNoticeContentCode
    std::string content;
    int32_t isReceiptNum = 0;     // receipt number as the server sends it
    int64_t receiverid = 0;       // the receiving user's service id
    // Local read mark (1 unread), kept by the store; not in the packet. The store
    // marks every newly stored item unread whatever this holds, and keeps the mark
    // of one stored before.
    int8_t unRead = 0;

    // At the packet's cursor (an element of the received-list reply): int64
    // receiveMessageID, int32 type, int32 homeworkType, string senderName, string
    // receiverName, string createtime (empty or not UTF-8: ""), int32 contentType,
    // byte-field content (count 0 or less, or not UTF-8: ""), int32 isReceiptNum,
    // int64 receiverid.
    void readWithPacket(MISMessagePacket& packet);
    // Moves the cursor past one item as readWithPacket reads it, decoding none of its
    // texts (RangeError where readWithPacket would meet it).
    static void skipInPacket(MISMessagePacket& packet);

    // Debugging text: the class, the object's address and every field.
    std::string description() const;
};
