/*
 * Answers a request from a fixed table that pairs its code with a reply code, a log text and a
 * small writer function. DemoPlainAnswers::answer finds the row, lets the writer read the request
 * body and fill the reply, and sends a refusal instead when the body is too short or the row
 * carries a refusal text. The writers keep no state; what lasts between requests is the id
 * counter, which moves on only after a successful answer. Writers must read fields in wire order,
 * since each read starts where the last one ended.
 */
#include "support/DemoPlainAnswers.h"

#include "Protocol/MISMessagePacket.h"

#include <cstdio>

namespace testsupport {

namespace {

using Packet = std::shared_ptr<MISMessagePacket>;

// Reads the request's fields (throwing where it is cut short) and writes the answer's
// body; `nextId` gives the ids of things made.
using Writer = void (*)(MISMessagePacket& in, MISMessagePacket& out, int64_t& nextId);

// One row of the table. A row with a refusal text still has its writer run first, but what that
// writer wrote is dropped.
struct Command {
    int16_t request;
    int16_t reply;
    const char* what;
    Writer write;
    // The server's text when the answer is a refusal (result code 1): the demo has
    // nothing the request could name.
    const char* refusal = nullptr;
};

// A count of zero or less gives an empty list. Nothing is reserved from the count, which comes
// from the request, so the list grows only as ids are really read.
std::vector<int64_t> readIds(MISMessagePacket& in) {
    const int32_t count = in.readInt();
    std::vector<int64_t> ids;
    for (int32_t i = 0; i < count; ++i) ids.push_back(in.readLong());
    return ids;
}

// Each id with the result 0: done.
void writeDone(MISMessagePacket& out, const std::vector<int64_t>& ids) {
    out.appendInt(static_cast<int32_t>(ids.size()));
    for (int64_t id : ids) {
        out.appendLong(id);
        out.appendByte(0);
    }
}

// Reads no field, so a request answered by this writer is never found cut short.
void nothing(MISMessagePacket&, MISMessagePacket&, int64_t&) {}
void emptyList(MISMessagePacket&, MISMessagePacket& out, int64_t&) { out.appendInt(0); }
// The id handed out is the value before the step: with 700001 the reply holds 700001 and the
// counter becomes 700002.
void newId(MISMessagePacket&, MISMessagePacket& out, int64_t& nextId) { out.appendLong(nextId++); }
void sameId(MISMessagePacket& in, MISMessagePacket& out, int64_t&) { out.appendLong(in.readLong()); }

// The first byte chooses the operation, and each reply begins by repeating it. What follows
// differs by operation, so a new case needs its own layout.
void favourites(MISMessagePacket& in, MISMessagePacket& out, int64_t& nextId) {
    const int8_t type = in.readByte();
    switch (type) {
    case 1: // the folders with their message ids
    case 2: // the folders' contents
        out.appendByte(type);
        out.appendInt(0);
        return;
    case 3: // a new folder
        // The name is not kept, but reading it makes a request without one fail before an id is
        // taken.
        in.readUTF8String();
        out.appendByte(type);
        out.appendLong(nextId++);
        return;
    case 4: // renamed
    case 5: { // deleted
        const int64_t folder = in.readLong();
        out.appendByte(type);
        out.appendLong(folder);
        return;
    }
    case 6: { // a message kept in a folder
        const int64_t folder = in.readLong();
        const int64_t message = in.readLong();
        out.appendByte(type);
        out.appendLong(folder);
        out.appendLong(message);
        return;
    }
    // Folder 5 with messages 8 and 9 is answered as 7, 5, 2, 8, 9: operation, folder, count, ids.
    case 7: { // messages taken out of a folder
        const int64_t folder = in.readLong();
        const auto messages = readIds(in);
        out.appendByte(type);
        out.appendLong(folder);
        out.appendInt(static_cast<int32_t>(messages.size()));
        for (int64_t id : messages) out.appendLong(id);
        return;
    }
    // An unknown operation is not refused; its byte comes back alone.
    default: out.appendByte(type); return;
    }
}

void aliasChanged(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    const int64_t contact = in.readLong();
    const std::string alias = in.readUTF8String().value_or("");
    out.appendUTF8String("");
    out.appendLong(contact);
    out.appendUTF8String(alias);
}

// The request holds three counted lists in a row, and the reply repeats them in the same order.
// Sent 5, nothing received and session 9 of type 2 give 1, 5, 0, then 0, then 1, 2, 9, 0.
void messagesDeleted(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    const auto sent = readIds(in);
    const auto received = readIds(in);
    const int32_t sessions = in.readInt();
    std::vector<std::pair<int8_t, int64_t>> pairs;
    for (int32_t i = 0; i < sessions; ++i) {
        // Read into a variable first because C++ does not fix the order in which call arguments
        // are evaluated; two reads inside one call could swap the fields.
        const int8_t type = in.readByte();
        pairs.emplace_back(type, in.readLong());
    }
    writeDone(out, sent);
    writeDone(out, received);
    out.appendInt(static_cast<int32_t>(pairs.size()));
    for (const auto& [type, id] : pairs) {
        out.appendByte(type);
        out.appendLong(id);
        out.appendByte(0);
    }
}

void noticesDeleted(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    in.readLong(); // the identity
    const auto sent = readIds(in);
    const auto received = readIds(in);
    writeDone(out, sent);
    writeDone(out, received);
}

void massStatus(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    out.appendLong(in.readLong());
    out.appendInt(0); // no receiver has a state to report
}

// The request is not looked at, so even an empty one gets a new id.
void chatMessageSent(MISMessagePacket&, MISMessagePacket& out, int64_t& nextId) {
    out.appendLong(nextId++);
    out.appendShort(0);  // no copies
    out.appendLong(0);   // no time
    out.appendUTF8String("");
}

void flowerRecords(MISMessagePacket&, MISMessagePacket& out, int64_t&) { out.appendByte(0); }

// A page of topics (forum or home page): the mode asked for, no topics.
void forumPage(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    in.readLong(); // the forum
    out.appendByte(in.readByte());
    out.appendByte(0);
}
void homePage(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    readIds(in); // the forums
    out.appendByte(in.readByte());
    out.appendByte(0);
}
// Unlike the forum and home pages, this reply has no mode byte before the count.
void topics(MISMessagePacket&, MISMessagePacket& out, int64_t&) { out.appendByte(0); }

void forumNotices(MISMessagePacket&, MISMessagePacket& out, int64_t&) {
    out.appendInt(0);  // topic notices still waiting
    out.appendByte(0); // topic notices
    out.appendInt(0);  // comment notices still waiting
    out.appendByte(0); // comment notices
}

void classPhoneBook(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    const int64_t classId = in.readLong();
    out.appendInt(0); // classes
    out.appendInt(0); // entries
    // Class id 0 gives 1, and an id such as 42 gives 2.
    out.appendInt(classId == 0 ? 1 : 2); // 1: the list of classes; 2: one class's entries
}

void subscription(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    const int32_t type = in.readInt();
    out.appendInt(0); // not subscribed
    out.appendInt(type);
}

// The kind is the last field of the request, so those before it must be read even where their
// values go unused.
void noticeList(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    in.readLong(); // the identity
    const int8_t mode = in.readByte();
    in.readLong(); // from this message on
    in.readByte(); // how many
    const int32_t kind = in.readInt();
    out.appendByte(mode);
    out.appendByte(0);
    out.appendInt(0); // unread
    out.appendInt(kind);
}

void sentNoticeList(MISMessagePacket& in, MISMessagePacket& out, int64_t&) {
    in.readLong(); // the identity
    out.appendByte(in.readByte());
    out.appendByte(0);
}

// clang-format off
const Command kCommands[] = {
    {0x1207, 0x1208, "contact search: nobody found", nothing, "没有找到该用户"},
    {0x1209, 0x1210, "contact request sent", nothing},
    {0x1213, 0x1214, "contact request confirmed", nothing},
    {0x121A, 0x121B, "public account unfollowed", nothing},
    {0x1225, 0x1226, "group made", newId},
    {0x1227, 0x1228, "favourites", favourites},
    {0x1245, 0x1246, "alias changed", aliasChanged},
    {0x1277, 0x1278, "public accounts found: none", emptyList},
    {0x1279, 0x127A, "public account followed", nothing},
    {0x210B, 0x210C, "flowers: none", emptyList},
    {0x210D, 0x210E, "flower records: none", flowerRecords},
    {0x2116, 0x2117, "quick reply sent", sameId},
    {0x2119, 0x211A, "group-send states: none", massStatus},
    {0x211B, 0x211C, "messages deleted", messagesDeleted},
    {0x2128, 0x2129, "chat message sent", chatMessageSent},
    {0x4101, 0x4102, "forums: none", emptyList},
    {0x4103, 0x4104, "forum topics: none", forumPage},
    {0x4105, 0x4106, "topic published", nothing},
    {0x4107, 0x4108, "comment published", newId},
    {0x4111, 0x4112, "topic deleted", nothing},
    {0x4113, 0x4114, "comment deleted", nothing},
    {0x4115, 0x4116, "home page topics: none", homePage},
    {0x4117, 0x4118, "forum background kept", nothing},
    {0x4121, 0x4122, "topics: none", topics},
    {0x4125, 0x4126, "home page background kept", nothing},
    {0x4129, 0x412A, "forum notices marked received", nothing},
    {0x412B, 0x412C, "forum notices: none", forumNotices},
    {0x5101, 0x5102, "class phone book: empty", emptyList},
    {0x5103, 0x5104, "class phone book: empty", classPhoneBook},
    {0x5105, 0x5106, "school phone book: empty", emptyList},
    {0x5107, 0x5108, "phone book subscription: none", subscription},
    {0x5109, 0x5110, "invitation sent", nothing},
    {0x6101, 0x6102, "notice receivers: none", emptyList},
    {0x6105, 0x6106, "received notices: none", noticeList},
    {0x6109, 0x6110, "sent notices: none", sentNoticeList},
    {0x6111, 0x6112, "notice detail: no such notice", nothing, "该通知不存在"},
    {0x6113, 0x6114, "notices deleted", noticesDeleted},
};
// clang-format on

const Command* commandOf(int16_t code) {
    // The first matching row wins, so a second row with the same request code would never be
    // reached.
    for (const auto& c : kCommands)
        if (c.request == code) return &c;
    return nullptr;
}

std::string hex(int16_t code) {
    char text[8];
    // Going through uint16_t keeps a code above 0x7FFF at four digits; sign extension would give
    // eight and overrun the text's room. "0x1207" takes seven of the eight bytes with its
    // terminator.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(static_cast<uint16_t>(code)));
    return text;
}

} // namespace

const std::vector<int16_t>& DemoPlainAnswers::requestCodes() {
    // Built once, on the first call, so the reference returned stays valid for the whole run.
    static const std::vector<int16_t> codes = [] {
        std::vector<int16_t> out;
        for (const auto& c : kCommands) out.push_back(c.request);
        return out;
    }();
    return codes;
}

int16_t DemoPlainAnswers::replyCode(int16_t requestCode) {
    const Command* command = commandOf(requestCode);
    // No row has 0 as its reply code, so 0 can stand for an unknown request.
    return command ? command->reply : 0;
}

// Takes no lock of its own although it changes the id counter; DemoSchool calls it while holding
// its state's mutex.
DemoPlainAnswers::Packets DemoPlainAnswers::answer(const FakeMessageServer::Request& request, std::string& said) {
    const Command* command = commandOf(request.commandCode);
    if (!command) {
        said.clear();
        return {};
    }
    auto in = request.body();
    auto out = FakeMessageServer::replyPacket(command->reply);
    // The writer counts on a copy, so a request that fails midway uses up no id.
    int64_t nextId = nextId_;
    const bool whole = MISMessagePacket::readGuarded([&] { command->write(*in, *out, nextId); });
    if (!whole) {
        said = hex(command->request) + ": cut short, refused";
        // A fresh packet, because the first may already hold part of an answer and carries the
        // result code of a success.
        auto refusal = FakeMessageServer::replyPacket(command->reply, 1);
        refusal->appendUTF8String("请求不完整");
        return {refusal};
    }
    said = hex(command->request) + ": " + command->what;
    if (command->refusal) {
        auto refusal = FakeMessageServer::replyPacket(command->reply, 1);
        refusal->appendUTF8String(command->refusal);
        return {refusal};
    }
    // Reached only by an answered request; both refusals return before it and leave the counter as
    // it was.
    nextId_ = nextId;
    return {out};
}

} // namespace testsupport
