// The demo school on the two fakes, as a client sees it: requests packed and replies
// decoded by the app's own command classes over real TCP and HTTP on loopback.
#include "support/BuildPaths.h"
#include "support/AppFixture.h"
#include "support/DemoSchool.h"
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/DemoWebPages.h"
#include "support/Pixels.h"
#include "support/Pictures.h"
#include "support/VoiceSamples.h"
#include "Platform/net/HTTPEngine.h"
#include "Media/Audio/QXAudioConvert.h"
#include "Data/Notices/MISNoticeReceipt.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Platform/ui/UIImage.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISPubAccountSearchProtocol.h"
#include "Data/Contacts/MISPubAccountInfo.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/Account/MISUserGetAdInfoProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/Chat/MISDeleteMessageProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Data/Chat/MISMessageStatus.h"
#include "Protocol/Chat/MISGetMessageNoticeTimeProtocol.h"
#include "Protocol/Chat/MISNoticeMessageSentProtocol.h"
#include "Protocol/Chat/MISPullMessageProtocol.h"
#include "Protocol/Chat/MISPushMessageProtocol.h"
#include "Protocol/Chat/MISSendMessageProtocol.h"
#include "Protocol/Chat/MISSetMessageNoticeTimeProtocol.h"
#include "Protocol/Chat/MISSetMessageSmartSilentProtocol.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/Chat/MISSafflowerRecordsProtocol.h"
#include "Protocol/Contacts/MISContactAddRequestProtocol.h"
#include "Protocol/Contacts/MISContactAliasModifyProtocol.h"
#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/Contacts/MISContactCustomDeleteProtocol.h"
#include "Protocol/Contacts/MISContactGroupDeleteProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactStudentProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"
#include "Protocol/Forum/MISForumBrowseProtocol.h"
#include "Protocol/Forum/MISForumChangeBGImageProtocol.h"
#include "Protocol/Forum/MISForumChangeHomepageBGImageProtocol.h"
#include "Protocol/Forum/MISForumDeleteCommentProtocol.h"
#include "Protocol/Forum/MISForumDeletePublishProtocol.h"
#include "Protocol/Forum/MISForumGetTopicProtocol.h"
#include "Protocol/Forum/MISForumHomepageProtocol.h"
#include "Protocol/Forum/MISForumListProtocol.h"
#include "Protocol/Forum/MISForumNoticeReceivedProtocol.h"
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/Forum/MISNoticeForumCommentProtocol.h"
#include "Protocol/Forum/MISPullForumNoticeProtocol.h"
#include "Protocol/MISFrameCutter.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"
#include "Protocol/SignIn/MISClientUpgradeCheckProtocol.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Protocol/SignIn/MISUserGetBySchoolEcCodeProtocol.h"
#include "Protocol/SignIn/MISUserLoginProtocol.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

using testsupport::DemoSchool;
using json = nlohmann::json;
using Packet = std::shared_ptr<MISMessagePacket>;

namespace {

// The school's clock in these tests.
constexpr double kNow = 1700000000.0;
// The seed account behind the first phone number. signedIn picks it by default, so a test that
// names no user reads and changes this account's contacts, history, notices and forums.
constexpr int64_t kTeacher = 10001;
// The seed account behind the second phone number. The tests sign it in beside the first to show
// what one account sees of the other: its messages arrive, while its sent notices, its message
// states and its right to delete stay with their owner.
constexpr int64_t kColleague = 10002;
// The public account that the first number already follows in the seed and that sent the six
// waiting news items. Account 40002 is the other one, which a search finds but which is not
// followed at the start.
constexpr int64_t kNewsAccount = 40001;

// A client of the message server over a plain socket: frames out, frames in.
class RawClient {
public:
    // Connects at once, and a connection that fails throws. A test therefore stops here instead of
    // writing to a socket that leads nowhere and blaming the missing reply on the school.
    explicit RawClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
    }
    ~RawClient() { ::close(fd_); }

    // Without a body the frame holds the command code alone. Tests use this in two ways: for
    // commands that take no fields, and to send a command that does need fields cut short, so that
    // the school must refuse it. An ASSERT that fails here leaves only this method, so the calling
    // test runs on and then reports the missing reply as well.
    void send(int16_t code, MISProtocol* body = nullptr) {
        auto packet = MISMessagePacket::packetFromCommand(code);
        // The body packs only its fields, and they go after the code that packetFromCommand has
        // already written. Encrypting has to come last, because it turns the finished packet into
        // the frame that goes on the wire.
        if (body) body->clientPackImpl(*packet);
        const auto frame = packet->encrypt();
        // The whole frame is expected to leave in one write. A shorter write is reported as a
        // failure and not continued, since the server would then wait for the rest of a frame that
        // does not come.
        ASSERT_EQ(::write(fd_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    }

    // The next packet that arrives, its cursor after the command code; nullptr when none
    // comes in time.
    Packet next(double seconds = 5) {
        // The deadline is set once, before the loop. Data that arrives in small pieces, or frames
        // that are dropped, cannot stretch the wait beyond the seconds asked for.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Packets left over from an earlier read are handed out first, without touching the
        // socket. An acknowledgement, a delivery notice and an answer may all come in one read and
        // are then given out one call at a time.
        while (received_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return nullptr;
            pollfd p{fd_, POLLIN, 0};
            // A poll that timed out or was interrupted goes back to the deadline check, which is
            // the one place that ends the wait for lack of time.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            uint8_t buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // A closed connection or a read error also gives nullptr, so a caller cannot tell it
            // from a wait that ran out.
            if (n <= 0) return nullptr;
            // TCP keeps no frame borders: one read may hold several frames, or only part of one.
            // The cutter is a member so that a part can wait for the next read, and it calls back
            // once for each frame it has cut, which may be several times for one buffer.
            cutter_.handleReadData(buffer, static_cast<size_t>(n), [this](const uint8_t* frame, size_t length) {
                // A frame that does not decrypt is dropped without a word and the wait goes on. In
                // a test it shows up as a reply that did not come.
                if (auto packet = MISMessagePacket::decryptFromData(frame, length)) received_.push_back(packet);
            });
        }
        auto packet = received_.front();
        received_.pop_front();
        // Steps the cursor over the command code, so that the caller reads on with what follows
        // it. The code is still in the packet's bytes, where codeOf finds it.
        packet->readShort();
        return packet;
    }

    // The next packet, which must carry `code`; its cursor after the result code, which
    // must be `resultCode`.
    Packet expect(int16_t code, int16_t resultCode = 0) {
        // Checks the code and the result of one reply. None of its checks ends the test, so after
        // a wrong packet the following lines still run and their failures add to the first one.
        // Packets must be expected in the order the school sends them, because a packet of another
        // code is consumed and reported, not put back.
        auto packet = next();
        if (!packet) {
            ADD_FAILURE() << "nothing came, waiting for " << std::hex << code;
            // An empty packet takes the place of nullptr, so callers such as decoded() and text()
            // can go on reading without a null check; the failure is already recorded.
            return MISMessagePacket::create();
        }
        const int16_t got = codeOf(*packet);
        EXPECT_EQ(got, code) << std::hex << "got " << got << " waiting for " << code;
        // Reading the result code here leaves the cursor at the start of the body. After a result
        // of 0 that is what decoded() unpacks, and after a refusal it is the server's message,
        // which text() reads.
        EXPECT_EQ(packet->readShort(), resultCode) << std::hex << code;
        return packet;
    }

    // Reads the code from the first two bytes, high byte first: 0x21 and 0x08 give 0x2108. It does
    // not depend on the cursor, so it works after next() has moved past the code, but the packet
    // must hold at least two bytes.
    static int16_t codeOf(const MISMessagePacket& packet) {
        const auto& bytes = packet.data();
        return static_cast<int16_t>(bytes[0] << 8 | bytes[1]);
    }

private:
    int fd_ = -1;
    // Holds the beginning of a frame between two reads, so it belongs to one connection and must
    // live as long as the socket does.
    MISFrameCutter cutter_;
    // Whole packets in the order they arrived and not yet asked for. next() adds at the back and
    // takes from the front, which keeps the server's order visible to the tests.
    std::deque<Packet> received_;
};

// Turns a reply into one of the app's own command objects; Body needs a static create() and
// unpackFrom(). The packet must come from expect(), so that the cursor stands after the result
// code. If unpacking fails the test is marked as failed but still gets the object, with whatever
// was read until then.
template <class Body>
std::shared_ptr<Body> decoded(const Packet& packet) {
    auto body = Body::create();
    EXPECT_TRUE(body->unpackFrom(*packet));
    return body;
}

// A request whose body is one 64-bit id (a relation, group or account id).
void sendId(RawClient& client, int16_t code, int64_t id) {
    // The contact deletion class is borrowed for its packing only, one 64-bit id. Which command
    // this is depends on the code passed to send, so the same bytes accept a friend request
    // (0x1213), follow a public account (0x1279) or unfollow one (0x121A).
    auto body = MISContactCustomDeleteProtocol::create();
    body->contactId = id;
    client.send(code, body.get());
}

// Reads the string at the cursor, in these tests mostly the server's words after a refusal. Text
// that is not UTF-8 becomes a fixed phrase, so the comparison in the test fails with something
// readable. Reading moves the cursor, so a second call on the same packet reads what comes next.
std::string text(const Packet& packet) { return packet->readUTF8String().value_or("(not UTF-8)"); }

// One session of 0x2111 or one page of 0x2113, read as the wire carries them.
struct SessionLists {
    // Each inner list holds the ids of one session; in the tests that is a single id, such as
    // {20001}. The position of a session in its list matters: it is the index that a history
    // request of that kind must name.
    std::vector<std::vector<int64_t>> person, classes, groups;
};
// Reads three lists in a fixed order: persons, classes, groups. Each is a count, then for every
// session the number of its ids and the ids themselves. Two persons with one id each are read as
// 2, 1, 20001, 1, 20002 and become {{20001}, {20002}}.
SessionLists sessionListsOf(const Packet& packet) {
    SessionLists lists;
    for (auto* list : {&lists.person, &lists.classes, &lists.groups}) {
        const int32_t count = packet->readInt();
        for (int32_t i = 0; i < count; ++i) {
            // The length comes first on the wire and sets the size of the vector; the loop below
            // then fills each place by reference. Both reads move the same cursor, so their order
            // cannot be swapped.
            std::vector<int64_t> ids(static_cast<size_t>(packet->readInt()));
            for (auto& id : ids) id = packet->readLong();
            list->push_back(ids);
        }
    }
    return lists;
}
struct HistoryPage {
    // The kind and the index start at -1 because 0 is a real value for both: kind 0 is a
    // conversation with a person and index 0 is the first session.
    int8_t type = -1;
    int32_t index = -1;
    std::vector<std::shared_ptr<MISMessage>> messages;
};
// The kind and the index are the request's own, sent back ahead of the messages. The message list
// itself is read by the same routine that reads pushed messages, so it has to start exactly at the
// cursor these two reads leave.
HistoryPage historyPageOf(const Packet& packet) {
    HistoryPage page;
    page.type = packet->readByte();
    page.index = packet->readInt();
    page.messages = MISPushMessageProtocol::readMessages(*packet);
    return page;
}

// A history request: kind, index, messages before `beforeMs` (0: the newest), length.
struct HistoryRequest : MISProtocol {
    // 0 for a conversation with a person, 1 for a class, 2 for a custom group. The index that
    // follows counts within that kind's list of 0x2111, so kind 2 with index 1 means the second
    // group.
    int8_t type;
    int32_t index;
    int64_t beforeMs;
    int8_t length;
    HistoryRequest(int8_t t, int32_t i, int64_t b = 0, int8_t l = 10) : type(t), index(i), beforeMs(b), length(l) {}
    // Packs the fields by hand, because their order and widths are the whole agreement with the
    // server: byte, int, long, byte, byte. A field left out or widened would shift everything
    // after it.
    void clientPackImpl(MISMessagePacket& p) override {
        p.appendByte(type);
        p.appendInt(index);
        p.appendLong(beforeMs);
        // A byte that these requests send as 0, between the time and the length. Leaving it out
        // would put the length in its place and leave the request one byte short.
        p.appendByte(0);
        p.appendByte(length);
    }
};

// A request that names one user, shared by the profile question (0x1237) and the topic count
// (0x1259). As in sendId, the command comes from the code and not from the body.
struct UserIdBody : MISProtocol {
    int64_t userId;
    explicit UserIdBody(int64_t id) : userId(id) {}
    void clientPackImpl(MISMessagePacket& p) override { p.appendLong(userId); }
};

// Keeps the order of the page, so one comparison checks the texts, their order and their number
// together. For voices and pictures the content is the address they are served at.
std::vector<std::string> contentsOf(const std::vector<std::shared_ptr<MISMessage>>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m->mContent);
    return out;
}

} // namespace

// Every test gets a school of its own, built from the seed, with its two servers. A deletion, a
// sent notice or a changed profile therefore lasts for one test and the ids start anew, which is
// why tests can name exact ids such as 800001.
class DemoSchoolTest : public testsupport::AppFixture {
protected:
    // The school's clock: kNow unless a test's fixture says otherwise.
    virtual double clockNow() const { return kNow; }

    void SetUp() override {
        AppFixture::SetUp();
        // The packet version is a static setting of the packet class. RawClient packs its frames
        // itself, so the version the app's message handler uses is put in place before the first
        // one is sent.
        MISMessagePacket::setPacketVersion(MISMessageHandler::kPacketVersion);
        // The school asks through the virtual clockNow, so a derived fixture can move its time
        // without repeating this set-up. With a fixed clock the tests can compare times exactly,
        // for example kNow - 45 * 60 for a text of 45 minutes ago.
        school.setClock([this] { return clockNow(); });
        // Lines can be written while a server is answering and the test is running at the same
        // moment, so adding a line and searching the list both take the mutex.
        school.setLog([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
        // Serving comes last: from here on requests may arrive, and the clock and the log have to
        // be in place before the first one.
        school.serve(messages, http);
    }

    // Looks for a part of any line logged so far. It takes logMutex itself, and a std::mutex
    // cannot be locked twice by one thread, so a caller must not hold it. It does not wait for a
    // line either: call it after the reply to the request whose line is expected.
    bool logged(const std::string& part) {
        std::lock_guard<std::mutex> lock(logMutex);
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Posts a form and gives the answer as JSON. When the server does not answer, the failure is
    // recorded and a null value comes back. A body that is not JSON gives a discarded value
    // instead of an exception, but value() on either of these throws, since neither is an object.
    json post(const std::string& path, const httplib::Params& params, int* status = nullptr) {
        httplib::Client client("127.0.0.1", http.port());
        auto result = client.Post(path, params);
        if (!result) {
            ADD_FAILURE() << "no answer from " << path;
            return json();
        }
        // Written only when an answer came, so the caller's variable should hold a starting value.
        // The status does not change what is returned: the body of a 404 is parsed like any other.
        if (status) *status = result->status;
        return json::parse(result->body, nullptr, false);
    }

    // Asks for the account behind a phone number and its password, which needs no session. Given a
    // result code other than 0, it checks that the school refuses with that code and returns
    // nullptr: the tests expect 1 for an unknown number and 2 for a wrong password.
    std::shared_ptr<MISUserActiveProtocol> activate(RawClient& client, const std::string& phone,
                                                    const std::string& password, int16_t resultCode = 0) {
        auto body = MISUserActiveProtocol::create();
        body->phoneNumber = phone;
        body->password = password;
        // Role 1 is the teacher's side, as the profiles of both accounts show; a parent's profile
        // has role 2.
        body->role = 1;
        client.send(0x1201, body.get());
        auto reply = client.expect(0x1202, resultCode);
        return resultCode == 0 ? decoded<MISUserActiveProtocol>(reply) : nullptr;
    }

    // Signs the connection in, after which account commands on it are answered. The device name
    // matters: the school remembers the last one and tells a device it has not just seen to fetch
    // the whole contact list. With a result code other than 0 the refusal is checked and nullptr
    // returned.
    std::shared_ptr<MISUserLoginProtocol> login(RawClient& client, int64_t userId, const std::string& password,
                                                const std::string& device = "device-A", int16_t resultCode = 0) {
        auto body = MISUserLoginProtocol::create();
        body->userId = userId;
        body->password = password;
        body->currentDeviceId = device;
        body->role = 1;
        client.send(0x1101, body.get());
        auto reply = client.expect(0x1102, resultCode);
        return resultCode == 0 ? decoded<MISUserLoginProtocol>(reply) : nullptr;
    }

    // Opens a new connection and signs the account in on it, without activating it first. The
    // pointer owns the socket: resetting it closes the connection. The same account may be signed
    // in again later, as the privacy test does.
    std::unique_ptr<RawClient> signedIn(int64_t userId = kTeacher) {
        auto client = std::make_unique<RawClient>(messages.port());
        login(*client, userId, "123456");
        return client;
    }

    // Asks for waiting messages that come after the id `after`, at most `count` of them, oldest
    // first; 0 starts from the beginning. The field called receiverID carries this starting id,
    // not a person. In the reply, `remain` says how many still wait behind this page.
    std::shared_ptr<MISPullMessageProtocol> pull(RawClient& client, int64_t after, int8_t count = 10) {
        auto body = MISPullMessageProtocol::create();
        body->count = count;
        body->receiverID = after;
        client.send(0x2107, body.get());
        return decoded<MISPullMessageProtocol>(client.expect(0x2108));
    }

    // Sends a text and returns without waiting, so the test itself must read what follows: the
    // acknowledgement 0x2102 with this client id in it, then one 0x2105 for each receiver reached.
    // The receivers are user ids for type 0, class ids for type 1 and group ids for type 2.
    void sendText(RawClient& client, int64_t clientId, int8_t receiverType, std::vector<int64_t> receivers,
                  const std::string& text) {
        auto body = MISSendMessageProtocol::create();
        body->clientMessageID = clientId;
        body->receiverType = receiverType;
        body->receiverIDs = std::move(receivers);
        body->contentType = 1;
        body->content.assign(text.begin(), text.end());
        body->msgtype = 1;
        client.send(0x2101, body.get());
    }

    // Asks for one page of a session, newest message first. The index is the session's place in
    // the 0x2111 list of the same kind, so a conversation that joins the list can be asked for
    // only by the place it got there. A time of 0 starts at the newest message; any other time
    // gives only messages before it.
    HistoryPage history(RawClient& client, int8_t type, int32_t index, int64_t beforeMs = 0, int8_t length = 10) {
        HistoryRequest request(type, index, beforeMs, length);
        client.send(0x2112, &request);
        return historyPageOf(client.expect(0x2113));
    }

    DemoSchool school;
    testsupport::FakeMessageServer messages;
    testsupport::LoopbackHttpServer http;
    // Guards `log`, which the school fills while it serves and which the test reads. Whatever
    // loops over the lines outside logged() has to lock it too.
    std::mutex logMutex;
    std::vector<std::string> log;
};

// The text built into the program must equal the seed file byte for byte, so an edit of the JSON
// file counts only once the built-in text follows it.
TEST(DemoSchoolSeedTest, TheBuiltInSeedIsTheSeedFile) {
    std::ifstream in(std::string(MIS_SOURCE_DIR) + "/tests/support/DemoSchool.json");
    ASSERT_TRUE(in);
    // Stream buffer iterators read the file as it is, with its spaces and line ends. Reading with
    // >> would skip white space and make the comparison meaningless.
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(DemoSchool::seedText(), file);
    EXPECT_NO_THROW(DemoSchool{});
}

// Each case spoils one thing in a seed that is otherwise complete, so a refusal can only come from
// that one change. The paths rely on the order of the seed: moving its first account, folder or
// news item makes a case spoil another record than its name says.
TEST(DemoSchoolSeedTest, ASeedWithoutWhatTheSchoolNeedsIsRefused) {
    const json good = json::parse(DemoSchool::seedText());
    // Works on a copy, so no case sees the change of another. Erasing a key that is not there does
    // nothing and does not throw; the seed would then be accepted and the case would fail, which
    // shows that the path has gone stale.
    auto without = [&](const std::function<void(json&)>& change) {
        json seed = good;
        change(seed);
        return seed.dump();
    };
    // The cases cover shape (not JSON, no object), missing fields, values out of range, such as a
    // voice of 61 seconds, and references to people or accounts that do not exist. A picture name
    // with a slash is refused as well.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "{\"school\": "},
        {"not an object", "[1, 2]"},
        {"no school", without([](json& s) { s.erase("school"); })},
        {"an account without a password", without([](json& s) { s["accounts"][0].erase("password"); })},
        {"an account without identities", without([](json& s) { s["accounts"][0]["identities"] = json::array(); })},
        {"a user id that is text", without([](json& s) { s["accounts"][0]["userId"] = "10001"; })},
        {"a person of no known kind", without([](json& s) { s["people"][0]["kind"] = "uncle"; })},
        {"a history of no known kind", without([](json& s) { s["accounts"][0]["history"][0]["type"] = "forum"; })},
        {"a history session without ids", without([](json& s) { s["accounts"][0]["history"][0]["ids"] = json::array(); })},
        {"a message without its age", without([](json& s) { s["accounts"][0]["waiting"][0].erase("minutesAgo"); })},
        {"a received item of no known kind", without([](json& s) { s["accounts"][0]["received"][0]["kind"] = 3; })},
        {"a received item without its text", without([](json& s) { s["accounts"][0]["received"][0].erase("text"); })},
        {"a received item without its age", without([](json& s) { s["accounts"][0]["received"][0].erase("minutesAgo"); })},
        {"a reminding window of three values", without([](json& s) { s["settings"]["notifyTime"] = {1, 2, 3}; })},
        {"a favourites folder without its id", without([](json& s) { s["accounts"][0]["favorites"][0].erase("id"); })},
        {"a kept message without its id",
         without([](json& s) { s["accounts"][0]["favorites"][1]["messages"][0].erase("id"); })},
        {"a quick reply of the parent's own", without([](json& s) { s["people"][0]["quickReply"] = "好的"; })},
        {"no splash reply", without([](json& s) { s["http"].erase("splash"); })},
        {"a news item of template 7", without([](json& s) { s["pubAccounts"][0]["news"][0]["template"] = 7; })},
        {"a news item without articles",
         without([](json& s) { s["pubAccounts"][0]["news"][0]["articles"] = json::array(); })},
        {"an article picture with a slash",
         without([](json& s) { s["pubAccounts"][0]["news"][0]["articles"][0]["picture"] = "../x"; })},
        {"a follower who is no account", without([](json& s) { s["pubAccounts"][0]["followers"] = {99}; })},
        {"a sent item of kind 3", without([](json& s) { s["accounts"][0]["sentNotices"][0]["kind"] = 3; })},
        {"a sent item without its receivers",
         without([](json& s) { s["accounts"][0]["sentNotices"][0].erase("receivers"); })},
        {"a sent item's receipt of nobody",
         without([](json& s) { s["accounts"][0]["sentNotices"][0]["receipts"][0]["person"] = 99; })},
        {"a received item's receipt of nobody",
         without([](json& s) { s["accounts"][0]["received"][0]["receipts"][0]["person"] = 99; })},
        {"a sent item's voice of 61 seconds",
         without([](json& s) { s["accounts"][0]["sentNotices"][1]["seconds"] = 61; })},
        {"a sent item's picture with a slash",
         without([](json& s) { s["accounts"][0]["sentNotices"][0]["pictures"][0] = "../x"; })},
    };
    for (const auto& [what, seed] : cases) {
        SCOPED_TRACE(what);
        // The type of the exception is part of the check: an error thrown by the JSON library
        // instead of std::invalid_argument fails the case, so the constructor has to check each
        // field before relying on it.
        EXPECT_THROW(DemoSchool{seed}, std::invalid_argument);
    }
}

// The web sign-in in its two steps: the password gives a list of identities and a ticket, and the
// ticket together with one chosen identity gives the session id.
TEST_F(DemoSchoolTest, APasswordSignInGivesTheOneIdentityAndThenASessionId) {
    auto refused = post("/user/login.do", {{"mobile", "13800000001"}, {"role", "1"}, {"password", "654321"}});
    // The default is chosen so that a missing field fails the check. Where an error is expected
    // the default is 0, where success is expected it is -1; the same holds for the `isCode`
    // defaults in these tests.
    EXPECT_NE(refused.value("error_code", 0), 0);
    EXPECT_EQ(refused.value("error_msg", ""), "手机号或密码错误");
    auto unknown = post("/user/login.do", {{"mobile", "13700000000"}, {"role", "1"}, {"password", "123456"}});
    EXPECT_NE(unknown.value("error_code", 0), 0);

    auto reply = post("/user/login.do", {{"mobile", "13800000001"}, {"role", "1"}, {"password", "123456"}});
    EXPECT_EQ(reply.value("error_code", -1), 0);
    EXPECT_EQ(reply.value("isCode", true), false);
    ASSERT_EQ(reply["result"].size(), 1u);
    EXPECT_EQ(reply["result"][0].value("schoolname", ""), "阳光实验小学");
    EXPECT_EQ(reply["result"][0].value("zuq_userid", ""), "900001");
    // The ticket ties the second step to this sign-in. A request with the right number and
    // identity but another ticket is refused just below.
    const std::string ticket = reply.value("ticket", "");
    ASSERT_FALSE(ticket.empty());

    EXPECT_NE(post("/sid/updateInfo.do", {{"phonenumber", "13800000001"}, {"ticket", "forged"}, {"zuq_userid", "900001"}})
                  .value("error_code", 0),
              0);
    // The service id in the answer is the one that was asked for, 900001. The school's and the
    // person's names are sent along too, but the second number's test shows that the school's name
    // decides only when the id is 0.
    auto sid = post("/sid/updateInfo.do", {{"phonenumber", "13800000001"}, {"role", "1"}, {"schoolName", "阳光实验小学"},
                                           {"name", "王芳"}, {"ticket", ticket}, {"zuq_userid", "900001"},
                                           {"platform", "ios"}});
    EXPECT_EQ(sid.value("error_code", -1), 0);
    EXPECT_FALSE(sid.value("sid", "").empty());
    EXPECT_EQ(sid.value("zuq_userid", ""), "900001");
}

// Walks the order the school insists on: password, request of the code, right code, then the
// session id. The same choice of identity is posted three times to show that only the right code
// opens the way: not the password alone, and not a wrong code either.
TEST_F(DemoSchoolTest, TheSecondNumberGivesItsSessionIdOnlyAfterTheSmsCode) {
    auto reply = post("/user/login.do", {{"mobile", "13800000002"}, {"role", "1"}, {"password", "123456"}});
    EXPECT_EQ(reply.value("error_code", -1), 0);
    EXPECT_EQ(reply.value("isCode", false), true);
    ASSERT_EQ(reply["result"].size(), 2u);
    // The number has two identities in two schools; the second one, of the middle school, is the
    // administrator's.
    EXPECT_EQ(reply["result"][1].value("isadmin", 0), 1);
    const std::string ticket = reply.value("ticket", "");
    const httplib::Params chooseSecond = {{"phonenumber", "13800000002"}, {"ticket", ticket}, {"zuq_userid", "900003"},
                                          {"schoolName", "阳光实验中学"}};

    EXPECT_EQ(post("/sid/updateInfo.do", chooseSecond).value("error_msg", ""), "请先输入短信验证码");
    EXPECT_EQ(post("/user/getVerifyCode.do", {{"mobile", "13800000002"}, {"ticket", ticket}}).value("error_code", -1), 0);
    // The code is written to the log, which is where a person running the demo can read it, since
    // no message is sent to a phone.
    EXPECT_TRUE(logged("the SMS code is 123456"));
    EXPECT_NE(post("/user/getVerifyCode.do", {{"mobile", "13800000002"}, {"ticket", "forged"}}).value("error_code", 0), 0);
    EXPECT_EQ(post("/user/checkVerifyCode.do", {{"code", "111111"}, {"ticket", ticket}}).value("error_msg", ""),
              "验证码错误");
    // Error 2 stays after a wrong code: the attempt neither unlocks the ticket nor uses it up, and
    // the right code on the next line still works.
    EXPECT_EQ(post("/sid/updateInfo.do", chooseSecond).value("error_code", 0), 2);
    EXPECT_EQ(post("/user/checkVerifyCode.do", {{"code", "123456"}, {"ticket", ticket}}).value("error_code", -1), 0);

    auto sid = post("/sid/updateInfo.do", chooseSecond);
    EXPECT_EQ(sid.value("error_code", -1), 0);
    EXPECT_EQ(sid.value("zuq_userid", ""), "900003");
    // An identity chosen without its service id is found by its school.
    auto bySchool = post("/sid/updateInfo.do", {{"phonenumber", "13800000002"}, {"ticket", ticket}, {"zuq_userid", "0"},
                                                {"schoolName", "阳光实验小学"}});
    // The id "0" stands for an identity without a service id, so the school's name picks the
    // primary school's 900002. The ticket is the one confirmed above, so no second code is needed.
    EXPECT_EQ(bySchool.value("zuq_userid", ""), "900002");
}

namespace {
// The picture at an address of the demo's HTTP server, decoded; nullptr when none.
std::shared_ptr<platform::ui::UIImage> pictureAt(const std::string& url, const std::string& base) {
    // Only an address on the demo's own server is followed. The comparison includes the slash
    // after the port, because without it a base ending in port 8080 would also match an address
    // with port 80801.
    if (url.rfind(base + "/", 0) != 0) return nullptr;
    httplib::Client client(base);
    // Cutting off the base leaves the path with its leading slash, which is the form the request
    // needs.
    auto result = client.Get(url.substr(base.size()));
    if (!result || result->status != 200) return nullptr;
    return platform::ui::UIImage::imageWithData(result->body);
}

// How many pixels of the picture are white.
size_t demoSchoolWhitePixels(const platform::ui::UIImage& image) {
    // Counts a pixel as white when red, green and blue are all above 240, so nearly white pixels
    // count as well as pure ones. It looks at every pixel, and the tests compare the count with a
    // lower limit, not an exact number.
    size_t white = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const auto p = testsupport::pixelAt(image, x, y);
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
        }
    return white;
}
} // namespace

// Both pictures are fetched from the addresses in the replies, so the test covers the reply, the
// address in it and the file behind it.
TEST_F(DemoSchoolTest, TheSplashAndThePopupAdShowPicturesTheServerServes) {
    auto splash = post("/si/startoverImage.do", {});
    auto splashPicture = pictureAt(splash.value("imageUrl", ""), http.baseURL());
    ASSERT_TRUE(splashPicture) << splash.dump();
    EXPECT_EQ(splashPicture->pixelWidth(), 750);
    EXPECT_EQ(splashPicture->pixelHeight(), 1334);
    // Finished pictures: a white mark and the app's name over the splash's blue, the ad's
    // mark and title over its warm colours (a bare gradient of them has no white).
    EXPECT_GT(demoSchoolWhitePixels(*splashPicture), 5000u);

    // The pop-up ad is the second number's only: the walk's account sees none.
    auto ad = post("/api/ad.do", {{"userId", "10002"}});
    // The expected value is again the opposite of the default: `isOpen` missing from the reply
    // would fail here, and it would fail in the loop below, where the default is true.
    EXPECT_EQ(ad.value("isOpen", false), true);
    auto adPicture = pictureAt(ad.value("imageUrl", ""), http.baseURL());
    ASSERT_TRUE(adPicture) << ad.dump();
    EXPECT_EQ(adPicture->pixelWidth(), 480);
    EXPECT_GT(demoSchoolWhitePixels(*adPicture), 2000u);
    for (const char* userId : {"10001", "20001", "0", ""})
        EXPECT_EQ(post("/api/ad.do", {{"userId", userId}}).value("isOpen", true), false) << userId;
    // The message server's ad record says the same.
    for (auto [userId, open] : {std::pair{kTeacher, 0}, std::pair{kColleague, 1}}) {
        // Asks the message server the same question on a session of each account. An ad that is
        // closed must also have no picture address, so the app has nothing to show by mistake.
        auto client = signedIn(userId);
        auto body = MISUserGetAdInfoProtocol::create();
        client->send(0x121C, body.get());
        auto record = decoded<MISUserGetAdInfoProtocol>(client->expect(0x121D));
        EXPECT_EQ(record->isOpen, open) << userId;
        EXPECT_EQ(record->imageUrl.empty(), open == 0) << userId;
    }

    int status = 0;
    post("/no/such/path.do", {{"phonenumber", "13800000001"}}, &status);
    // A path the school does not know gets a 404 and a line in the log that starts with "error:
    // not answered". Other tests search for those words to prove that nothing they sent fell
    // through.
    EXPECT_EQ(status, 404);
    EXPECT_TRUE(logged("error: not answered: POST /no/such/path.do"));
    httplib::Client web("127.0.0.1", http.port());
    // A picture name under a known folder that was not uploaded is missing like any other: the
    // school keeps no avatar for this account until one is sent.
    auto missing = web.Get("/avatars/10001-9.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// The app's other servers all point at the demo's one address.
TEST_F(DemoSchoolTest, TheOtherServersPathsAnswer) {
    // Finds the session id for a known number without a ticket; an unknown number gets error 1.
    auto sid = post("/sid/searchInfo.do", {{"phonenumber", "13800000001"}, {"role", "1"}});
    EXPECT_EQ(sid.value("error_code", -1), 0);
    EXPECT_FALSE(sid.value("sid", "").empty());
    EXPECT_EQ(post("/sid/searchInfo.do", {{"phonenumber", "13700000000"}}).value("error_code", 0), 1);
    // The colleague's identities send no notices.
    for (const char* zuqId : {"900002", "900003", "1", ""})
        EXPECT_EQ(post("/getContactList", {{"zuqId", zuqId}}).at("groups"), json::array()) << zuqId;
    EXPECT_TRUE(logged("/getContactList 900002: no notice recipients"));
    // Both lists answer with status 0 and an empty array, not with an error, so the app shows an
    // empty page. at() throws when "result" is missing, which keeps a reply without the field from
    // passing as empty.
    for (const char* list : {"/querySendedSms", "/queryReceivedSms"}) {
        auto notices = post(list, {{"mode", "1"}});
        EXPECT_EQ(notices.value("status", -1), 0) << list;
        EXPECT_EQ(notices.at("result"), json::array()) << list;
    }
    EXPECT_EQ(post("/thirdPartyApp/authentication.do", {{"appId", "a1"}}).value("status", -1), 0);
    // An app the school does not know is told by status 1, while the authentication and the saving
    // of points answer 0 whatever the ids in these two requests are.
    EXPECT_EQ(post("/thirdPartyApp/searchAppInfo.do", {{"appId", "a1"}}).value("status", 0), 1);
    EXPECT_EQ(post("/thirdPartyAppIntegral/save.do", {{"userId", "10001"}}).value("status", -1), 0);
    // Comes last on purpose: it covers all the requests above at once, since a path that had
    // fallen through would have left its line by now.
    EXPECT_FALSE(logged("not answered"));
}

// What the notice pickers offer the first number: its school's teacher group and class.
TEST_F(DemoSchoolTest, TheFirstNumbersNoticeRecipientsAreItsTeacherGroupAndItsClassesParents) {
    auto reply = post("/getContactList", {{"zuqId", "900001"}});
    auto tree = MISMasterContactProtocol::create();
    // The reply is unpacked by the class the app uses, so the test checks the field names the app
    // reads and not only the text of the JSON.
    tree->clientUnpackJSONObject(reply);
    ASSERT_EQ(tree->groups.size(), 1u) << reply.dump();
    const auto& school = tree->groups[0];
    EXPECT_EQ(school->schoolId, 3301);
    EXPECT_EQ(school->schoolName, "阳光实验小学");
    EXPECT_EQ(school->senderName, "阳光实验小学王芳");
    // flatGroups() may hold nothing, so this check must stop the test before the value is read on
    // the next line.
    ASSERT_TRUE(school->flatGroups());
    const auto& groups = *school->flatGroups();
    ASSERT_EQ(groups.size(), 2u);

    const auto& teachers = groups[0];
    EXPECT_EQ(teachers->className, "语文教研组");
    EXPECT_FALSE(teachers->isClass());
    std::vector<std::pair<int64_t, std::string>> teacherMembers;
    for (const auto& m : teachers->members) teacherMembers.emplace_back(m->userId, m->userName);
    EXPECT_EQ(teacherMembers, (std::vector<std::pair<int64_t, std::string>>{{kTeacher, "王芳"}, {kColleague, "李明"}}));

    const auto& cls = groups[1];
    EXPECT_EQ(cls->classId, 3001);
    EXPECT_EQ(cls->className, "三年级二班");
    EXPECT_EQ(cls->classType, 1);
    // A parent stands here with the child it belongs to, and the name is the form "child's parent"
    // rather than the parent's own. Comparing whole tuples also checks the order, which the picker
    // shows as it comes.
    std::vector<std::tuple<int64_t, int64_t, std::string>> parents;
    for (const auto& m : cls->members) parents.emplace_back(m->userId, m->childrenId, m->userName);
    EXPECT_EQ(parents, (std::vector<std::tuple<int64_t, int64_t, std::string>>{
                           {20001, 30001, "张小雨妈妈"}, {20002, 30002, "刘子涵爸爸"}, {20003, 30003, "陈一鸣妈妈"}}));
    // The log counts the groups of both sorts together: one teacher group and one class make 2.
    EXPECT_TRUE(logged("/getContactList 900001: 1 school, 2 groups"));
}

// Activation and sign-in refuse with different codes, and neither refusal leaves a trace: the
// first sign-in after the failed ones still finds no last device.
TEST_F(DemoSchoolTest, ActivationAndLoginCheckTheAccountAndANewDeviceGetsTheWholeContactList) {
    RawClient client(messages.port());
    activate(client, "13700000000", "123456", 1);
    activate(client, "13800000001", "654321", 2);
    auto account = activate(client, "13800000001", "123456");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->userId, kTeacher);
    EXPECT_EQ(account->userName, "王芳");
    EXPECT_EQ(account->role, 1);
    EXPECT_EQ(account->sex, 2);
    EXPECT_EQ(account->isCharge, 0);
    ASSERT_EQ(account->teachInfos.size(), 1u);
    EXPECT_EQ(account->teachInfos[0]->leadClassName, "三年级二班");
    EXPECT_EQ(account->teachInfos[0]->subjectName, "语文");
    EXPECT_EQ(account->favoriteIDs, (std::vector<int64_t>{7001})); // the preset folder

    // A wrong password on a known account gives 1 here, while the activation above gives 2 for it.
    // The codes belong to their commands and cannot be compared between them.
    login(client, kTeacher, "654321", "device-A", 1);
    auto first = login(client, kTeacher, "123456", "device-A");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->userId, kTeacher);
    // No device was known for the account, so the app is told to fetch the whole contact list (1)
    // and the last device is empty. The failed attempt above named device-A too and was not
    // remembered.
    EXPECT_EQ(first->bSynContactSign, 1);
    EXPECT_EQ(first->lastDeviceId, "");
    EXPECT_EQ(first->bSynSign, 0);

    // The same device again: no full contact list is needed (0), and the reply tells of the
    // sign-in before this one, its device and its time by the school's clock.
    auto again = login(client, kTeacher, "123456", "device-A");
    EXPECT_EQ(again->bSynContactSign, 0);
    EXPECT_EQ(again->lastDeviceId, "device-A");
    EXPECT_EQ(again->lastLoginTime, platform::Date{kNow});

    // Another device gets the whole list again and is told which device was used before, so
    // `lastDeviceId` names the previous one and not the device that is asking.
    auto elsewhere = login(client, kTeacher, "123456", "device-B");
    EXPECT_EQ(elsewhere->bSynContactSign, 1);
    EXPECT_EQ(elsewhere->lastDeviceId, "device-A");
    EXPECT_EQ(elsewhere->bSameDevice, 0);
}

// Before a sign-in every one of these account commands gets its usual reply code with result 1, so
// a client waiting for the reply is answered and not left to time out.
TEST_F(DemoSchoolTest, ASessionThatIsNotSignedInIsRefused) {
    RawClient client(messages.port());
    auto body = MISPullMessageProtocol::create();
    client.send(0x2107, body.get());
    EXPECT_EQ(text(client.expect(0x2108, 1)), "请先登录");
    client.send(0x1203);
    client.expect(0x1204, 1);
    client.send(0x2110);
    client.expect(0x2111, 1);
}

TEST_F(DemoSchoolTest, TheContactListHoldsTheClassItsSixMembersAndTheColleague) {
    auto client = signedIn();
    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    ASSERT_EQ(list->classes.size(), 1u);
    EXPECT_EQ(list->classes[0]->classID, 3001);
    EXPECT_EQ(list->classes[0]->className, "三年级二班");
    // The members are user ids, parents first and then the children, without the teacher. Each id
    // leads to an entry in the parents or students of the same reply, so the list must carry both.
    EXPECT_EQ(list->classes[0]->classUserIDs, (std::vector<int64_t>{20001, 20002, 20003, 30001, 30002, 30003}));
    // The teacher's own custom groups: two parents and the colleague; the nine of the trip.
    ASSERT_EQ(list->groups.size(), 2u);
    EXPECT_EQ(list->groups[0]->groupID, 5001);
    EXPECT_EQ(list->groups[0]->groupType, 1);
    EXPECT_EQ(list->groups[0]->groupName, "家委会");
    EXPECT_EQ(list->groups[0]->groupUserIDs, (std::vector<int64_t>{20001, 20002, kColleague}));
    EXPECT_EQ(list->groups[1]->groupID, 5003);
    EXPECT_EQ(list->groups[1]->groupName, "春游筹备组");
    // A custom group may mix parents, students and teachers, also people outside the class: 20004
    // and 10003 are the teacher's own friends. The seed's order is kept.
    EXPECT_EQ(list->groups[1]->groupUserIDs,
              (std::vector<int64_t>{20001, 20002, 20003, 30001, 30002, 30003, kColleague, 20004, 10003}));
    // The class's three parents, then the friend and the request of the teacher's own.
    ASSERT_EQ(list->parents.size(), 5u);
    const auto& parent = *list->parents[0];
    EXPECT_EQ(parent.parentID, 20001);
    // The relation id is a number of its own, here the user id plus 1000000: 20001 gives 1020001.
    // Commands that change a contact take this id, while messages and profiles take the user id,
    // so the two must not be mixed up.
    EXPECT_EQ(parent.parentContactID, 1020001);
    EXPECT_EQ(parent.parentName, "张丽");
    EXPECT_EQ(parent.parentAliase, "张小雨妈妈");
    EXPECT_EQ(parent.parentFriendState, 1);
    // A value other than 0 marks a contact that the school assigned. Such a contact cannot be
    // deleted; the friends of the teacher's own carry 0.
    EXPECT_NE(parent.parentPreset, 0);
    EXPECT_EQ(parent.childID, 30001);
    EXPECT_EQ(parent.childName, "张小雨");
    EXPECT_EQ(parent.childClassInfos, (std::vector<std::string>{"三年级二班"}));
    ASSERT_EQ(list->students.size(), 3u);
    EXPECT_EQ(list->students[2]->studentName, "陈一鸣");
    EXPECT_EQ(list->students[2]->studentClassInfos, (std::vector<std::string>{"三年级二班"}));
    ASSERT_EQ(list->teachers.size(), 2u);
    EXPECT_EQ(list->teachers[0]->teacherID, kColleague);
    EXPECT_EQ(list->teachers[0]->teacherName, "李明");
    // The school's news account.
    ASSERT_EQ(list->pubAccounts.size(), 1u);
    EXPECT_EQ(list->pubAccounts[0]->pubAccountID, kNewsAccount);
    EXPECT_EQ(list->pubAccounts[0]->pubAccountContactID, 1040001);
    EXPECT_EQ(list->pubAccounts[0]->pubAccountName, "阳光校园资讯");
    EXPECT_TRUE(list->pubAccounts[0]->pubAccountVisible);
    EXPECT_TRUE(list->delContactIds.empty());

    // The family-side and student-side forms carry the same people without the classes.
    client->send(0x1211);
    auto family = decoded<MISContactParentProtocol>(client->expect(0x1212));
    EXPECT_EQ(family->parents.size(), 5u);
    EXPECT_EQ(family->students.size(), 3u);
    EXPECT_EQ(family->teachers.size(), 2u);
    client->send(0x1273);
    auto students = decoded<MISContactStudentProtocol>(client->expect(0x1274));
    EXPECT_EQ(students->students.size(), 3u);
    // Sent without a body and checked only for its reply: a result of 0 is all that is expected of
    // 0x1206.
    client->send(0x1205);
    client->expect(0x1206);
}

// Besides the school's (preset) contacts the first number has two friends of its own, a
// second parent of 张小雨 and a teacher of another school, and a request waiting.
TEST_F(DemoSchoolTest, TheFirstNumbersOwnFriendsAndItsRequestAreNotPreset) {
    auto client = signedIn();
    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    ASSERT_EQ(list->parents.size(), 5u);
    // The places 3 and 4 follow from the order of the list: three parents of the class, then the
    // friend, then the waiting request. A parent added to the class in the seed would move both.
    const auto& father = *list->parents[3];
    EXPECT_EQ(father.parentID, 20004);
    EXPECT_EQ(father.parentName, "张伟");
    EXPECT_EQ(father.parentPreset, 0);
    EXPECT_EQ(father.childID, 30001);
    EXPECT_EQ(father.childName, "张小雨");
    // A waiting request comes in the same list as the contacts, with the text the person sent.
    // After it is accepted it stays in this place and its friend state becomes 1.
    const auto& asking = *list->parents[4];
    EXPECT_EQ(asking.parentID, 20006);
    EXPECT_EQ(asking.parentName, "孙梅");
    EXPECT_EQ(asking.parentPreset, 0);
    EXPECT_EQ(asking.parentVerifyText, "王老师您好，我是孙小明的妈妈");
    ASSERT_EQ(list->teachers.size(), 2u);
    const auto& other = *list->teachers[1];
    EXPECT_EQ(other.teacherID, 10003);
    EXPECT_EQ(other.teacherName, "赵敏");
    EXPECT_EQ(other.teacherPreset, 0);
    EXPECT_EQ(other.teacherFriendState, 1);
    EXPECT_EQ(other.teacherSignature, "读书是最好的旅行");
    EXPECT_EQ(other.teacherAliasesPY, "zhaomin");
}

// A friend of the teacher's own is deleted and gone from later lists; a contact the
// school assigned is refused; a custom group is deleted and gone.
TEST_F(DemoSchoolTest, OwnFriendsAndCustomGroupsCanBeDeletedTheSchoolsContactsNot) {
    auto client = signedIn();
    // Both deletions take a single 64-bit id, so one body serves the contact (0x1239, by relation
    // id) and the group (0x1241, by group id). The caller reads the reply, since some of the calls
    // are meant to be refused.
    auto ask = [&](int16_t code, int64_t id) {
        auto body = MISContactCustomDeleteProtocol::create();
        body->contactId = id;
        client->send(code, body.get());
    };
    ask(0x1239, 1010003);
    auto gone = decoded<MISContactCustomDeleteProtocol>(client->expect(0x1240));
    EXPECT_EQ(gone->contactId, 1010003);
    // 1020001 is the relation id of a parent the school assigned, so the refusal comes with its
    // own words and the contact stays.
    ask(0x1239, 1020001);
    EXPECT_EQ(client->expect(0x1240, 1)->readUTF8String(), "不能删除学校分配的联系人");
    ask(0x1241, 5001);
    auto group = decoded<MISContactGroupDeleteProtocol>(client->expect(0x1242));
    EXPECT_EQ(group->groupId, 5001);
    // The same group again: that the second request is refused proves that the first one really
    // deleted it, before the contact list below confirms it.
    ask(0x1241, 5001);
    EXPECT_EQ(client->expect(0x1242, 1)->readUTF8String(), "群组不存在");

    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    // One teacher remains, the colleague assigned by the school, and of the two groups only 5003.
    EXPECT_EQ(list->teachers.size(), 1u);
    ASSERT_EQ(list->groups.size(), 1u);
    EXPECT_EQ(list->groups[0]->groupID, 5003);
}

// A conversation saved as a custom group: a new id for each, the members the school
// knows (by relation id) kept, and the group in the next contact list.
struct QuickGroupRequest : MISProtocol {
    // The request as the wire has it: the name, the number of members and their relation ids. The
    // count has to match the ids that follow, because the reader has no other way to know where
    // they end.
    std::string name;
    std::vector<int64_t> relaIds;
    QuickGroupRequest(std::string n, std::vector<int64_t> ids) : name(std::move(n)), relaIds(std::move(ids)) {}
    void clientPackImpl(MISMessagePacket& p) override {
        p.appendUTF8String(name);
        p.appendInt(static_cast<int32_t>(relaIds.size()));
        for (int64_t id : relaIds) p.appendLong(id);
    }
};

TEST_F(DemoSchoolTest, ASavedConversationBecomesANewCustomGroupInTheNextContactList) {
    auto client = signedIn();
    // The middle id belongs to nobody. It is left out without an error, and the group is made with
    // the other two; the list below shows 20001 and 20002 as its members.
    QuickGroupRequest first("张小雨妈妈等", {1020001, 1099999, 1020002});
    client->send(0x1225, &first);
    auto made = client->expect(0x1226);
    // The new id is the first value of the reply. The tests compare it only with other ids and not
    // with a fixed number, since any id that is still free will do.
    const int64_t firstId = made->readLong();
    QuickGroupRequest second("刘子涵爸爸等", {1020002});
    client->send(0x1225, &second);
    const int64_t secondId = client->expect(0x1226)->readLong();
    EXPECT_NE(firstId, 5001);
    EXPECT_NE(secondId, firstId);
    // Half a request is refused.
    client->send(0x1225);
    // A request with no body at all has neither name nor count, so it is refused before a group is
    // made. The list below holds exactly two new groups.
    EXPECT_EQ(text(client->expect(0x1226, 1)), "请求不完整");

    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    ASSERT_EQ(list->groups.size(), 4u);
    // The seeded groups keep their places and the new ones follow in the order they were made. The
    // members come back as user ids although the request named relation ids.
    EXPECT_EQ(list->groups[0]->groupID, 5001);
    EXPECT_EQ(list->groups[1]->groupID, 5003);
    EXPECT_EQ(list->groups[2]->groupID, firstId);
    EXPECT_EQ(list->groups[2]->groupType, 1);
    EXPECT_EQ(list->groups[2]->groupName, "张小雨妈妈等");
    EXPECT_EQ(list->groups[2]->groupUserIDs, (std::vector<int64_t>{20001, 20002}));
    EXPECT_EQ(list->groups[3]->groupID, secondId);
    EXPECT_EQ(list->groups[3]->groupUserIDs, std::vector<int64_t>{20002});
}

// Accepting 孙梅's request makes her a friend in the next list; a request already
// accepted is refused.
TEST_F(DemoSchoolTest, AnAcceptedRequestMakesTheRequesterAFriend) {
    auto client = signedIn();
    // The request is accepted by its relation id, 1020006, not by the user id 20006 that the list
    // shows as the parent.
    sendId(*client, 0x1213, 1020006);
    client->expect(0x1214);
    // The request is gone once it has been accepted, so asking again gets the same refusal as a
    // request that was not there. It does not accept the person twice.
    sendId(*client, 0x1213, 1020006);
    EXPECT_EQ(client->expect(0x1214, 1)->readUTF8String(), "好友申请不存在");
    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    ASSERT_EQ(list->parents.size(), 5u);
    const auto& friendNow = *list->parents[4];
    EXPECT_EQ(friendNow.parentID, 20006);
    EXPECT_EQ(friendNow.parentName, "孙梅");
    EXPECT_EQ(friendNow.parentFriendState, 1);
    EXPECT_EQ(friendNow.parentPreset, 0);
}

// The search finds the accounts whose name holds the text, saying which one the teacher
// follows; 区教育局 is not followed until the teacher follows it.
TEST_F(DemoSchoolTest, PublicAccountsAreFoundByNameFollowedAndUnfollowed) {
    auto client = signedIn();
    // Each call is a new question to the school, so `bExist` shows whether the account is followed
    // at that moment. The test uses this to see the change after following.
    auto search = [&](const std::string& name) {
        auto body = MISPubAccountSearchProtocol::create();
        body->searchName = name;
        client->send(0x1277, body.get());
        return decoded<MISPubAccountSearchProtocol>(client->expect(0x1278))->pubAccounts;
    };
    auto found = search("教育");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->pubAccount, 40002);
    EXPECT_EQ(found[0]->userName, "区教育局");
    EXPECT_EQ(found[0]->signature, "区教育局的教育资讯与政策通知");
    EXPECT_FALSE(found[0]->bExist);
    // An empty text is part of every name and so finds both accounts, in the order of the seed.
    found = search("");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->pubAccount, kNewsAccount);
    EXPECT_TRUE(found[0]->bExist);
    EXPECT_TRUE(search("体育").empty());

    // Follows one account and unfollows the other, so the contact list must end with exactly the
    // opposite of what it started with. Both commands take the account's own id and not a relation
    // id.
    sendId(*client, 0x1279, 40002);
    client->expect(0x127A);
    sendId(*client, 0x121A, kNewsAccount);
    client->expect(0x121B);
    sendId(*client, 0x1279, 49999);
    EXPECT_EQ(client->expect(0x127A, 1)->readUTF8String(), "公众号不存在");
    sendId(*client, 0x121A, 49999);
    EXPECT_EQ(client->expect(0x121B, 1)->readUTF8String(), "公众号不存在");

    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    ASSERT_EQ(list->pubAccounts.size(), 1u);
    EXPECT_EQ(list->pubAccounts[0]->pubAccountID, 40002);
    EXPECT_EQ(list->pubAccounts[0]->pubAccountName, "区教育局");
    EXPECT_TRUE(search("教育")[0]->bExist);
}

TEST_F(DemoSchoolTest, TheCustomGroupHasItsConversationInTheCloudHistory) {
    auto client = signedIn();
    client->send(0x2110);
    auto lists = sessionListsOf(client->expect(0x2111));
    EXPECT_EQ(lists.groups, (std::vector<std::vector<int64_t>>{{5001}, {5003}}));
    // Kind 2 with index 0 is the first entry of the group list read above, {5001}. The messages in
    // the reply carry the group's id, which the request could only name by its place.
    auto page = history(*client, 2, 0);
    EXPECT_EQ(page.type, 2);
    // The teacher's three texts to the group, newest first.
    EXPECT_EQ(contentsOf(page.messages),
              (std::vector<std::string>{"周三晚上八点开个短会商量一下。", "大巴和午餐各需要一位家长负责。",
                                        "各位家委会成员，下周的春游请大家帮忙组织。"}));
    ASSERT_EQ(page.messages.size(), 3u);
    for (const auto& m : page.messages) EXPECT_EQ(m->mSenderId, kTeacher);
    EXPECT_EQ(page.messages[2]->sessionType, 2);
    EXPECT_EQ(page.messages[2]->sessionID, 5001);
}

TEST_F(DemoSchoolTest, TheSessionsSmallerQuestionsAreAnswered) {
    auto client = signedIn();
    client->send(0x1249);
    auto version = decoded<MISClientUpgradeCheckProtocol>(client->expect(0x1250));
    EXPECT_EQ(version->bUpgrade, 0);

    client->send(0x211D);
    // The four values are start hour, start minute, end hour and end minute; -1 in all of them
    // means that no window is set.
    auto window = decoded<MISGetMessageNoticeTimeProtocol>(client->expect(0x211E));
    EXPECT_EQ((std::vector<int8_t>{window->startHour, window->startMinute, window->endHour, window->endMinute}),
              (std::vector<int8_t>{-1, -1, -1, -1})); // all day
    client->send(0x2122);
    // The question and its answer share the code 0x2122, unlike most pairs here, where the reply
    // has a code of its own. The single byte is the switch, 0 for off.
    EXPECT_EQ(client->expect(0x2122)->readByte(), 0);

    client->send(0x1271);
    auto schools = decoded<MISUserGetBySchoolEcCodeProtocol>(client->expect(0x1272));
    ASSERT_EQ(schools->infoArray.size(), 1u);
    EXPECT_EQ(schools->infoArray[0]->schoolname, "阳光实验小学");
    EXPECT_EQ(schools->infoArray[0]->ecCode, "3301001");

    // The signed-in account, a parent of its class and an id that belongs to nobody: the three
    // ways a profile question can turn out.
    UserIdBody me(kTeacher), parent(20002), nobody(1);
    client->send(0x1237, &me);
    auto profile = decoded<MISUserInfoGetProtocol>(client->expect(0x1238));
    EXPECT_EQ(profile->user->userName, "王芳");
    EXPECT_EQ(profile->role, 1);
    EXPECT_EQ(profile->teachInfos.size(), 1u);
    client->send(0x1237, &parent);
    auto parentProfile = decoded<MISUserInfoGetProtocol>(client->expect(0x1238));
    // A parent's profile carries the parent's own name, not the remark name, and tells the classes
    // of the child instead of teaching subjects.
    EXPECT_EQ(parentProfile->user->userName, "刘强");
    EXPECT_EQ(parentProfile->role, 2);
    EXPECT_EQ(parentProfile->childClassInfos, (std::vector<std::string>{"三年级二班"}));
    client->send(0x1237, &nobody);
    client->expect(0x1238, 1);

    client->send(0x1259, &me);
    auto topics = decoded<MISHomePageTopicCountProtocol>(client->expect(0x1260));
    EXPECT_EQ(topics->userId, kTeacher);
    EXPECT_EQ(topics->topicCount, 7); // her topics in the forums, as her homepage lists them

    // The token message is the user id followed by the token. An empty token takes the old one
    // away, which the log line below confirms with the word "cleared".
    struct Token : MISProtocol {
        void clientPackImpl(MISMessagePacket& p) override {
            p.appendLong(kTeacher);
            p.appendUTF8String("");
        }
    } token;
    client->send(0x1257, &token);
    client->expect(0x1258);
    EXPECT_TRUE(logged("0x1257 10001: push token cleared"));
    client->send(0x0105);
    client->expect(0x0106);
    client->send(0x1103);
    client->expect(0x1104);
    // Signing out ends the session but not the connection: the next account command is still
    // answered on the same socket, with the refusal that a connection without a sign-in gets.
    client->send(0x2110); // signed out
    client->expect(0x2111, 1);
}

TEST_F(DemoSchoolTest, ACommandTheAppDoesNotHaveIsLoggedAsAnErrorAndNotAnswered) {
    auto client = signedIn();
    client->send(0x7001);
    client->send(0x1299);
    // The silence covers both commands, since either of them could have brought a packet within
    // this time. Keep the wait short: it is spent in full whenever the test passes.
    EXPECT_EQ(client->next(0.3), nullptr);
    EXPECT_TRUE(logged("error: not answered: 0x7001"));
    EXPECT_TRUE(logged("error: not answered: 0x1299"));
}

// Every request in the session's command table gets its reply, if only a refusal of a
// request without its body; none is left for the log's "not answered".
TEST_F(DemoSchoolTest, EveryRequestTheAppCanSendIsAnswered) {
    auto client = signedIn();
    // Goes through the app's own table of requests and reply codes, so a command added to the
    // table is covered here at once and fails until the school answers it.
    for (const auto& [request, replyCode] : MISMessageHandler::requestCodes()) {
        // Signing out would end the session; a text is sent whole in its own tests.
        if (request == 0x1103 || request == 0x2101) continue;
        client->send(request);
        // A reply code of 0 marks a request for which the app waits for no answer. The school may
        // answer it all the same, which the loop below has to allow for.
        if (replyCode == 0) continue;
        // The answers the app does not wait for (the heartbeat's, the push token's) come
        // in between.
        Packet packet;
        // Skips the late answers to the heartbeat and the push token, so that they are not taken
        // for the reply to the current request. The loop also ends on nullptr, so a missing answer
        // fails the check below and does not hang.
        do {
            packet = client->next();
        } while (packet && (RawClient::codeOf(*packet) == 0x0106 || RawClient::codeOf(*packet) == 0x1258));
        ASSERT_TRUE(packet) << std::hex << "no answer to 0x" << request;
        EXPECT_EQ(RawClient::codeOf(*packet), replyCode) << std::hex << "the answer to 0x" << request;
    }
    client->send(0x1103);
    client->expect(0x1104);
    // The whole log is put together only when the check fails, because the message after << is not
    // evaluated otherwise. logged() has let go of the mutex by then, so the lambda can take it
    // again.
    EXPECT_FALSE(logged("not answered")) << [&] {
        std::lock_guard<std::mutex> lock(logMutex);
        std::string all;
        for (const auto& line : log) all += line + "\n";
        return all;
    }();
}

// The answers of the commands whose data the school does not keep, decoded whole by the
// app's own command classes: empty lists, the ids the request named, new ids.
TEST_F(DemoSchoolTest, CommandsWithoutDataGetEmptyListsAndAcknowledgements) {
    auto client = signedIn();

    auto received = MISNoticeMessageListProtocol::create();
    received->zuqid = 900001;
    received->mode = 1;
    received->count = 20;
    received->type = 2;
    client->send(0x6105, received.get());
    auto notices = decoded<MISNoticeMessageListProtocol>(client->expect(0x6106));
    EXPECT_EQ(notices->mode, 1);
    EXPECT_EQ(notices->type, 2);
    EXPECT_EQ(notices->messages.size(), 2u); // the seeded homeworks (ReceivedItemsAreTheSeeds)

    auto forumNotices = MISPullForumNoticeProtocol::create();
    // A new request asks for no topics and no comments. The reply then has no lists at all, but
    // still counts what waits: 1 topic notice and 12 comment notices, so asking does not use them
    // up.
    client->send(0x412B, forumNotices.get());
    // Asked for none, the forums give none; the seeded ones keep waiting
    // (TheForumNoticesComeInPagesUntilReceived).
    auto pulled = decoded<MISPullForumNoticeProtocol>(client->expect(0x412C));
    EXPECT_FALSE(pulled->topicNotices);
    EXPECT_FALSE(pulled->commentNotices);
    EXPECT_EQ(pulled->topicRemain, 1);
    EXPECT_EQ(pulled->commentRemain, 12);

    auto folder = MISUserFavoriteProtocol::create();
    folder->operaType = static_cast<int8_t>(MISFavoriteOperaType::AddFolder);
    folder->favoriteName = "家长会";
    client->send(0x1227, folder.get());
    auto made = decoded<MISUserFavoriteProtocol>(client->expect(0x1228));
    EXPECT_EQ(made->operaType, static_cast<int8_t>(MISFavoriteOperaType::AddFolder));
    EXPECT_GT(made->favoriteID, 0);
    // The same request once more, name included, gives another id: folders are told apart by id
    // and not by name.
    client->send(0x1227, folder.get());
    EXPECT_NE(decoded<MISUserFavoriteProtocol>(client->expect(0x1228))->favoriteID, made->favoriteID);

    auto removal = MISDeleteMessageProtocol::create();
    // Ids the school has never heard of are confirmed with 0, so the app can clear its own copies.
    // Sent and received messages are answered in two separate maps, keyed by the ids of the
    // request.
    removal->originateMessageIDs = {11, 12};
    removal->terminateMessageIDs = {21};
    client->send(0x211B, removal.get());
    auto removed = decoded<MISDeleteMessageProtocol>(client->expect(0x211C));
    EXPECT_EQ(removed->originateResults, (std::map<int64_t, int8_t>{{11, 0}, {12, 0}}));
    EXPECT_EQ(removed->terminateResults, (std::map<int64_t, int8_t>{{21, 0}}));

    auto classes = MISTeacherClassPhoneBookProtocol::create();
    client->send(0x5103, classes.get());
    auto book = decoded<MISTeacherClassPhoneBookProtocol>(client->expect(0x5104));
    EXPECT_EQ(book->type, 1); // the list of classes, empty
    EXPECT_TRUE(book->classes.empty());

    auto alias = MISContactAliasModifyProtocol::create();
    alias->contactId = 1020001;
    alias->alias = "小雨妈妈";
    client->send(0x1245, alias.get());
    auto renamed = decoded<MISContactAliasModifyProtocol>(client->expect(0x1246));
    EXPECT_EQ(renamed->contactId, 1020001);
    EXPECT_EQ(renamed->alias, "小雨妈妈");

    // Nothing to find, nothing to show: refused with the server's words.
    auto detail = MISNoticeDetailProtocol::create();
    // An id without a notice behind it: the reply comes with result 1 and the server's words, not
    // as an empty detail.
    detail->sendMessageID = 5;
    client->send(0x6111, detail.get());
    EXPECT_EQ(text(client->expect(0x6112, 1)), "消息不存在");

    // Without a session, refused like every account command.
    RawClient stranger(messages.port());
    stranger.send(0x6105, received.get());
    EXPECT_EQ(text(stranger.expect(0x6106, 1)), "请先登录");
}

TEST_F(DemoSchoolTest, ReceivedItemsAreTheSeedsOfTheirKindNewestFirst) {
    auto client = signedIn();
    // Asks for one page of received items. Mode 1 gives items newer than the boundary, or the
    // newest ones for a boundary of 0; mode 2 gives older ones. The kinds used here are 1 for
    // notices, 2 for homework and 4 for evaluations.
    auto ask = [&](int8_t mode, int64_t boundary, int8_t count, int32_t kind) {
        auto request = MISNoticeMessageListProtocol::create();
        request->zuqid = 900001;
        request->mode = mode;
        request->msgId = boundary;
        request->count = count;
        request->type = kind;
        client->send(0x6105, request.get());
        return decoded<MISNoticeMessageListProtocol>(client->expect(0x6106));
    };
    auto homeworks = ask(1, 0, 10, 2);
    ASSERT_EQ(homeworks->messages.size(), 2u);
    EXPECT_EQ(homeworks->messages[0]->content, "数学：完成练习册第12页。");
    EXPECT_EQ(homeworks->messages[0]->senderName, "李明");
    EXPECT_EQ(homeworks->messages[0]->type, 2);
    EXPECT_EQ(homeworks->messages[1]->content, "数学：预习第三单元。");
    // Ids grow with time, so the newer homework has the larger id. Paging depends on this, because
    // the boundary is an id and not a time.
    EXPECT_GT(homeworks->messages[0]->receiveMessageID, homeworks->messages[1]->receiveMessageID);
    // Dated by the school's clock, in local time: 300 and 1700 minutes back.
    const auto at = [](double minutes) {
        const std::time_t when = static_cast<std::time_t>(kNow - minutes * 60);
        std::tm local{};
        localtime_r(&when, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return std::string(text);
    };
    EXPECT_EQ(homeworks->messages[0]->createtime, at(300));
    EXPECT_EQ(homeworks->messages[1]->createtime, at(1700));
    EXPECT_EQ(homeworks->noReadNum, 2);
    EXPECT_EQ(homeworks->type, 2);

    // Older than the newest: the other one; newer than the newest: none; a count caps the page.
    auto older = ask(2, homeworks->messages[0]->receiveMessageID, 10, 2);
    ASSERT_EQ(older->messages.size(), 1u);
    EXPECT_EQ(older->messages[0]->receiveMessageID, homeworks->messages[1]->receiveMessageID);
    EXPECT_TRUE(ask(1, homeworks->messages[0]->receiveMessageID, 10, 2)->messages.empty());
    EXPECT_EQ(ask(1, 0, 1, 2)->messages.size(), 1u);

    auto notices = ask(1, 0, 10, 1);
    ASSERT_EQ(notices->messages.size(), 1u);
    EXPECT_EQ(notices->messages[0]->senderName, "教务处");
    EXPECT_EQ(notices->messages[0]->createtime, at(30));
    EXPECT_TRUE(logged("0x6105 10001: 1 received item(s) of kind 1"));

    // A homework carries its subject, a notice none, an evaluation no subject.
    EXPECT_EQ(homeworks->messages[0]->homeworkType, 2);
    EXPECT_EQ(notices->messages[0]->homeworkType, -1);
    auto evaluations = ask(1, 0, 10, 4);
    ASSERT_EQ(evaluations->messages.size(), 1u);
    EXPECT_EQ(evaluations->messages[0]->content, "王老师本学期教学认真，家长反馈很好，继续保持。");
    EXPECT_EQ(evaluations->messages[0]->homeworkType, 0);
    EXPECT_EQ(evaluations->messages[0]->createtime, at(20000));
}

TEST_F(DemoSchoolTest, ASentNoticeTakesANewIdAndItsPicturesAndVoiceAreServed) {
    auto client = signedIn();
    auto homework = MISSendNoticeMessageProtocol::create();
    homework->senderName = "实验小学";
    homework->messageType = 2;
    homework->homeworkType = 3;
    homework->contentType = 4;
    homework->receiverIDs = R"({"classIds":[3]})";
    homework->receiverName = "三年级二班";
    homework->memberType = 2;
    const std::string content = "背诵第三课";
    homework->content.assign(content.begin(), content.end());
    // Suffixes and pictures are two lists that belong together by position: the first suffix names
    // the type of the first picture.
    homework->imageSuffixs = {"webp", "webp"};
    // The two pictures differ only in their last byte, which is enough to notice if they were
    // served under each other's number. They are no real pictures: the school stores the bytes as
    // they come.
    homework->image = {{'R', 'I', 'F', 'F', 1}, {'R', 'I', 'F', 'F', 2}};
    homework->voiceSuffix = "amr";
    homework->voice = {'#', '!', 'A', 'M', 'R', '\n'};
    homework->voiceLength = 12;
    client->send(0x6103, homework.get());
    // Ids of sent notices start at 800001 in a new school and grow by one. The pictures are served
    // under that id with a number counted from 1, and the voice under the id alone.
    EXPECT_EQ(decoded<MISSendNoticeMessageProtocol>(client->expect(0x6104))->sendMsgId, 800001);
    EXPECT_TRUE(logged("0x6103 10001: notice 800001 of kind 2 to 三年级二班, 2 picture(s), voice at /notices/800001.amr"));

    httplib::Client web("127.0.0.1", http.port());
    const std::pair<const char*, std::string> served[] = {
        {"/notices/800001-1.webp", std::string("RIFF\x01", 5)},
        {"/notices/800001-2.webp", std::string("RIFF\x02", 5)},
        {"/notices/800001.amr", "#!AMR\n"},
    };
    for (const auto& [path, bytes] : served) {
        auto got = web.Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->status, 200) << path;
        EXPECT_EQ(got->body, bytes) << path;
    }

    // A forward carries no attachments and takes the next id.
    auto forward = MISSendNoticeMessageProtocol::create();
    forward->messageType = 2;
    // A forward sends the text again and names the original in oldSendMsgID. It is a notice of its
    // own with the next id, and the log says which one it forwards.
    forward->content = homework->content;
    forward->receiverName = "教师组";
    forward->oldSendMsgID = 800001;
    client->send(0x6103, forward.get());
    EXPECT_EQ(decoded<MISSendNoticeMessageProtocol>(client->expect(0x6104))->sendMsgId, 800002);
    EXPECT_TRUE(logged("notice 800002 of kind 2 to 教师组, 0 picture(s), forwarding 800001"));

    // Cut short: refused.
    client->send(0x6103);
    EXPECT_EQ(text(client->expect(0x6104, 1)), "请求不完整");
}

TEST_F(DemoSchoolTest, ProfileEditsChangeTheAccountAndAnAvatarIsServed) {
    auto client = signedIn();
    // Creates an update, lets the caller fill in one field with its type, and returns the reply,
    // still undecoded. It checks for a result of 0 only; the refused updates further down send
    // their own requests.
    auto update = [&](auto fill) {
        auto body = MISUserInfoUpdateNewProtocol::create();
        fill(*body);
        client->send(0x1261, body.get());
        return client->expect(0x1262);
    };
    using Update = MISUserInfoUpdateNewProtocol;
    const auto name = decoded<Update>(update([](Update& b) { b.type = Update::Name; b.userName = "王芳芳"; }));
    EXPECT_EQ(name->type, Update::Name);
    update([](Update& b) { b.type = Update::Signature; b.signature = "每天进步一点点"; });
    update([](Update& b) { b.type = Update::Birthday; b.birthday = "1987-05-13"; });
    update([](Update& b) { b.type = Update::Sex; b.sex = 1; });
    const std::string png = testsupport::redPNG(4, 4);
    // The address of the avatar is made of the user id, a counter and the extension of the file
    // name sent: 10001, the first upload and "me.png" give 10001-1.png. A new upload therefore
    // gets a new address, and a picture cached under the old one is not shown by mistake.
    const auto avatar = decoded<Update>(update([&](Update& b) {
        b.type = Update::Avatar;
        b.filename = "me.png";
        b.content.assign(png.begin(), png.end());
    }));
    EXPECT_EQ(avatar->type, Update::Avatar);
    EXPECT_EQ(avatar->avatarURL, http.baseURL() + "/avatars/10001-1.png");

    // What the account is now, as the profile question and a new activation tell it.
    UserIdBody me(kTeacher);
    client->send(0x1237, &me);
    auto profile = decoded<MISUserInfoGetProtocol>(client->expect(0x1238));
    EXPECT_EQ(profile->user->userName, "王芳芳");
    EXPECT_EQ(profile->user->avatarURL, avatar->avatarURL);
    // An activation on a second connection reads the account afresh, which shows that the changes
    // belong to the account and not to the session that made them.
    RawClient other(messages.port());
    auto account = activate(other, "13800000001", "123456");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->signature, "每天进步一点点");
    EXPECT_EQ(account->birthday, "1987-05-13");
    EXPECT_EQ(account->sex, 1);
    httplib::Client web("127.0.0.1", http.port());
    auto served = web.Get("/avatars/10001-1.png");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, png);
    EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");
    // The app names a WebP avatar by its kind alone.
    const auto webp = decoded<Update>(update([&](Update& b) {
        b.type = Update::Avatar;
        // A name with no dot is taken as the extension itself. The counter goes on, so this upload
        // ends as 10001-2.webp, and the type in the answer's header follows from that ending.
        b.filename = "webp";
        b.content = {'R', 'I', 'F', 'F'};
    }));
    EXPECT_EQ(webp->avatarURL, http.baseURL() + "/avatars/10001-2.webp");
    auto servedWebp = web.Get("/avatars/10001-2.webp");
    ASSERT_TRUE(servedWebp);
    EXPECT_EQ(servedWebp->get_header_value("Content-Type"), "image/webp");

    // What no server keeps: an empty name, a third sex, an avatar without a picture.
    const std::pair<const char*, std::function<void(Update&)>> refused[] = {
        {"名字不能为空", [](Update& b) { b.type = Update::Name; }},
        {"性别不正确", [](Update& b) { b.type = Update::Sex; b.sex = 3; }},
        {"头像图片为空", [](Update& b) { b.type = Update::Avatar; b.filename = "me.jpg"; }},
    };
    // Each refused update is sent on the same session as the good ones. The profile read
    // afterwards still has the last good name, so a refusal changes nothing.
    for (const auto& [why, fill] : refused) {
        auto body = MISUserInfoUpdateNewProtocol::create();
        fill(*body);
        client->send(0x1261, body.get());
        EXPECT_EQ(text(client->expect(0x1262, 1)), why);
    }
    client->send(0x1237, &me);
    EXPECT_EQ(decoded<MISUserInfoGetProtocol>(client->expect(0x1238))->user->userName, "王芳芳");
}

TEST_F(DemoSchoolTest, TheRemindingWindowAndSmartSilenceAreKept) {
    auto client = signedIn();
    auto window = MISSetMessageNoticeTimeProtocol::create();
    window->startHour = 8;
    window->startMinute = 30;
    window->endHour = 21;
    window->endMinute = 0;
    // No answer comes, so the test reads the window back instead. Both requests go over one
    // connection, and the second finds the window already set.
    client->send(0x2120, window.get()); // no reply
    client->send(0x211D);
    auto kept = decoded<MISGetMessageNoticeTimeProtocol>(client->expect(0x211E));
    EXPECT_EQ((std::vector<int8_t>{kept->startHour, kept->startMinute, kept->endHour, kept->endMinute}),
              (std::vector<int8_t>{8, 30, 21, 0}));
    auto silence = MISSetMessageSmartSilentProtocol::create();
    silence->isSilent = 1;
    // Like 0x2122, this command is answered under its own code; the new value has to be asked for
    // separately.
    client->send(0x2124, silence.get());
    client->expect(0x2124);
    client->send(0x2122);
    EXPECT_EQ(client->expect(0x2122)->readByte(), 1);
}

// The privacy switches are each account's own, kept as they came: its profile answers
// them on any connection, after a sign-out too, to the account and to whoever asks about
// it, and a number search finds whether adding it needs a greeting. A request short of a
// switch is refused and changes nothing.
TEST_F(DemoSchoolTest, EachAccountsPrivacySwitchesAreKeptAndAnsweredInItsProfile) {
    using Switches = std::vector<int>;
    // Gives the three switches in the order they are sent: friend check, found by number, number
    // shown to parents. The profile may be anyone's, so the session that asks and the user asked
    // about are passed separately.
    auto switchesOf = [](RawClient& client, int64_t userId) {
        UserIdBody who(userId);
        client.send(0x1237, &who);
        auto profile = decoded<MISUserInfoGetProtocol>(client.expect(0x1238));
        return Switches{profile->bAddFriendCheck, profile->bSearchPhoneCheck, profile->bTeacherPhoneShow};
    };
    // Sends all three switches each time, because the command has no way to change one alone; a
    // caller must repeat the values that are to stay.
    auto setSwitches = [](RawClient& client, Switches to) {
        auto body = MISUserPrivacyProtocol::create();
        body->bAddFriendCheck = static_cast<int8_t>(to[0]);
        body->bSearchPhoneCheck = static_cast<int8_t>(to[1]);
        body->bTeacherPhoneShow = static_cast<int8_t>(to[2]);
        client.send(0x1235, body.get());
        client.expect(0x1236);
    };
    // Reads the friend check in another way, from the result of a number search, so the test can
    // compare what a stranger would see with what the profile says.
    auto addingNeedsGreeting = [](RawClient& client, const std::string& number) {
        auto body = MISContactSearchProtocol::create();
        body->search = number;
        client.send(0x1207, body.get());
        return decoded<MISContactSearchProtocol>(client.expect(0x1208))->bAddFriendCheck;
    };

    auto teacher = signedIn();
    EXPECT_EQ(switchesOf(*teacher, kTeacher), (Switches{0, 0, 0}));
    setSwitches(*teacher, {1, 1, 0});
    EXPECT_TRUE(logged("0x1235 10001: privacy switches kept: friend check 1, found by number 1, number shown to "
                       "parents 0"));
    // Signs out and closes the connection before signing in again, so the values read next cannot
    // come from the old session.
    teacher->send(0x1103);
    teacher->expect(0x1104);
    teacher.reset();

    auto again = signedIn();
    EXPECT_EQ(switchesOf(*again, kTeacher), (Switches{1, 1, 0}));
    auto colleague = signedIn(kColleague);
    EXPECT_EQ(switchesOf(*colleague, kColleague), (Switches{0, 0, 0}));
    EXPECT_EQ(switchesOf(*colleague, kTeacher), (Switches{1, 1, 0}));
    EXPECT_TRUE(addingNeedsGreeting(*colleague, "13800000001"));
    // The colleague has not changed any switch yet, so adding that account needs no greeting. This
    // line must stay above the colleague's own change to mean anything.
    EXPECT_FALSE(addingNeedsGreeting(*again, "13800000002"));

    // The colleague's change is hers alone.
    setSwitches(*colleague, {0, 0, 1});
    EXPECT_EQ(switchesOf(*colleague, kColleague), (Switches{0, 0, 1}));
    EXPECT_EQ(switchesOf(*again, kTeacher), (Switches{1, 1, 0}));

    // Two of the three switches: refused with the server's words, nothing kept.
    struct TwoSwitches : MISProtocol {
        // Packs two bytes where the command needs three. The school must notice that the request
        // ends too early before it stores the first two.
        void clientPackImpl(MISMessagePacket& p) override {
            p.appendByte(0);
            p.appendByte(0);
        }
    } cut;
    again->send(0x1235, &cut);
    EXPECT_EQ(text(again->expect(0x1236, 1)), "请求不完整");
    EXPECT_TRUE(logged("0x1235 10001: cut short, refused"));
    EXPECT_EQ(switchesOf(*again, kTeacher), (Switches{1, 1, 0}));

    // Without a session, refused like every account command.
    RawClient stranger(messages.port());
    auto body = MISUserPrivacyProtocol::create();
    // A complete request from a connection that is not signed in: it is refused for want of a
    // session and not for its shape, and the teacher's switches stay as they were.
    stranger.send(0x1235, body.get());
    EXPECT_EQ(text(stranger.expect(0x1236, 1)), "请先登录");
    EXPECT_EQ(switchesOf(*again, kTeacher), (Switches{1, 1, 0}));
}

// A school started ten minutes after local midnight: the texts that came in 45 and 20
// minutes ago stay on today's date, in their order; the news items, days old, keep theirs.
class DemoSchoolAfterMidnightTest : public DemoSchoolTest {
protected:
    // Finds the local midnight that begins the day of kNow. The result depends on the machine's
    // time zone, so the tests compare with this value and not with a fixed number.
    static double midnightOfNow() {
        const auto when = static_cast<std::time_t>(kNow);
        std::tm local{};
        localtime_r(&when, &local);
        local.tm_hour = 0;
        local.tm_min = 0;
        local.tm_sec = 0;
        // Lets mktime work out whether summer time holds at midnight. The value taken over from
        // kNow could be wrong on a day when the clocks change, and midnight would then be an hour
        // off.
        local.tm_isdst = -1;
        return static_cast<double>(std::mktime(&local));
    }
    // Ten minutes past midnight. Texts of 45 and 20 minutes ago would then fall at 23:25 and 23:50
    // of the day before, which is exactly the case this fixture is for.
    double clockNow() const override { return midnightOfNow() + 10 * 60; }
};

TEST_F(DemoSchoolAfterMidnightTest, TheWaitingTextsOfTheLastDayStayOnTodaysDate) {
    auto client = signedIn();
    // Takes the six news items first, as they are older than the texts; the id of the sixth is
    // where the pull for the texts goes on.
    const auto news = pull(*client, 0, 6);
    ASSERT_EQ(news->messages.size(), 6u);
    EXPECT_EQ(news->messages[0]->mRecvTime, platform::Date{clockNow() - 6400 * 60}) << "days old: unchanged";
    auto texts = pull(*client, news->messages[5]->mOriginateMessageID());
    ASSERT_EQ(texts->messages.size(), 2u);
    ASSERT_TRUE(texts->messages[0]->mRecvTime && texts->messages[1]->mRecvTime);
    const double first = texts->messages[0]->mRecvTime->seconds, second = texts->messages[1]->mRecvTime->seconds;
    // Both texts have to lie between midnight and the school's present, a span of ten minutes, and
    // the earlier one must still come first. Their exact times are left open.
    EXPECT_GE(first, midnightOfNow());
    EXPECT_LT(first, second) << "the order is kept";
    EXPECT_LE(second, clockNow());
}

TEST_F(DemoSchoolTest, PullsGiveTheWaitingMessagesFromTheCursorOn) {
    auto client = signedIn();
    // The news account's six items are older than the texts: the texts come after them.
    const auto news = pull(*client, 0, 6);
    ASSERT_EQ(news->messages.size(), 6u);
    // Eight messages wait in all: six news items in this page and two texts behind it.
    EXPECT_EQ(news->remain, 2);
    // The id of the last message received is the point to go on from. That message is not sent
    // again, so no item comes twice or is left out.
    auto all = pull(*client, news->messages[5]->mOriginateMessageID());
    EXPECT_EQ(all->remain, 0);
    ASSERT_EQ(all->messages.size(), 2u);
    const auto& first = *all->messages[0];
    EXPECT_EQ(first.mSenderId, 20003);
    EXPECT_EQ(first.mType, MISMessageContentType::Text);
    EXPECT_EQ(first.mContent, "王老师，一鸣今天有点发烧，想请假一天。");
    EXPECT_EQ(first.mRecvTime, platform::Date{kNow - 45 * 60});
    EXPECT_EQ(all->messages[1]->mSenderId, kColleague);
    EXPECT_GT(all->messages[1]->mOriginateMessageID(), first.mOriginateMessageID());

    // Starts from the same point as the pull before it and gets the first text again: pulling does
    // not remove messages, and only the id in the request decides what comes.
    auto one = pull(*client, news->messages[5]->mOriginateMessageID(), 1);
    EXPECT_EQ(one->remain, 1);
    ASSERT_EQ(one->messages.size(), 1u);
    auto rest = pull(*client, one->messages[0]->mOriginateMessageID());
    EXPECT_EQ(rest->remain, 0);
    EXPECT_EQ(contentsOf(rest->messages), (std::vector<std::string>{"王老师，下午三点教研组开会，别忘了。"}));
    // Pulling from the very last id gives an empty page with a result of 0, not a refusal.
    EXPECT_TRUE(pull(*client, all->messages[1]->mOriginateMessageID())->messages.empty());
}

TEST_F(DemoSchoolTest, TheNewsAccountsItemsWaitWithPicturesAndPagesTheServerServes) {
    auto client = signedIn();
    const auto pulled = pull(*client, 0, 6);
    ASSERT_EQ(pulled->messages.size(), 6u);
    std::vector<int> templates;
    for (const auto& m : pulled->messages) {
        EXPECT_EQ(m->mSenderId, kNewsAccount);
        EXPECT_EQ(m->mType, MISMessageContentType::News);
        // The content of a news message is JSON text inside the message. parse() throws if it is
        // not valid, which ends the test with the reason.
        const json content = json::parse(m->mContent);
        templates.push_back(content.at("template").get<int>());
        // The article count is stored beside the list it counts, so the two have to be kept in
        // step when the seed or its packing changes.
        EXPECT_EQ(content.at("articleCount").get<size_t>(), content.at("articles").size());
    }
    // Oldest first, one of each template: the headline with its date, the picture alone,
    // the titles beside their pictures, the big picture, the list of three, the headline
    // with two more.
    EXPECT_EQ(templates, (std::vector<int>{2, 3, 5, 1, 4, 6}));
    // The times follow from the ages in the seed: 6400 minutes before the school's clock for the
    // first item and 5200 for the fourth.
    EXPECT_EQ(pulled->messages[0]->mRecvTime, platform::Date{kNow - 6400 * 60});
    EXPECT_EQ(pulled->messages[3]->mRecvTime, platform::Date{kNow - 5200 * 60});
    const json list = json::parse(pulled->messages[4]->mContent).at("articles");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].at("title"), "读书月：每天阅读半小时");
    // Addresses in the content are written with the base of the running server, whose port is
    // known only at run time; the seed can hold no more than the name.
    EXPECT_EQ(list[0].at("picUrl"), http.baseURL() + "/media/news-reading-month.jpg");
    EXPECT_EQ(list[0].at("url"), http.baseURL() + "/demo/news/reading-month.html");
    EXPECT_EQ(list[0].at("description"), "图书角新添两百本图书，欢迎同学们借阅。");

    auto picture = pictureAt(list[0].at("picUrl").get<std::string>(), http.baseURL());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 540);
    httplib::Client web("127.0.0.1", http.port());
    auto page = web.Get("/demo/news/reading-month.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>读书月：每天阅读半小时</title>"), std::string::npos) << page->body;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(DemoSchoolTest, TheCloudHistoryListsTheSeededSessionsAndPagesBackInTime) {
    auto client = signedIn();
    client->send(0x2110);
    auto lists = sessionListsOf(client->expect(0x2111));
    EXPECT_EQ(lists.person, (std::vector<std::vector<int64_t>>{{20001}}));
    EXPECT_EQ(lists.classes, (std::vector<std::vector<int64_t>>{{3001}}));
    EXPECT_EQ(lists.groups, (std::vector<std::vector<int64_t>>{{5001}, {5003}}));

    auto newest = history(*client, 0, 0);
    EXPECT_EQ(newest.type, 0);
    EXPECT_EQ(newest.index, 0);
    // The teacher's flower, the parent's voice (served under "/media/"), her picture (its
    // two sizes served there too), then the texts.
    const std::string media = http.baseURL() + "/media/xiaoyu-homework";
    const std::string voice = http.baseURL() + "/media/xiaoyu-voice.amr";
    // A picture's content is two addresses joined by "#": the small one for the list and then the
    // full one. A voice has a single address, and a flower has a text.
    EXPECT_EQ(contentsOf(newest.messages),
              (std::vector<std::string>{"发小红花", voice, media + "-thumb.jpg#" + media + ".jpg",
                                        "谢谢王老师，我们会继续督促她。", "张小雨妈妈您好，小雨这周的作业完成得很好。"}));
    ASSERT_EQ(newest.messages.size(), 5u);
    EXPECT_EQ(newest.messages[0]->mType, MISMessageContentType::Flower);
    EXPECT_EQ(newest.messages[0]->mSenderId, kTeacher);
    EXPECT_EQ(newest.messages[1]->mType, MISMessageContentType::Voice);
    EXPECT_EQ(newest.messages[1]->mSenderId, 20001);
    EXPECT_EQ(newest.messages[1]->length, 3);
    EXPECT_EQ(newest.messages[2]->mType, MISMessageContentType::Picture);
    EXPECT_EQ(newest.messages[2]->mSenderId, 20001);
    EXPECT_EQ(newest.messages[3]->mSenderId, 20001);
    EXPECT_EQ(newest.messages[4]->mSenderId, kTeacher);
    EXPECT_EQ(newest.messages[4]->sessionID, 20001);
    httplib::Client web("127.0.0.1", http.port());
    for (auto [path, width] : {std::pair<const char*, double>{"/media/xiaoyu-homework-thumb.jpg", 160},
                               {"/media/xiaoyu-homework.jpg", 1600}}) {
        auto got = web.Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->get_header_value("Content-Type"), "image/jpeg");
        auto picture = platform::ui::UIImage::imageWithData(got->body);
        ASSERT_TRUE(picture) << path;
        EXPECT_EQ(picture->size().width, width);
    }

    // Three seconds of AMR: its header and 150 frames of 32 bytes.
    auto amr = web.Get("/media/xiaoyu-voice.amr");
    ASSERT_TRUE(amr);
    EXPECT_EQ(amr->get_header_value("Content-Type"), "audio/amr");
    EXPECT_EQ(amr->body.rfind("#!AMR\n", 0), 0u);
    // Six bytes of header and 150 frames of 32 bytes make 4806 bytes. At 20 milliseconds a frame,
    // 150 frames are the three seconds that the message gives as its length.
    EXPECT_EQ(amr->body.size(), 6u + 150 * 32);

    // The time of the fourth message, the parent's text, in milliseconds as the request wants it.
    // Only messages before it are given, so what remains is the oldest text alone and not the
    // parent's text again.
    const int64_t newestMs = static_cast<int64_t>(newest.messages[3]->mRecvTime->seconds * 1000);
    EXPECT_EQ(contentsOf(history(*client, 0, 0, newestMs).messages),
              (std::vector<std::string>{"张小雨妈妈您好，小雨这周的作业完成得很好。"}));
    EXPECT_EQ(contentsOf(history(*client, 1, 0, 0, 1).messages),
              (std::vector<std::string>{"明天春游，请给孩子准备好午餐和水。"}));
    // Fifteen class messages: older history pages in.
    auto classPage = history(*client, 1, 0);
    EXPECT_EQ(classPage.messages.size(), 10u);
    EXPECT_EQ(classPage.messages[0]->sessionType, 1);
    EXPECT_EQ(classPage.messages[0]->sessionID, 3001);
    // An index beyond the list gives an empty page with a result of 0. The app may ask for a
    // session that is not there and need not treat that as an error.
    EXPECT_TRUE(history(*client, 0, 7).messages.empty());

    // The colleague has no history.
    auto colleague = signedIn(kColleague);
    colleague->send(0x2110);
    auto none = sessionListsOf(colleague->expect(0x2111));
    EXPECT_TRUE(none.person.empty() && none.classes.empty() && none.groups.empty());
}

TEST_F(DemoSchoolTest, ATextToAParentIsAcknowledgedDeliveredAndAnsweredAndJoinsTheHistory) {
    auto client = signedIn();
    // Three packets follow one text to a parent, and their order is fixed: the acknowledgement,
    // the delivery notice and then the parent's answer. expect() fails if one of them overtakes
    // another.
    sendText(*client, 77, 0, {20002}, "刘子涵爸爸您好，子涵今天表现很好。");

    auto ack = decoded<MISSendMessageProtocol>(client->expect(0x2102));
    EXPECT_EQ(ack->clientMessageID, 77);
    EXPECT_GT(ack->originateMessageID, 0);
    ASSERT_EQ(ack->terminateMessageIDs.size(), 1u);
    // Each receiver has a copy with an id of its own, found in the acknowledgement by user id. The
    // delivery notice names this copy and not the message, so the app must keep the connection
    // between the two.
    const int64_t copy = ack->terminateMessageIDs.at(20002);
    EXPECT_EQ(ack->recvTime, platform::Date{kNow});

    auto delivered = decoded<MISNoticeMessageSentProtocol>(client->expect(0x2105));
    EXPECT_EQ(delivered->terminateID, copy);

    auto answer = decoded<MISPushMessageProtocol>(client->expect(0x2103));
    EXPECT_EQ(answer->receiver, kTeacher);
    ASSERT_EQ(answer->messages.size(), 1u);
    EXPECT_EQ(answer->messages[0]->mSenderId, 20002);
    EXPECT_EQ(answer->messages[0]->mContent, "好的，谢谢老师，我们在家会注意的。");
    EXPECT_GT(answer->messages[0]->mOriginateMessageID(), ack->originateMessageID);

    // A new device finds the conversation in the cloud, and a pull from before the
    // answer brings it.
    client->send(0x2110);
    auto lists = sessionListsOf(client->expect(0x2111));
    EXPECT_EQ(lists.person, (std::vector<std::vector<int64_t>>{{20001}, {20002}}));
    // The new conversation is second in the list of persons, hence index 1. Both the text and the
    // answer have joined its history.
    EXPECT_EQ(contentsOf(history(*client, 0, 1).messages),
              (std::vector<std::string>{"好的，谢谢老师，我们在家会注意的。", "刘子涵爸爸您好，子涵今天表现很好。"}));
    // The answer was pushed already and still comes with a pull from the id of the teacher's own
    // text: a push does not count as received, and the app has to recognise a message it has by
    // its id.
    auto pulled = pull(*client, ack->originateMessageID);
    EXPECT_EQ(contentsOf(pulled->messages), (std::vector<std::string>{"好的，谢谢老师，我们在家会注意的。"}));
}

TEST_F(DemoSchoolTest, ASentVoiceIsServedAndKeptInTheHistoryByItsAddress) {
    auto client = signedIn();
    // The AMR header followed by 64 equal bytes. The length of 2 seconds below is simply what the
    // sender says; the test asks only that the same bytes and the same length come back.
    const std::string amr = "#!AMR\n" + std::string(64, '\x3c');
    auto body = MISSendMessageProtocol::create();
    body->clientMessageID = 9;
    body->receiverType = 0;
    body->receiverIDs = {20001};
    body->contentType = 4;
    body->suffix = "amr";
    body->length = 2;
    body->content.assign(amr.begin(), amr.end());
    client->send(0x2101, body.get());
    auto ack = decoded<MISSendMessageProtocol>(client->expect(0x2102));
    EXPECT_EQ(ack->clientMessageID, 9);
    client->expect(0x2105);
    // Reads on until nothing comes for 0.3 seconds, so an answer of the parent cannot be taken for
    // the reply to the history request that follows.
    while (client->next(0.3)) {
    } // the parent's answer, if she gives one

    // The newest own voice of the conversation (the parent may answer after it).
    auto newest = history(*client, 0, 0);
    std::shared_ptr<MISMessage> kept;
    // The page is newest first and the first match is kept, so this finds the teacher's latest
    // voice even if the parent's answer stands above it.
    for (const auto& m : newest.messages)
        if (!kept && m->mSenderId == kTeacher && m->mType == MISMessageContentType::Voice) kept = m;
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->mSenderId, kTeacher);
    EXPECT_EQ(kept->length, 2);
    const std::string prefix = http.baseURL() + "/media/";
    ASSERT_EQ(kept->mContent.rfind(prefix, 0), 0u);
    httplib::Client web("127.0.0.1", http.port());
    // The content is a full address. Cutting off the base leaves the path, and the served bytes
    // have to equal the ones sent.
    auto got = web.Get(kept->mContent.substr(http.baseURL().size()));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, amr);
}

TEST_F(DemoSchoolTest, AClassTextReachesEveryMemberAndJoinsTheClassHistory) {
    auto client = signedIn();
    sendText(*client, 5, 1, {3001}, "明天下午提前放学。");
    auto ack = decoded<MISSendMessageProtocol>(client->expect(0x2102));
    EXPECT_EQ(ack->sessionType, 1);
    // The acknowledgement names every member with a copy, sorted by user id, so parents and
    // children appear together and the teacher who sent the text does not.
    std::vector<int64_t> reached;
    for (const auto& [member, copy] : ack->terminateMessageIDs) reached.push_back(member);
    EXPECT_EQ(reached, (std::vector<int64_t>{20001, 20002, 20003, 30001, 30002, 30003}));
    // One delivery notice comes for each member. They all have to be read before the silence below
    // can show that there is no answer.
    for (size_t i = 0; i < reached.size(); ++i) client->expect(0x2105);
    EXPECT_EQ(client->next(0.3), nullptr); // nobody answers a class text
    EXPECT_EQ(contentsOf(history(*client, 1, 0, 0, 1).messages), (std::vector<std::string>{"明天下午提前放学。"}));
}

TEST_F(DemoSchoolTest, ATextToAColleagueReachesTheOtherAccount) {
    auto teacher = signedIn();
    // Both accounts must be signed in before the text is sent, because the push goes to the
    // connection the colleague has at that moment.
    auto colleague = signedIn(kColleague);
    sendText(*teacher, 9, 0, {kColleague}, "李老师，明天的公开课我来听。");
    auto ack = decoded<MISSendMessageProtocol>(teacher->expect(0x2102));
    EXPECT_EQ(ack->terminateMessageIDs.size(), 1u);
    teacher->expect(0x2105);
    // The colleague is an account of its own with a person behind it, so the school gives no ready
    // answer in its name, as it does for a parent.
    EXPECT_EQ(teacher->next(0.3), nullptr);

    auto pushed = decoded<MISPushMessageProtocol>(colleague->expect(0x2103));
    EXPECT_EQ(pushed->receiver, kColleague);
    ASSERT_EQ(pushed->messages.size(), 1u);
    EXPECT_EQ(pushed->messages[0]->mSenderId, kTeacher);
    // Sender and receiver know the message by the same originate id, so a later question about it
    // means the same message on both sides.
    EXPECT_EQ(pushed->messages[0]->mOriginateMessageID(), ack->originateMessageID);
    colleague->send(0x2110);
    // A conversation is listed under the other person: the teacher's id stands in the colleague's
    // list, while the teacher finds the colleague's id in the own one.
    EXPECT_EQ(sessionListsOf(colleague->expect(0x2111)).person, (std::vector<std::vector<int64_t>>{{kTeacher}}));
}

TEST_F(DemoSchoolTest, TextsAndTheSignInElsewhereNoticeArePushedToTheSignedInAccount) {
    // Returns false when the account has no session to tell, as here before the sign-in and at the
    // end after the sign-out.
    EXPECT_FALSE(school.signInElsewhere(kTeacher));
    auto client = signedIn();
    const int64_t id = school.sendText(20001, kTeacher, "王老师，小雨的作业本落在学校了。");
    EXPECT_GT(id, 0);
    auto pushed = decoded<MISPushMessageProtocol>(client->expect(0x2103));
    ASSERT_EQ(pushed->messages.size(), 1u);
    EXPECT_EQ(pushed->messages[0]->mOriginateMessageID(), id);
    EXPECT_EQ(pushed->messages[0]->mSenderId, 20001);
    // Sender and receiver must both be known to the school. Otherwise nothing is sent and the id
    // is 0, which no real message has.
    EXPECT_EQ(school.sendText(99999, kTeacher, "?"), 0);
    EXPECT_EQ(school.sendText(20001, 99999, "?"), 0);

    EXPECT_TRUE(school.signInElsewhere(kTeacher));
    // The notice only tells the client. The session goes on until the client signs out itself, and
    // that is still answered on the next line.
    client->expect(0x0107);
    client->send(0x1103);
    client->expect(0x1104);
    EXPECT_FALSE(school.signInElsewhere(kTeacher));
}

TEST_F(DemoSchoolTest, ExtraParentsOfLongNamesJoinEveryListAndTheAccountIsToldItsListChanged) {
    EXPECT_FALSE(school.updateContacts(kTeacher)) << "not signed in";
    auto client = signedIn();
    // Adds three parents whose names are filled up to at most 65535 bytes, which makes a contact
    // list far larger than a single read of 4096 bytes. The change holds for every list asked for
    // later, until it is set back.
    school.setExtraParents(3, 65535);
    EXPECT_TRUE(school.updateContacts(kTeacher));
    client->expect(0x1266);
    EXPECT_TRUE(logged("0x1266 to 10001: the contact list changed"));
    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    ASSERT_EQ(list->parents.size(), 8u);
    for (int i = 0; i < 3; ++i) {
        // The extra parents stand after the five of the seed, at the places 5 to 7, with user ids
        // counted up from 9000001.
        const auto& extra = *list->parents[static_cast<size_t>(5 + i)];
        EXPECT_EQ(extra.parentID, 9000001 + i);
        EXPECT_EQ(extra.parentName.rfind("家长" + std::to_string(i + 1) + "张", 0), 0u);
        EXPECT_LE(extra.parentName.size(), 65535u);
        // The names are filled with characters of three bytes, so up to two bytes may be left
        // over. A name cut inside a character would be exactly 65535 bytes long and no valid
        // UTF-8.
        EXPECT_GT(extra.parentName.size(), 65535u - 3) << "whole characters up to the bytes asked for";
        EXPECT_NE(extra.parentPreset, 0);
    }
    ASSERT_EQ(list->classes.size(), 1u);
    // The member list may be absent, and an empty list then takes its place, so the size check
    // fails cleanly.
    const auto members = list->classes[0]->classUserIDs.value_or(std::vector<int64_t>{});
    ASSERT_EQ(members.size(), 9u);
    // The extra parents are also members of the class, after its six own. A list that had them
    // only among the parents would leave the class without them.
    EXPECT_EQ(std::vector<int64_t>(members.begin() + 6, members.end()),
              (std::vector<int64_t>{9000001, 9000002, 9000003}));
    client->send(0x1211);
    EXPECT_EQ(decoded<MISContactParentProtocol>(client->expect(0x1212))->parents.size(), 8u);
    // Zero parents brings the lists back to the seed's, without a new school.
    school.setExtraParents(0, 0);
    client->send(0x1203);
    EXPECT_EQ(decoded<MISContactTeacherProtocol>(client->expect(0x1204))->parents.size(), 5u);
}

TEST_F(DemoSchoolTest, AnswersHeldBackWaitForTheirRelease) {
    auto client = signedIn();
    // Answers are held back by the code of the request, not of the reply. Other commands on the
    // same connection are answered meanwhile, so the replies then come in another order than the
    // requests.
    school.holdBack(0x2112);
    HistoryRequest first(0, 0);
    client->send(0x2112, &first);
    EXPECT_EQ(client->next(0.3), nullptr);
    client->send(0x1249);
    client->expect(0x1250); // other codes go on
    // Sends the answer that was kept and ends the holding: the same request right after it is
    // answered at once.
    school.release(0x2112);
    EXPECT_EQ(historyPageOf(client->expect(0x2113)).messages.size(), 5u);
    client->send(0x2112, &first);
    client->expect(0x2113);
}

// ---- Favourites and group-send states --------------------------------------------------------------

std::shared_ptr<MISUserFavoriteProtocol> favoritesRequest(int8_t type) {
    // The operation type decides which fields the command packs. As the tests below use it: 1 asks
    // for the ids of the folders and their messages, 2 fetches folders whole, 3 adds a folder, 4
    // renames one, 5 deletes one, 6 keeps a message in a folder and 7 takes messages out.
    auto body = MISUserFavoriteProtocol::create();
    body->operaType = type;
    return body;
}

TEST_F(DemoSchoolTest, ThePresetFolderComesWithTheActivationAndTheOthersFromTheServer) {
    RawClient client(messages.port());
    auto account = activate(client, "13800000001", "123456");
    EXPECT_EQ(account->favoriteIDs, (std::vector<int64_t>{7001}));
    EXPECT_EQ(account->favoriteNames, (std::vector<std::string>{"默认分类"}));
    login(client, kTeacher, "123456");

    client.send(0x1227, favoritesRequest(1).get());
    auto checked = decoded<MISUserFavoriteProtocol>(client.expect(0x1228));
    EXPECT_EQ(checked->operaType, 1);
    EXPECT_EQ(checked->favoriteIDs, (std::vector<int64_t>{7001, 7002}));
    // The lists belong together by position: the first folder, 7001, is empty and the second,
    // 7002, holds three messages. An empty folder keeps its empty list, since without it the
    // messages would move to the wrong folder.
    EXPECT_EQ(checked->messageIDs, (std::vector<std::vector<int64_t>>{{}, {90001, 90002, 90003}}));

    auto fetch = favoritesRequest(2);
    fetch->favoriteIDs = {7002, 7999};
    client.send(0x1227, fetch.get());
    auto fetched = decoded<MISUserFavoriteProtocol>(client.expect(0x1228));
    EXPECT_EQ(fetched->favoriteIDs, (std::vector<int64_t>{7002})); // an unknown folder is left out
    EXPECT_EQ(fetched->favoriteNames, (std::vector<std::string>{"家长沟通"}));
    EXPECT_EQ(fetched->favoritePreset, (std::vector<int8_t>{0}));
    ASSERT_EQ(fetched->messageIDs, (std::vector<std::vector<int64_t>>{{90001, 90002, 90003}}));
    // Every property of the messages is a list of its own inside the folder's entry, so the same
    // position in each of them describes one message: the second is a picture (2) between two
    // texts (1).
    EXPECT_EQ(fetched->types[0], (std::vector<int8_t>{1, 2, 1}));
    EXPECT_EQ(fetched->messageUserIdentitys[0], (std::vector<int8_t>{1, 1, 1}));
    EXPECT_EQ(fetched->contactUserIDs[0], (std::vector<int64_t>{20001, 20001, 20001}));
    EXPECT_EQ(fetched->contactUserAlias[0], (std::vector<std::string>{"张小雨妈妈", "张小雨妈妈", "张小雨妈妈"}));
    EXPECT_EQ(fetched->dateTimes[0][0].timeIntervalSince1970(), kNow - 4310 * 60);
    const auto& contents = fetched->contents[0];
    EXPECT_EQ(std::string(contents[0].begin(), contents[0].end()), "谢谢王老师，我们会继续督促她。");
    const std::string picture(contents[1].begin(), contents[1].end());
    // The favourite keeps the picture as its two addresses joined by "#", just as the chat history
    // does.
    EXPECT_EQ(picture, http.baseURL() + "/media/xiaoyu-homework-thumb.jpg#" + http.baseURL() +
                           "/media/xiaoyu-homework.jpg");
    // The third keeps a mobile number and a web address, both links on its page.
    EXPECT_EQ(std::string(contents[2].begin(), contents[2].end()),
              "13900000001 是我的手机号，作业要求见 http://example.com/hw");
}

TEST_F(DemoSchoolTest, FolderChangesAreAcknowledgedAndKeptForTheRun) {
    auto client = signedIn();
    auto add = favoritesRequest(3);
    add->favoriteName = "班务";
    client->send(0x1227, add.get());
    auto made = decoded<MISUserFavoriteProtocol>(client->expect(0x1228));
    EXPECT_EQ(made->operaType, 3);
    ASSERT_GT(made->favoriteID, 0);

    auto keep = favoritesRequest(6);
    keep->favoriteID = made->favoriteID;
    // The message is already in folder 7002. Keeping it in the new one as well leaves both
    // entries, as the list at the end shows.
    keep->messageID = 90001;
    client->send(0x1227, keep.get());
    auto kept = decoded<MISUserFavoriteProtocol>(client->expect(0x1228));
    EXPECT_EQ(kept->favoriteID, made->favoriteID);
    EXPECT_EQ(kept->messageID, 90001);

    auto rename = favoritesRequest(4);
    rename->favoriteID = 7002;
    rename->favoriteName = "家校沟通";
    client->send(0x1227, rename.get());
    EXPECT_EQ(decoded<MISUserFavoriteProtocol>(client->expect(0x1228))->favoriteID, 7002);

    auto takeOut = favoritesRequest(7);
    takeOut->favoriteID = 7002;
    takeOut->messageDelIDs = {90002};
    client->send(0x1227, takeOut.get());
    EXPECT_EQ(decoded<MISUserFavoriteProtocol>(client->expect(0x1228))->messageDelIDs, (std::vector<int64_t>{90002}));

    auto remove = favoritesRequest(5);
    // The folder that comes with the account can be deleted like the others; afterwards the list
    // begins with 7002.
    remove->favoriteID = 7001;
    client->send(0x1227, remove.get());
    EXPECT_EQ(decoded<MISUserFavoriteProtocol>(client->expect(0x1228))->favoriteID, 7001);

    client->send(0x1227, favoritesRequest(1).get());
    auto checked = decoded<MISUserFavoriteProtocol>(client->expect(0x1228));
    // The new folder stands last. 7002 has lost the message taken out, and 90001 is in both
    // folders.
    EXPECT_EQ(checked->favoriteIDs, (std::vector<int64_t>{7002, made->favoriteID}));
    EXPECT_EQ(checked->messageIDs, (std::vector<std::vector<int64_t>>{{90001, 90003}, {90001}}));
    auto fetch = favoritesRequest(2);
    fetch->favoriteIDs = {7002};
    client->send(0x1227, fetch.get());
    EXPECT_EQ(decoded<MISUserFavoriteProtocol>(client->expect(0x1228))->favoriteNames,
              (std::vector<std::string>{"家校沟通"}));

    // A folder or a message the school does not know is refused with its words.
    keep->favoriteID = 7999;
    client->send(0x1227, keep.get());
    EXPECT_EQ(text(client->expect(0x1228, 1)), "该分类不存在");
    keep->favoriteID = 7002;
    keep->messageID = 12345;
    client->send(0x1227, keep.get());
    EXPECT_EQ(text(client->expect(0x1228, 1)), "该消息不存在");
}

TEST_F(DemoSchoolTest, AClassTextsStatusHasEveryCopyWithTheParentsReceivedAndTheSeededQuickReply) {
    auto client = signedIn();
    sendText(*client, 5, 1, {3001}, "明天春游，请准备午餐。");
    auto ack = decoded<MISSendMessageProtocol>(client->expect(0x2102));
    // Reads the six delivery notices, one for each member of the class, so that the next packet is
    // the reply to the status question.
    for (int i = 0; i < 6; ++i) client->expect(0x2105);

    auto ask = MISMassMessageStatusProtocol::create();
    ask->messageID = ack->originateMessageID;
    ask->umid = "uid-1";
    client->send(0x2119, ask.get());
    auto status = decoded<MISMassMessageStatusProtocol>(client->expect(0x211A));
    EXPECT_EQ(status->messageID, ack->originateMessageID);
    std::vector<std::string> entries;
    // Puts each entry into one line of text, so that a failure shows the whole table at once. The
    // number is the reply state: 1 goes with a quick reply and its text, 2 with none.
    for (const auto& entry : status->status)
        entries.push_back(std::to_string(entry->receiver) + " " + (entry->isReceived ? "received" : "pending") + " " +
                          std::to_string(entry->isReply) + " " + entry->content);
    // The copies of the three parents count as received and those of the children as pending. Only
    // one parent has a quick reply in the seed.
    EXPECT_EQ(entries, (std::vector<std::string>{"20001 received 1 谢谢老师关心。", "20002 received 2 ",
                                                 "20003 received 2 ", "30001 pending 2 ", "30002 pending 2 ",
                                                 "30003 pending 2 "}));

    // A picture joins no history: its copies are the ones its sending reached.
    auto picture = MISSendMessageProtocol::create();
    picture->clientMessageID = 6;
    picture->receiverType = 1;
    picture->receiverIDs = {3001};
    picture->contentType = 2;
    picture->suffix = "webp";
    picture->content = {1, 2, 3};
    picture->msgtype = 1;
    client->send(0x2101, picture.get());
    auto pictureAck = decoded<MISSendMessageProtocol>(client->expect(0x2102));
    for (int i = 0; i < 6; ++i) client->expect(0x2105);
    ask->messageID = pictureAck->originateMessageID;
    // The school has to remember which copies a picture went to, as there is no history entry to
    // work them out from.
    client->send(0x2119, ask.get());
    EXPECT_EQ(decoded<MISMassMessageStatusProtocol>(client->expect(0x211A))->status.size(), 6u);

    // A text of the seeded class history reached the class's members as well.
    auto page = history(*client, 1, 0, 0, 15);
    // Fifteen messages are asked for, so the last of the page is one of the seeded history and not
    // one that this test has sent.
    ASSERT_FALSE(page.messages.empty());
    ask->messageID = page.messages.back()->mOriginateMessageID();
    client->send(0x2119, ask.get());
    EXPECT_EQ(decoded<MISMassMessageStatusProtocol>(client->expect(0x211A))->status.size(), 6u);

    // A message the account did not send has no status to give.
    ask->messageID = 424242;
    client->send(0x2119, ask.get());
    EXPECT_EQ(text(client->expect(0x211A, 1)), "消息不存在");
    auto colleague = signedIn(kColleague);
    ask->messageID = ack->originateMessageID;
    // The message exists and the colleague is signed in, but only its sender may ask for its
    // state. The refusal is the same as for a message that is not there.
    colleague->send(0x2119, ask.get());
    EXPECT_EQ(text(colleague->expect(0x211A, 1)), "消息不存在");
}

// ---- The class-circle forums -------------------------------------------------------------------------

namespace {

// Mode 1 gives topics from topicId on to the newest, or the newest page for 0, and includes the
// topic named. Mode 2 gives the topics older than it, without it. Both come newest first.
std::shared_ptr<MISForumBrowseProtocol> forumBrowse(RawClient& client, int64_t forumId, int8_t mode, int64_t topicId) {
    auto body = MISForumBrowseProtocol::create();
    body->forumId = forumId;
    body->mode = mode;
    body->topicId = topicId;
    client.send(0x4103, body.get());
    return decoded<MISForumBrowseProtocol>(client.expect(0x4104));
}

// The list of topics is absent, not empty, when there is nothing to give. Both become an empty
// list of ids here, so that a test can compare them in one way.
std::vector<int64_t> forumTopicIds(const std::optional<std::vector<std::shared_ptr<MISForumTopic>>>& topics) {
    std::vector<int64_t> ids;
    if (topics)
        for (const auto& t : *topics) ids.push_back(t->aId);
    return ids;
}

// Fetches one topic with all it carries. It returns nullptr when the school does not give exactly
// one, as for a deleted topic, so a test should check the result before reading from it.
std::shared_ptr<MISForumTopic> forumTopic(RawClient& client, int64_t topicId) {
    auto body = MISForumGetTopicProtocol::create();
    body->topicIds = {topicId};
    client.send(0x4121, body.get());
    auto got = decoded<MISForumGetTopicProtocol>(client.expect(0x4122));
    return got->topics && got->topics->size() == 1 ? got->topics->front() : nullptr;
}

// Asks for up to ten notices of each sort. Pulling does not take them away; they come again until
// their ids are confirmed with 0x4129.
std::shared_ptr<MISPullForumNoticeProtocol> forumPull(RawClient& client) {
    auto body = MISPullForumNoticeProtocol::create();
    body->topicCount = 10;
    body->commentCount = 10;
    client.send(0x412B, body.get());
    return decoded<MISPullForumNoticeProtocol>(client.expect(0x412C));
}

} // namespace

TEST_F(DemoSchoolTest, TheFirstNumberSeesTheClassForumAsManagerAndTheTeachersForumReadOnly) {
    auto client = signedIn();
    client->send(0x4101);
    auto list = decoded<MISForumListProtocol>(client->expect(0x4102));
    ASSERT_EQ(list->forums.size(), 2u);
    const auto& cls = list->forums[0];
    EXPECT_EQ(cls->forumId, 5001);
    EXPECT_EQ(cls->forumName, "三年级二班");
    // Role 2 is the manager, who may delete the topics and comments of others in this forum. A
    // comment limit of 1, as in the second forum, means that nobody's comment is taken from this
    // account.
    EXPECT_EQ(cls->role, 2);
    EXPECT_EQ(cls->commentLimit, 0);
    EXPECT_EQ(cls->backgroundImage, http.baseURL() + "/media/forum-5001-cover.jpg");
    EXPECT_EQ(list->forums[1]->forumName, "阳光实验小学教师圈");
    EXPECT_EQ(list->forums[1]->commentLimit, 1);
    httplib::Client web("127.0.0.1", http.port());
    auto cover = web.Get("/media/forum-5001-cover.jpg");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->status, 200);
    EXPECT_TRUE(platform::ui::UIImage::imageWithData(cover->body));
}

TEST_F(DemoSchoolTest, TheClassForumPagesItsTwelveTopicsTenAtATime) {
    auto client = signedIn();
    auto newest = forumBrowse(*client, 5001, 1, 0);
    EXPECT_EQ(newest->mode, 1);
    EXPECT_EQ(forumTopicIds(newest->topics),
              (std::vector<int64_t>{5112, 5111, 5110, 5109, 5108, 5107, 5106, 5105, 5104, 5103}));
    // 5103 was the last topic of the first page, so asking for older ones from there gives the
    // remaining two and nothing twice.
    EXPECT_EQ(forumTopicIds(forumBrowse(*client, 5001, 2, 5103)->topics), (std::vector<int64_t>{5102, 5101}));
    // Here the boundary topic is part of the answer: a refresh from the oldest topic on the screen
    // also brings news about that topic.
    EXPECT_EQ(forumTopicIds(forumBrowse(*client, 5001, 1, 5110)->topics), (std::vector<int64_t>{5112, 5111, 5110}));

    auto home = MISForumHomepageProtocol::create();
    home->forumIds = {5001, 5002};
    home->mode = 1;
    home->userId = 20001;
    client->send(0x4115, home.get());
    // The homepage gathers one person's topics across the forums named, newest first; the other
    // ten of the class forum belong to other authors.
    EXPECT_EQ(forumTopicIds(decoded<MISForumHomepageProtocol>(client->expect(0x4116))->topics),
              (std::vector<int64_t>{5112, 5102}));
    // Right after a sign-in the app has no forum stored and names none: the homepage
    // still shows what she published in the forums of the viewer.
    home->forumIds = {};
    client->send(0x4115, home.get());
    EXPECT_EQ(forumTopicIds(decoded<MISForumHomepageProtocol>(client->expect(0x4116))->topics),
              (std::vector<int64_t>{5112, 5102}));
}

TEST_F(DemoSchoolTest, TheClassForumsTopicsCarryTheirTextsPicturesFlowerAndComments) {
    auto client = signedIn();
    auto meeting = forumTopic(*client, 5111);
    ASSERT_TRUE(meeting);
    ASSERT_TRUE(meeting->comments());
    EXPECT_EQ(meeting->comments()->size(), 7u);
    // The name is the person that the comment answers. It must be there on a comment that replies
    // to another one.
    EXPECT_EQ(meeting->comments()->at(3)->replyName, "陈静");
    EXPECT_EQ(meeting->forumId, 5001);
    auto sports = forumTopic(*client, 5106);
    ASSERT_TRUE(sports && sports->imgUrl);
    EXPECT_EQ(sports->imgUrl->size(), 9u);
    EXPECT_EQ(sports->imgUrl->front(), http.baseURL() + "/media/forum-5106-1.jpg");
    EXPECT_EQ(forumTopic(*client, 5102)->imgUrl->size(), 4u);
    EXPECT_EQ(forumTopic(*client, 5105)->type, 2);
    // Texts of 3, 10 and 14 lines.
    for (const auto& [id, lines] : std::vector<std::pair<int64_t, long>>{{5101, 3}, {5103, 10}, {5108, 14}}) {
        const std::string content = forumTopic(*client, id)->content();
        // A text has one line more than it has line breaks, as the last line ends without one:
        // three lines have two breaks.
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n') + 1, lines) << id;
    }
    auto trip = forumTopic(*client, 5109);
    EXPECT_EQ(trip->content().rfind("13912345678", 0), 0u);
    // Its link is the school's web site by a name a person reads, no loopback address and
    // port; the device reaches it at the demo server by its own name for the site.
    const std::string link = "http://" + std::string(testsupport::kDemoWebSiteHost) + "/demo/forum/spring-trip.html";
    EXPECT_NE(trip->content().find("详细安排见 " + link), std::string::npos) << trip->content();
    EXPECT_EQ(trip->content().find("127.0.0.1"), std::string::npos) << trip->content();
    // The alias sends the site's name to the loopback server with its changing port, so the link
    // can be opened exactly as the topic shows it. It is set for the whole process and has to be
    // taken back below, so that no later test inherits it.
    platform::net::HTTPEngine::setHostAliases({{std::string(testsupport::kDemoWebSiteHost), "127.0.0.1", http.port()}});
    auto engine = platform::net::HTTPEngine::create();
    std::optional<std::string> pageBody;
    // Both outcomes write to the same variable. An error therefore ends the wait as well and shows
    // its reason in the comparison below, instead of running into the time limit.
    engine->request("GET", link, {}, [&](const std::string& body) { pageBody = body; },
                    [&](const platform::net::HTTPError& error) { pageBody = "failed: " + error.localizedDescription; });
    EXPECT_TRUE(runUntil([&] { return pageBody.has_value(); }));
    platform::net::HTTPEngine::setHostAliases({});
    EXPECT_NE(pageBody.value_or("").find("春游安排"), std::string::npos) << pageBody.value_or("");
    httplib::Client web("127.0.0.1", http.port());
    auto picture = web.Get("/media/forum-5106-9-thumb.jpg");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(platform::ui::UIImage::imageWithData(picture->body));
}

TEST_F(DemoSchoolTest, ACommentOnAParentsTopicIsAnsweredByHerWithAPush) {
    auto client = signedIn();
    auto comment = MISForumPublishCommentProtocol::create();
    comment->forumId = 5001;
    comment->topicId = 5112;
    comment->text = "谢谢家长的反馈。";
    client->send(0x4107, comment.get());
    const int64_t mine = decoded<MISForumPublishCommentProtocol>(client->expect(0x4108))->commentId;
    // Comment ids given in the run are greater than those of the seed, so a new comment cannot be
    // taken for an old one.
    EXPECT_GT(mine, 9101);
    auto pushed = MISNoticeForumCommentProtocol::create();
    // The parent's answer is pushed to the author of the comment without being asked for, and must
    // be read before the next request. It has the same frame as a reply, with a result code before
    // the body.
    ASSERT_TRUE(pushed->unpackFrom(*client->expect(0x4127)));
    ASSERT_TRUE(pushed->notice);
    EXPECT_EQ(pushed->notice->followerID, 20001);
    EXPECT_EQ(pushed->notice->forumID, 5001);
    EXPECT_EQ(pushed->notice->topicID, 5112);
    EXPECT_EQ(pushed->notice->commentAuthorID, 20001);
    EXPECT_EQ(pushed->notice->content, "收到，谢谢老师！");
    auto topic = forumTopic(*client, 5112);
    ASSERT_TRUE(topic && topic->comments());
    // Three comments of the seed, the teacher's and the parent's answer make five, in the order
    // they were written.
    ASSERT_EQ(topic->comments()->size(), 5u);
    const auto& hers = topic->comments()->at(4);
    EXPECT_EQ(hers->aId, pushed->notice->replyID);
    // The answer points to the teacher's comment by its id, and the id pushed with the notice is
    // the one the topic shows for the answer.
    EXPECT_EQ(hers->replyID, mine);
    EXPECT_EQ(hers->replyName, "王芳");
    EXPECT_EQ(topic->comments()->at(3)->content, "谢谢家长的反馈。");

    // The teachers' forum takes no comments.
    comment->forumId = 5002;
    comment->topicId = 5202;
    client->send(0x4107, comment.get());
    EXPECT_EQ(text(client->expect(0x4108, 1)), "该班级圈不能评论");
}

// A homepage and the topic detail send forum id 0: the comment goes to the topic's own
// forum; a forum id that is neither 0 nor the topic's is refused.
TEST_F(DemoSchoolTest, ACommentWithForumIdZeroGoesToTheTopicsOwnForum) {
    auto client = signedIn();
    auto comment = MISForumPublishCommentProtocol::create();
    comment->forumId = 0;
    comment->topicId = 5112;
    comment->text = "从主页评论。";
    client->send(0x4107, comment.get());
    EXPECT_GT(decoded<MISForumPublishCommentProtocol>(client->expect(0x4108))->commentId, 9101);
    // The parent's push comes here too. It is read although the test does not look into it, so
    // that it does not stand in the way of the next reply.
    client->expect(0x4127);
    auto topic = forumTopic(*client, 5112);
    ASSERT_TRUE(topic && topic->comments());
    EXPECT_EQ(topic->comments()->at(3)->content, "从主页评论。");

    // 5112 belongs to forum 5001, so with 5002 the pair does not match and the topic counts as not
    // found. Only 0 leaves the choice of the forum to the school.
    comment->forumId = 5002;
    client->send(0x4107, comment.get());
    EXPECT_EQ(text(client->expect(0x4108, 1)), "话题不存在");
}

TEST_F(DemoSchoolTest, TheForumNoticesComeInPagesUntilReceived) {
    auto client = signedIn();
    auto first = forumPull(*client);
    ASSERT_TRUE(first->commentNotices);
    EXPECT_EQ(first->commentNotices->size(), 10u);
    for (const auto& n : *first->commentNotices) EXPECT_EQ(n->forumID, 5001);
    // Twelve comment notices wait, ten fit into a page, and two are left for the next one. The
    // oldest come from the class forum, the last two from the teachers' forum.
    EXPECT_EQ(first->commentRemain, 2);
    ASSERT_TRUE(first->topicNotices);
    ASSERT_EQ(first->topicNotices->size(), 1u);
    EXPECT_EQ(first->topicNotices->front()->forumID, 5002);
    EXPECT_EQ(first->topicNotices->front()->topicID, 5202);
    // Only the ids listed here are taken off the waiting list. Without this message the second
    // pull would bring the same ten again.
    auto received = MISForumNoticeReceivedProtocol::create();
    received->topicIDs = {5202};
    for (const auto& n : *first->commentNotices) received->commentIDs.push_back(n->replyID);
    client->send(0x4129, received.get());
    client->expect(0x412A);
    auto second = forumPull(*client);
    ASSERT_TRUE(second->commentNotices);
    EXPECT_EQ(second->commentNotices->size(), 2u);
    for (const auto& n : *second->commentNotices) EXPECT_EQ(n->forumID, 5002);
    EXPECT_EQ(second->commentRemain, 0);
    // The one topic notice is confirmed, so the list is absent altogether and not empty.
    EXPECT_FALSE(second->topicNotices);
}

TEST_F(DemoSchoolTest, ANewTopicIsKeptForTheNextBrowseAndDeletionsAndCoversChangeTheForum) {
    auto client = signedIn();
    auto topic = MISForumPublishTopicProtocol::create();
    topic->type = 1;
    topic->forumId = 5001;
    topic->text = "新学期新气象";
    topic->imageSuffixs = {"webp"};
    // One picture with one suffix, at the same position in the two lists. The four bytes are
    // stored as they are and not decoded.
    topic->image = {{0x52, 0x49, 0x46, 0x46}};
    client->send(0x4105, topic.get());
    client->expect(0x4106);
    auto newest = forumBrowse(*client, 5001, 1, 5110);
    // Stops the test here if the list is empty, because front() on the next line needs an element.
    ASSERT_FALSE(forumTopicIds(newest->topics).empty());
    // The list is newest first, so the new topic is at the front. Its id is not in the reply to
    // the publishing, which is why the test has to look for it.
    const int64_t made = forumTopicIds(newest->topics).front();
    EXPECT_GT(made, 5202);
    auto full = forumTopic(*client, made);
    ASSERT_TRUE(full && full->imgUrl);
    EXPECT_EQ(full->content(), "新学期新气象");
    EXPECT_EQ(full->author, kTeacher);
    EXPECT_EQ(full->imgUrl->front(), http.baseURL() + "/media/forum-" + std::to_string(made) + "-1.webp");

    // A manager deletes a parent's comment and topic; the next refresh reports both.
    auto comment = MISForumDeleteCommentProtocol::create();
    comment->commentId = 9008;
    client->send(0x4113, comment.get());
    client->expect(0x4114);
    auto gone = MISForumDeletePublishProtocol::create();
    gone->topicId = 5110;
    client->send(0x4111, gone.get());
    client->expect(0x4112);
    // Refreshing from 5110 on includes the deleted topic itself, since the boundary belongs to the
    // answer. That is how an app that still shows the topic learns to remove it.
    auto after = forumBrowse(*client, 5001, 1, 5110);
    ASSERT_TRUE(after->topics);
    bool deletedReported = false, commentReported = false;
    for (const auto& t : *after->topics) {
        // A deleted topic comes once more with the operation 2, as an order to remove it. The
        // deleted comment is reported inside its topic, which is still there.
        if (t->aId == 5110 && t->oper == 2) deletedReported = true;
        if (t->aId == 5112 && t->comments() && !t->comments()->empty() && t->comments()->front()->aId == 9008)
            commentReported = true;
    }
    EXPECT_TRUE(deletedReported);
    EXPECT_TRUE(commentReported);
    // In the detail the topic is gone at once; only the refresh still mentions it.
    EXPECT_EQ(forumTopic(*client, 5110), nullptr);

    auto cover = MISForumChangeBGImageProtocol::create();
    cover->forumId = 5001;
    cover->imageSuffix = "webp";
    cover->image = {1, 2, 3};
    client->send(0x4117, cover.get());
    client->expect(0x4118);
    client->send(0x4101);
    auto list = decoded<MISForumListProtocol>(client->expect(0x4102));
    ASSERT_FALSE(list->forums.empty());
    // The new cover has a name of its own and not that of the seeded one, so the app loads it
    // instead of showing the old picture. Only the fixed part of the name is compared.
    EXPECT_NE(list->forums[0]->backgroundImage.find("/media/forum-cover-5001-"), std::string::npos);
}

// A homepage's cover is the school's common picture until its owner sends one; both are
// served under "/media/".
TEST_F(DemoSchoolTest, AUsersInformationCarriesTheHomepageCoverItsOwnerLastSent) {
    auto client = signedIn();
    UserIdBody me(kTeacher), parent(20001);
    client->send(0x1237, &me);
    const std::string common = http.baseURL() + "/media/homepage-cover.jpg";
    // Both users have the same address until one of them sends a cover, so the app needs no case
    // for a missing one.
    EXPECT_EQ(decoded<MISUserInfoGetProtocol>(client->expect(0x1238))->user->homepageBackgroundURL, common);
    EXPECT_TRUE(pictureAt(common, http.baseURL()));
    client->send(0x1237, &parent);
    EXPECT_EQ(decoded<MISUserInfoGetProtocol>(client->expect(0x1238))->user->homepageBackgroundURL, common);

    auto cover = MISForumChangeHomepageBGImageProtocol::create();
    cover->imageSuffix = "webp";
    cover->image = {1, 2, 3};
    // The request names no user: the cover belongs to whoever is signed in on the connection. The
    // user's id then appears in the address.
    client->send(0x4125, cover.get());
    client->expect(0x4126);
    client->send(0x1237, &me);
    const std::string sent = decoded<MISUserInfoGetProtocol>(client->expect(0x1238))->user->homepageBackgroundURL;
    EXPECT_EQ(sent.rfind(http.baseURL() + "/media/homepage-cover-10001-", 0), 0u) << sent;
    client->send(0x1237, &parent);
    // The parent still has the common picture, so a cover sent by one account is not given to the
    // others.
    EXPECT_EQ(decoded<MISUserInfoGetProtocol>(client->expect(0x1238))->user->homepageBackgroundURL, common);
}

// A contact's remark name is confirmed with its relation id and stays in the account's
// later lists; a parent's flowers are counted by parent: 张丽 has 5, anyone else none.
TEST_F(DemoSchoolTest, AliasesStayInLaterListsAndFlowersAreCountedByParent) {
    auto client = signedIn();
    auto alias = MISContactAliasModifyProtocol::create();
    // The relation id of user 10003, one of the teacher's own friends. The remark name belongs to
    // this relation, so the list carries it beside the person's real name.
    alias->contactId = 1010003;
    alias->alias = "数学赵老师";
    client->send(0x1245, alias.get());
    auto renamed = decoded<MISContactAliasModifyProtocol>(client->expect(0x1246));
    EXPECT_EQ(renamed->contactId, 1010003);
    EXPECT_EQ(renamed->alias, "数学赵老师");
    client->send(0x1203);
    auto list = decoded<MISContactTeacherProtocol>(client->expect(0x1204));
    ASSERT_EQ(list->teachers.size(), 2u);
    EXPECT_EQ(list->teachers[1]->teacherID, 10003);
    EXPECT_EQ(list->teachers[1]->teacherAliase, "数学赵老师");
    EXPECT_EQ(list->parents[0]->parentAliase, "张小雨妈妈"); // the seed's, untouched

    // The last two have no flowers and get 0. 10003 is a teacher and no parent, and still gets a
    // count and not a refusal.
    for (const auto& [parent, flowers] : std::vector<std::pair<int64_t, int32_t>>{{20001, 5}, {20002, 0}, {10003, 0}}) {
        auto count = MISSafflowerCountProtocol::create();
        count->parentID = parent;
        client->send(0x210B, count.get());
        EXPECT_EQ(decoded<MISSafflowerCountProtocol>(client->expect(0x210C))->totalCount, flowers) << parent;
    }
    client->send(0x210B);
    EXPECT_EQ(text(client->expect(0x210C, 1)), "请求不完整");

    // The records agree with the count: five for 张小雨妈妈, newest first, in pages.
    auto records = [&](int64_t parent, int32_t position, int8_t length) {
        auto ask = MISSafflowerRecordsProtocol::create();
        ask->parentID = parent;
        ask->position = position;
        ask->length = length;
        client->send(0x210D, ask.get());
        return decoded<MISSafflowerRecordsProtocol>(client->expect(0x210E));
    };
    auto page = records(20001, 0, 20);
    ASSERT_EQ(page->contents.size(), 5u);
    ASSERT_EQ(page->dates.size(), 5u);
    EXPECT_FALSE(page->contents[0].empty());
    EXPECT_GT(page->dates[0].timeIntervalSince1970(), page->dates[4].timeIntervalSince1970());
    EXPECT_EQ(records(20001, 3, 20)->contents.size(), 2u);
    // A position beyond the end gives an empty page, so the app can go on asking until nothing
    // more comes.
    EXPECT_EQ(records(20001, 20, 20)->contents.size(), 0u);
    EXPECT_EQ(records(20002, 0, 20)->contents.size(), 0u);
    client->send(0x210D);
    EXPECT_EQ(text(client->expect(0x210E, 1)), "请求不完整");
}

// ---- The detail of school notices ----

namespace {
// Exactly one of the two ids is meant to be set and the other is 0: the first asks for a notice
// the account sent, the second for one it received. It expects success, so refusals are asked for
// without this helper.
std::shared_ptr<MISNoticeDetailProtocol> askDetail(RawClient& client, int64_t sentId, int64_t receivedId) {
    auto request = MISNoticeDetailProtocol::create();
    request->zuqid = 900001;
    request->sendMessageID = sentId;
    request->recvMessageID = receivedId;
    client.send(0x6111, request.get());
    return decoded<MISNoticeDetailProtocol>(client.expect(0x6112));
}
// Fetches a file that a reply names. An address elsewhere or an answer other than 200 records a
// failure and gives an empty string, which a caller then fails to decode; the test is not stopped
// here.
std::string servedBody(uint16_t port, const std::string& url, const std::string& base) {
    if (url.rfind(base, 0) != 0) {
        ADD_FAILURE() << url << " is not on " << base;
        return "";
    }
    httplib::Client web("127.0.0.1", port);
    auto got = web.Get(url.substr(base.size()));
    if (!got || got->status != 200) {
        ADD_FAILURE() << "not served: " << url;
        return "";
    }
    return got->body;
}
} // namespace

TEST_F(DemoSchoolTest, TheSeededNoticeAnswersItsDetailWithTwoPicturesAndItsReceipts) {
    auto client = signedIn();
    auto notice = askDetail(*client, 700001, 0);
    EXPECT_EQ(notice->sendMessageID, 700001);
    EXPECT_EQ(notice->recvMessageID, 0);
    EXPECT_EQ(notice->content, "下周三下午两点召开家长会，请各位家长准时参加，收到请回执。");
    EXPECT_EQ(notice->receiverName, "三年级二班");
    EXPECT_EQ(notice->senderName, "阳光实验小学王芳");
    // The notice asks for receipts, and two of its three receivers have given one. The number
    // counts the confirmed ones, not all who were asked.
    EXPECT_EQ(notice->isReceipt, 1);
    EXPECT_EQ(notice->isReceiptNum, 2);
    EXPECT_EQ(notice->isSchedule, 0);
    EXPECT_EQ(notice->systemType, 0);
    ASSERT_TRUE(notice->createtime);
    EXPECT_EQ(notice->createtime->timeIntervalSince1970(), kNow - 2880 * 60);
    ASSERT_EQ(notice->noticeReceipts.size(), 3u);
    EXPECT_EQ(notice->noticeReceipts[0]->userName, "张小雨妈妈");
    EXPECT_EQ(notice->noticeReceipts[0]->userId, 20001);
    ASSERT_TRUE(notice->noticeReceipts[0]->receiptTime);
    EXPECT_EQ(notice->noticeReceipts[0]->receiptTime->timeIntervalSince1970(), kNow - 2800 * 60);
    EXPECT_EQ(notice->noticeReceipts[1]->userName, "刘子涵爸爸");
    EXPECT_TRUE(notice->noticeReceipts[1]->receiptTime);
    EXPECT_EQ(notice->noticeReceipts[2]->userName, "陈一鸣妈妈");
    // A receiver who has not confirmed is still in the list, but without a time. The missing time
    // is the only sign of it.
    EXPECT_FALSE(notice->noticeReceipts[2]->receiptTime) << "not confirmed";
    EXPECT_EQ(notice->imgCount, 2);
    ASSERT_EQ(notice->thumbUrl.size(), 2u);
    ASSERT_EQ(notice->imgUrl.size(), 2u);
    // The small and the full pictures are two lists in the same order, and their names differ only
    // by "-thumb". Numbers start at 1, so the first picture is 700001-1.
    EXPECT_EQ(notice->imgUrl[0], http.baseURL() + "/notices/700001-1.jpg");
    EXPECT_EQ(notice->thumbUrl[1], http.baseURL() + "/notices/700001-2-thumb.jpg");
    EXPECT_EQ(notice->voiceUrl, "");
    for (const auto& url : {notice->thumbUrl[0], notice->imgUrl[0], notice->thumbUrl[1], notice->imgUrl[1]}) {
        auto picture = platform::ui::UIImage::imageWithData(servedBody(http.port(), url, http.baseURL()));
        ASSERT_TRUE(picture) << url;
        EXPECT_GT(picture->pixelWidth(), 100);
    }
    EXPECT_TRUE(logged("0x6111 10001: detail of sent notice 700001, 2 picture(s), 3 receipt(s)"));
}

TEST_F(DemoSchoolTest, TheSeededHomeworkIsScheduledWithAnEightSecondVoiceAndTheEvaluationAsksNoReceipts) {
    auto client = signedIn();
    // Oldest first: the notice, the evaluation (600 minutes ago), the homework (90).
    auto evaluation = askDetail(*client, 700002, 0);
    EXPECT_EQ(evaluation->content, "本周课堂发言积极，作业书写工整，继续加油！");
    EXPECT_EQ(evaluation->receiverName, "张小雨");
    EXPECT_EQ(evaluation->isReceipt, 0);
    EXPECT_TRUE(evaluation->noticeReceipts.empty());
    EXPECT_EQ(evaluation->imgCount, 0);

    auto homework = askDetail(*client, 700003, 0);
    EXPECT_EQ(homework->content, "数学：完成课本第45页练习题，明早交。");
    EXPECT_EQ(homework->isSchedule, 1);
    ASSERT_TRUE(homework->scheduleTime);
    // The school adds the minutes to its clock: 720 minutes make the homework due twelve hours
    // from now.
    EXPECT_EQ(homework->scheduleTime->timeIntervalSince1970(), kNow + 720 * 60);
    EXPECT_EQ(homework->voiceUrl, http.baseURL() + "/notices/700003.amr");
    EXPECT_EQ(homework->voiceLength, 8);
    const auto wav = QXAudioConvert::wavDataFromAmrData(servedBody(http.port(), homework->voiceUrl, http.baseURL()));
    ASSERT_TRUE(wav);
    // The decoded sound has 8000 samples a second, so eight seconds are 64000 samples; the
    // tolerance allows 400 more or fewer. This checks that the voice is as long as the reply says.
    EXPECT_NEAR(static_cast<double>(testsupport::samplesOfWav(*wav).size()) / 8000, 8.0, 0.05);
}

TEST_F(DemoSchoolTest, ANoticeSentInTheRunAndAReceivedOneAnswerTheirDetailAndOthersAreRefused) {
    auto client = signedIn();
    auto homework = MISSendNoticeMessageProtocol::create();
    homework->senderName = "实验小学";
    homework->messageType = 2;
    homework->homeworkType = 3;
    homework->receiverName = "三年级二班";
    const std::string content = "背诵第三课";
    homework->content.assign(content.begin(), content.end());
    homework->imageSuffixs = {"webp"};
    homework->image = {{'R', 'I', 'F', 'F', 1}};
    homework->voiceSuffix = "amr";
    homework->voice = {'#', '!', 'A', 'M', 'R', '\n'};
    homework->voiceLength = 12;
    // In milliseconds, as the command carries it: one hour after kNow. The detail gives the same
    // moment in seconds, 1700003600.
    homework->datetime = 1700003600000;
    client->send(0x6103, homework.get());
    ASSERT_EQ(decoded<MISSendNoticeMessageProtocol>(client->expect(0x6104))->sendMsgId, 800001);

    auto sent = askDetail(*client, 800001, 0);
    EXPECT_EQ(sent->content, "背诵第三课");
    EXPECT_EQ(sent->senderName, "实验小学");
    EXPECT_EQ(sent->createtime->timeIntervalSince1970(), kNow);
    EXPECT_EQ(sent->imgUrl, (std::vector<std::string>{http.baseURL() + "/notices/800001-1.webp"}));
    // The school makes no smaller copy of a picture sent in the run, so both lists name the same
    // file. Only the seeded notices have small ones.
    EXPECT_EQ(sent->thumbUrl, sent->imgUrl);
    EXPECT_EQ(sent->voiceUrl, http.baseURL() + "/notices/800001.amr");
    EXPECT_EQ(sent->voiceLength, 12);
    EXPECT_EQ(sent->isSchedule, 1);
    EXPECT_EQ(sent->scheduleTime->timeIntervalSince1970(), 1700003600.0);

    // The school's notice asks its receivers for receipts: a colleague has confirmed, the
    // teacher not yet. The others ask none.
    auto received = askDetail(*client, 0, 800004);
    EXPECT_EQ(received->recvMessageID, 800004);
    EXPECT_EQ(received->senderName, "教务处");
    EXPECT_EQ(received->content, "本周五下午全校大扫除，请各班主任组织学生参加。");
    EXPECT_EQ(received->systemType, 1);
    EXPECT_EQ(received->isReceipt, 1);
    // The count is 1: the colleague's receipt. The teacher is in the list without a time, which is
    // how the app knows that this account has still to confirm.
    EXPECT_EQ(received->isReceiptNum, 1);
    ASSERT_EQ(received->noticeReceipts.size(), 2u);
    EXPECT_EQ(received->noticeReceipts[0]->userName, "李明");
    ASSERT_TRUE(received->noticeReceipts[0]->receiptTime);
    EXPECT_EQ(received->noticeReceipts[0]->receiptTime->timeIntervalSince1970(), kNow - 10 * 60);
    EXPECT_EQ(received->noticeReceipts[1]->userName, "王芳");
    EXPECT_FALSE(received->noticeReceipts[1]->receiptTime) << "not confirmed";
    EXPECT_TRUE(logged("0x6111 10001: detail of received notice 800004, 2 receipt(s)"));
    for (int64_t other : {800001, 800002, 800003}) {
        auto plain = askDetail(*client, 0, other);
        EXPECT_EQ(plain->isReceipt, 0) << other;
        EXPECT_TRUE(plain->noticeReceipts.empty()) << other;
    }

    // Asks for a detail that must not be given and returns the school's words. Unlike askDetail it
    // expects result 1 and does not decode a body.
    auto refused = [&](int64_t sentId, int64_t receivedId) {
        auto request = MISNoticeDetailProtocol::create();
        request->sendMessageID = sentId;
        request->recvMessageID = receivedId;
        client->send(0x6111, request.get());
        return text(client->expect(0x6112, 1));
    };
    EXPECT_EQ(refused(700099, 0), "消息不存在");
    EXPECT_EQ(refused(0, 12345), "消息不存在");
    // Another account's notice is not this one's.
    auto colleague = signedIn(kColleague);
    // The notice exists, but it belongs to the account that sent it. The colleague gets the same
    // words as for an id that does not exist and so learns nothing about it.
    auto request = MISNoticeDetailProtocol::create();
    request->sendMessageID = 700001;
    colleague->send(0x6111, request.get());
    EXPECT_EQ(text(colleague->expect(0x6112, 1)), "消息不存在");
}


// ---- The account's sent items and deletions ----

namespace {
// The same paging as for received items: mode 1 gives items newer than the boundary, mode 2 older
// ones, newest first, and a boundary of 0 with mode 1 gives the newest page.
std::shared_ptr<MISNoticeSendedMessageProtocol> askSent(RawClient& client, int8_t mode, int64_t boundary, int8_t count,
                                                        int32_t kind) {
    auto request = MISNoticeSendedMessageProtocol::create();
    request->zuqid = 900001;
    request->mode = mode;
    request->msgId = boundary;
    request->count = count;
    request->type = kind;
    client.send(0x6109, request.get());
    return decoded<MISNoticeSendedMessageProtocol>(client.expect(0x6110));
}
// Reduces a page to its ids, so that order, number and choice of items are compared in one step.
std::vector<int64_t> sentIdsOf(const MISNoticeSendedMessageProtocol& reply) {
    std::vector<int64_t> ids;
    for (const auto& m : reply.messages) ids.push_back(m->sendMessageID);
    return ids;
}
} // namespace

TEST_F(DemoSchoolTest, SentItemsOfTheAskedKindComeNewestFirstInPagesAndTheScheduledOneWaits) {
    auto client = signedIn();
    auto notices = askSent(*client, 1, 0, 10, 1);
    ASSERT_EQ(sentIdsOf(*notices), (std::vector<int64_t>{700001}));
    const auto& seeded = *notices->messages[0];
    EXPECT_EQ(seeded.type, 1);
    EXPECT_EQ(seeded.sender, 900001) << "the identity that asks";
    EXPECT_EQ(seeded.receiverName, "三年级二班");
    EXPECT_EQ(seeded.content, "下周三下午两点召开家长会，请各位家长准时参加，收到请回执。");
    EXPECT_EQ(seeded.contentType, 2);
    EXPECT_EQ(seeded.isReceiptNum, 2);
    EXPECT_EQ(seeded.isSchedule, 0);
    // The list gives the creation time as local text and not as a number, so the expected text is
    // made with the same zone and format.
    const std::time_t when = static_cast<std::time_t>(kNow - 2880 * 60);
    std::tm local{};
    localtime_r(&when, &local);
    char created[32];
    std::strftime(created, sizeof created, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(seeded.createtime, created);

    auto homework = askSent(*client, 1, 0, 10, 2);
    ASSERT_EQ(sentIdsOf(*homework), (std::vector<int64_t>{700003}));
    EXPECT_EQ(homework->messages[0]->isSchedule, 1);
    // Times differ in unit between the commands: this list carries milliseconds, while the app's
    // date objects count seconds.
    EXPECT_EQ(homework->messages[0]->scheduleTime, static_cast<int64_t>((kNow + 720 * 60) * 1000));
    EXPECT_EQ(homework->messages[0]->homeworkType, 2);

    // Two notices sent in the run join the list, the newest first.
    for (const char* text : {"明天放假", "后天补课"}) {
        auto notice = MISSendNoticeMessageProtocol::create();
        notice->messageType = 1;
        notice->receiverName = "三年级二班";
        // The length is taken without the zero byte at the end, which would otherwise become part
        // of the notice's text.
        notice->content.assign(text, text + std::char_traits<char>::length(text));
        client->send(0x6103, notice.get());
        client->expect(0x6104);
    }
    // The ids sent in the run are greater than the seeded ones and so come first. The following
    // lines page through these three items: a count of 2, then the newer and the older side of
    // 800001, each without 800001 itself.
    EXPECT_EQ(sentIdsOf(*askSent(*client, 1, 0, 10, 1)), (std::vector<int64_t>{800002, 800001, 700001}));
    EXPECT_EQ(sentIdsOf(*askSent(*client, 1, 0, 2, 1)), (std::vector<int64_t>{800002, 800001}));
    EXPECT_EQ(sentIdsOf(*askSent(*client, 1, 800001, 10, 1)), (std::vector<int64_t>{800002}));
    EXPECT_EQ(sentIdsOf(*askSent(*client, 2, 800001, 10, 1)), (std::vector<int64_t>{700001}));
    EXPECT_TRUE(askSent(*client, 2, 700001, 10, 1)->messages.empty());
    // The reply repeats the mode, which lets the app tell a refresh from a page of older items.
    EXPECT_EQ(askSent(*client, 2, 800001, 10, 1)->mode, 2);
    EXPECT_TRUE(logged("0x6109 10001: 1 sent item(s) of kind 1"));

    // Another account sees none of them.
    EXPECT_TRUE(askSent(*signedIn(kColleague), 1, 0, 10, 1)->messages.empty());
    // Cut short: refused.
    client->send(0x6109);
    EXPECT_EQ(text(client->expect(0x6110, 1)), "请求不完整");
}

TEST_F(DemoSchoolTest, DeletingTakesTheAccountsSentAndReceivedItemsAwayOneResultEach) {
    auto client = signedIn();
    auto received = MISNoticeMessageListProtocol::create();
    received->mode = 1;
    received->count = 10;
    received->type = 1;
    client->send(0x6105, received.get());
    auto before = decoded<MISNoticeMessageListProtocol>(client->expect(0x6106));
    ASSERT_EQ(before->messages.size(), 1u);
    const int64_t receivedId = before->messages[0]->receiveMessageID;

    auto removal = MISDeleteNoticeProtocol::create();
    removal->zuqid = 900001;
    // One id that exists and one that does not, in the same request. The unknown one must not keep
    // the other from being deleted.
    removal->originateMessageIDs = {700001, 12345};
    removal->terminateMessageIDs = {receivedId};
    client->send(0x6113, removal.get());
    auto removed = decoded<MISDeleteNoticeProtocol>(client->expect(0x6114));
    // Each id has its own result, in the order of the request: "0" for deleted and "1" for not
    // found. Both the ids and the results are texts here, unlike in the deletion of chat messages.
    EXPECT_EQ(removed->originateResults,
              (std::vector<MISDeleteNoticeProtocol::Result>{{{"700001", "0"}}, {{"12345", "1"}}}));
    EXPECT_EQ(removed->terminateResults,
              (std::vector<MISDeleteNoticeProtocol::Result>{{{std::to_string(receivedId), "0"}}}));

    // The deletion has to show everywhere: in the list of sent items, in that of received ones and
    // in the detail, which is refused from now on.
    EXPECT_TRUE(askSent(*client, 1, 0, 10, 1)->messages.empty());
    client->send(0x6105, received.get());
    EXPECT_TRUE(decoded<MISNoticeMessageListProtocol>(client->expect(0x6106))->messages.empty());
    auto detail = MISNoticeDetailProtocol::create();
    detail->sendMessageID = 700001;
    client->send(0x6111, detail.get());
    EXPECT_EQ(text(client->expect(0x6112, 1)), "消息不存在");
    EXPECT_EQ(sentIdsOf(*askSent(*client, 1, 0, 10, 2)), (std::vector<int64_t>{700003})) << "other items stay";

    // A colleague cannot delete this account's items.
    auto colleague = signedIn(kColleague);
    // The same request object with the homework's id, now sent by the other account. The result is
    // "1", as for an unknown id, and the item stays with its owner.
    removal->originateMessageIDs = {700003};
    removal->terminateMessageIDs = {};
    colleague->send(0x6113, removal.get());
    EXPECT_EQ(decoded<MISDeleteNoticeProtocol>(colleague->expect(0x6114))->originateResults,
              (std::vector<MISDeleteNoticeProtocol::Result>{{{"700003", "1"}}}));
    EXPECT_EQ(sentIdsOf(*askSent(*client, 1, 0, 10, 2)), (std::vector<int64_t>{700003}));
}
TEST_F(DemoSchoolTest, AReceivedItemIsPushedKeptNewestAndDetailedAsTheSchools) {
    // Kind 3 is not one of the kinds an item can have, and the second receiver does not exist.
    // Either way nothing is sent or kept, and 0 is returned instead of an id.
    EXPECT_EQ(school.receiveNotice(kTeacher, 3, "教务处", "?"), 0);
    EXPECT_EQ(school.receiveNotice(99999, 1, "教务处", "?"), 0);
    auto client = signedIn();
    const int64_t id = school.receiveNotice(kTeacher, 2, "李明", "语文：背诵第三课。", 3);
    // The seed's received items end at 800004, so a new one comes after them and is the newest.
    EXPECT_GT(id, 800004);
    // The push goes to the session that is open, so the sign-in has to come before the notice
    // does.
    auto pushed = decoded<MISNoticeMessageProtocol>(client->expect(0x6107));
    EXPECT_EQ(pushed->receiveMessageid, id);
    EXPECT_EQ(pushed->type, 2);
    EXPECT_EQ(pushed->homeworkType, 3);
    EXPECT_EQ(pushed->senderName, "李明");
    EXPECT_EQ(pushed->content, "语文：背诵第三课。");
    // Addressed to the account's identity (its first, as none was chosen yet).
    EXPECT_EQ(pushed->receiverid, 900001);
    EXPECT_FALSE(pushed->createtime.empty());
    EXPECT_TRUE(logged("0x6107 to 10001: received item " + std::to_string(id) + " of kind 2"));

    // The newest of its kind in the list, and below it the rest.
    auto request = MISNoticeMessageListProtocol::create();
    request->zuqid = 900001;
    request->mode = 1;
    request->count = 10;
    request->type = 2;
    client->send(0x6105, request.get());
    auto list = decoded<MISNoticeMessageListProtocol>(client->expect(0x6106));
    ASSERT_EQ(list->messages.size(), 3u);
    EXPECT_EQ(list->messages[0]->receiveMessageID, id);
    // In the list the receiver is the identity named in the request, while the push had to choose
    // one itself; both are 900001 here.
    EXPECT_EQ(list->messages[0]->receiverid, 900001) << "the identity asked for";
    EXPECT_EQ(list->messages[0]->createtime, pushed->createtime);
    // Asking for older items from the new one on gives the two seeded homeworks, which shows that
    // it joined the same order of ids.
    request->mode = 2;
    request->msgId = id;
    client->send(0x6105, request.get());
    EXPECT_EQ(decoded<MISNoticeMessageListProtocol>(client->expect(0x6106))->messages.size(), 2u);

    auto detail = askDetail(*client, 0, id);
    EXPECT_EQ(detail->recvMessageID, id);
    EXPECT_EQ(detail->content, "语文：背诵第三课。");
    EXPECT_EQ(detail->systemType, 1);
    ASSERT_TRUE(detail->createtime);
    EXPECT_EQ(detail->createtime->timeIntervalSince1970(), kNow);
}

// ---- Search and add by number ----------------------------------------------------------------------

// A search by number: a person or account of the school by mobile number or user id, with
// whether the teacher's list shows them and whether they confirm requests; nobody else.
TEST_F(DemoSchoolTest, ASearchByNumberFindsTheSchoolsPeopleAndNobodyElse) {
    auto client = signedIn();
    // Only sends the request; the reply is read by the test, since some searches are expected to
    // be refused. The text may be a phone number or a user id.
    auto search = [&](const std::string& text) {
        auto body = MISContactSearchProtocol::create();
        body->search = text;
        client->send(0x1207, body.get());
    };
    search("13900000009");
    auto zhou = decoded<MISContactSearchProtocol>(client->expect(0x1208));
    EXPECT_EQ(zhou->guest, 10005);
    EXPECT_EQ(zhou->userName, "周红");
    EXPECT_EQ(zhou->sex, 2);
    EXPECT_EQ(zhou->role, 1);
    EXPECT_EQ(zhou->signature, "爱读书的音乐老师");
    // Not in the teacher's list, and confirms requests: this is the case in which the app offers
    // to add the person and asks for a greeting.
    EXPECT_FALSE(zhou->bExist);
    EXPECT_TRUE(zhou->bAddFriendCheck);

    search("13800000002");
    auto colleague = decoded<MISContactSearchProtocol>(client->expect(0x1208));
    EXPECT_EQ(colleague->guest, kColleague);
    EXPECT_EQ(colleague->userName, "李明");
    // Someone who is already in the list is found all the same, marked as existing, so that the
    // app can open the contact instead of offering to add it.
    EXPECT_TRUE(colleague->bExist);
    EXPECT_FALSE(colleague->bAddFriendCheck);

    // Not a phone number but the user id of a parent, which the same search accepts.
    search("20002");
    auto parent = decoded<MISContactSearchProtocol>(client->expect(0x1208));
    EXPECT_EQ(parent->guest, 20002);
    EXPECT_EQ(parent->role, 2);
    EXPECT_TRUE(parent->bExist);

    search("13911112222");
    EXPECT_EQ(text(client->expect(0x1208, 1)), "该用户不存在");
    client->send(0x1207);
    EXPECT_EQ(text(client->expect(0x1208, 1)), "请求不完整");
    EXPECT_TRUE(logged("0x1207 10001 \"13900000009\": user 10005"));
}

TEST_F(DemoSchoolTest, AContactRequestToSomeoneOfTheSchoolIsPassedOn) {
    auto client = signedIn();
    // Takes the user id and the greeting, not a relation id, because no relation with this person
    // exists yet.
    auto ask = [&](int64_t guest, const std::string& greeting) {
        auto body = MISContactAddRequestProtocol::create();
        body->guest = guest;
        body->verifyStr = greeting;
        client->send(0x1209, body.get());
    };
    ask(10005, "你好");
    client->expect(0x1210);
    EXPECT_TRUE(logged("0x1209 10001: request to 10005 \"你好\" passed on"));
    // The school checks the receiver before anything else is done with the request, so somebody it
    // does not know is refused with the words the search uses.
    ask(99999, "");
    EXPECT_EQ(text(client->expect(0x1210, 1)), "该用户不存在");
    client->send(0x1209);
    EXPECT_EQ(text(client->expect(0x1210, 1)), "请求不完整");
}

// A text to a custom group reaches each of its members, as a class's does.
TEST_F(DemoSchoolTest, ATextToTheTripGroupReachesItsNineMembers) {
    auto client = signedIn();
    // Receiver type 2 with the id of a custom group. The school works out the members itself, and
    // the acknowledgement names all nine.
    sendText(*client, 31, 2, {5003}, "明天八点校门口集合。");
    auto ack = decoded<MISSendMessageProtocol>(client->expect(0x2102));
    EXPECT_EQ(ack->clientMessageID, 31);
    EXPECT_EQ(ack->terminateMessageIDs.size(), 9u);
    // 10003 is a teacher of another school and 30002 a child of the class: the copies go to
    // members of every sort, not only to parents.
    EXPECT_EQ(ack->terminateMessageIDs.count(10003), 1u);
    EXPECT_EQ(ack->terminateMessageIDs.count(30002), 1u);
    // Nine delivery notices, one for each member, have to be read before the history request,
    // because its reply comes behind them.
    for (int i = 0; i < 9; ++i) client->expect(0x2105);
    // Kind 2 with index 1 is the second group of the session list, 5003. The text has joined the
    // history as its newest message.
    auto page = history(*client, 2, 1);
    ASSERT_FALSE(page.messages.empty());
    EXPECT_EQ(page.messages[0]->mContent, "明天八点校门口集合。");
    EXPECT_EQ(page.messages[0]->sessionID, 5003);
}
