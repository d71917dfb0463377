#include "support/DemoSchool.h"
#include "support/DemoArtwork.h"
#include "support/DemoSchoolCampus.h"
#include "support/DemoSchoolForums.h"
#include "support/DemoWebPages.h"
#include "support/VoiceSamples.h"

#include "Media/Audio/QXAudioConvert.h"

#include "Platform/ui/UIImage.h"
#include "Protocol/ContactWire.h"
#include "Protocol/MISByteField.h"
#include "Protocol/MISMessagePacket.h"
#include "support/DemoPlainAnswers.h"
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/NoticeSendWire.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace testsupport {

// The seed's text, generated from DemoSchool.json by the build.
extern const char* const kDemoSchoolSeed;

namespace {

using json = nlohmann::json;
using Packet = std::shared_ptr<MISMessagePacket>;
using Packets = std::vector<Packet>;
using Request = FakeMessageServer::Request;

// Session kinds of the cloud history, as the wire carries them; a sent message's
// receiver kind uses the same values.
constexpr int8_t kPersonSession = 0;
constexpr int8_t kClassSession = 1;
constexpr int8_t kGroupSession = 2;

// Content types relayed as text: text and flower awards. Pictures are acknowledged,
// but the school keeps no copy of their bytes; a voice is kept as a file it serves
// under "/media/" and relayed by its address.
constexpr int32_t kTextContent = 1;
constexpr int32_t kPictureContent = 2;
constexpr int32_t kFlowerContent = 8;
constexpr int32_t kVoiceContent = 4;
constexpr int32_t kNewsContent = 32;

constexpr int8_t kTeacherRole = 1;
constexpr int8_t kParentRole = 2;
constexpr int8_t kStudentRole = 3;

// Relation ids (the contact entries' own ids) are the person's id moved into a range
// of their own, so that no relation id equals a user id.
constexpr int64_t kRelationBase = 1000000;

// A message record as the server keeps and sends it.
struct Message {
    int64_t id = 0;
    int64_t sender = 0;
    int8_t sessionType = kPersonSession;
    int64_t sessionId = 0;
    int32_t contentType = kTextContent;
    std::string content;
    // A seeded picture's name: its two sizes are served under "/media/" and the
    // content becomes "thumbnail address#picture address" when the school starts.
    std::string picture;
    // A voice's length in seconds; a seeded voice's name: its AMR file, made when the
    // school starts, is served as "/media/<name>.amr", which becomes the content.
    int32_t length = 0;
    std::string voice;
    // A seeded news item: its template and articles, whose picture and page paths become
    // whole addresses, in the content, when the school starts.
    json news;
    int64_t timeMs = 0;
    // A seeded message's age when the school starts serving, in minutes.
    double minutesAgo = 0;
};

struct CloudSession {
    int8_t type = kPersonSession;
    std::vector<int64_t> ids;
    std::vector<Message> messages; // oldest first
};

// A school in which an account sends notices, as the notice-contacts service answers
// for it: its teacher groups (of accounts) and its classes (whose parents are offered).
struct NoticeSchool {
    struct TeacherGroup {
        int64_t id = 0;
        std::string name;
        std::vector<int64_t> teachers;
    };
    int64_t id = 0;
    std::string senderName;
    std::vector<TeacherGroup> teacherGroups;
    std::vector<int64_t> classes;
};

// A receipt a notice asked for: the receiver, and when they confirmed.
struct NoticeReceipt {
    int64_t person = 0;
    std::string name;
    int64_t confirmedMs = 0; // 0: not confirmed
    double confirmedMinutesAgo = -1; // seeded: < 0 for not confirmed
};

// A school notice, homework or evaluation the account has received, and the receipts it
// asked of its receivers (the account among them).
struct ReceivedItem {
    int64_t id = 0;
    int32_t kind = 1; // 1 notice, 2 homework, 4 evaluation
    int32_t subject = 0; // homework: the subject's code ("subject" in the seed)
    std::string sender, content;
    double minutesAgo = 0;
    std::string createtime; // local time "yyyy-MM-dd HH:mm:ss", set with the messages' times
    int32_t isReceipt = 0;
    std::vector<NoticeReceipt> receipts;
};

// A school notice, homework or evaluation an account sent in the run, kept for its sent
// list and detail: the request as read, and the paths at which the HTTP server serves
// its pictures and its voice.
struct SentNotice {
    int64_t id = 0;
    int64_t sender = 0; // the account's user id
    NoticeSendBody request;
    std::vector<std::string> pictures;
    std::string voice;
    // What the detail (0x6111) tells besides the request: when it was sent, each
    // picture's thumbnail path (the picture's own when there is none), the scheduled
    // time (0: none) and the receipts asked for.
    using Receipt = NoticeReceipt;
    int64_t createMs = 0;
    std::vector<std::string> thumbnails;
    int64_t scheduleMs = 0;
    std::vector<Receipt> receipts;
    // A seeded item's age, schedule and media names, made into times and served files
    // when the school starts.
    bool seeded = false;
    double minutesAgo = 0;
    double scheduledInMinutes = 0;
    std::vector<std::string> pictureNames;
    std::string voiceName;
};

// A custom group an account made: listed with its contacts (group type 1).
struct CustomGroup {
    int64_t id = 0;
    std::string name;
    std::vector<int64_t> members;
};

// ---- Favourites and group-send states ----
// A favourites folder of an account as the server keeps it: the seed's, then what the
// run changed (folders added, renamed and deleted, messages put in and taken out).
struct FavoriteFolder {
    int64_t id = 0;
    std::string name;
    bool preset = false; // given in the activation reply
    std::vector<Message> messages;
};

// The canned replies a parent can give to a group send.
bool isQuickReply(const std::string& text) {
    return text == "老师您辛苦了。" || text == "谢谢老师关心。" || text == "已收到，谢谢老师。";
}

// An account's privacy switches as it last set them (0x1235), each byte as it came: the
// profile (0x1238) answers them, and a number search (0x1208) the first. All off until set.
struct PrivacySwitches {
    int8_t addFriendCheck = 0;   // adding the account as a friend needs a greeting
    int8_t searchPhoneCheck = 0; // the account can be found by its number
    int8_t teacherPhoneShow = 0; // its students' parents may see its number
};

struct Account {
    std::string phone, password, smsCode, name, pinyin, birthday, signature, avatar;
    std::vector<NoticeSchool> noticeSchools;
    std::vector<ReceivedItem> received; // newest first
    int64_t userId = 0;
    int8_t sex = 0;
    int32_t topicCount = 0;
    json teachInfos = json::array();
    json identities = json::array();
    // The service id of the identity the app last chose (/sid/updateInfo.do) or asked for
    // its received items by: the receiver those items name, as the app keeps only what
    // names its current identity. 0: the first identity's.
    int64_t identityServed = 0;
    json popupAd; // the pop-up ad it is shown ({"imageUrl", "url"}); null: none
    std::vector<int64_t> classes, colleagues;
    std::vector<CustomGroup> customGroups;
    // Persons of the school who are friends of the account's own making (not preset:
    // they can be deleted), and the persons asking to become one, with their greeting.
    std::vector<int64_t> friends;
    struct FriendRequest {
        int64_t from = 0;
        std::string text;
    };
    std::vector<FriendRequest> requests;
    std::vector<Message> inbox; // what its pulls answer from, by rising id
    std::vector<CloudSession> sessions;
    std::vector<FavoriteFolder> favorites; // in the order made
    // The remark names the account gave persons (0x1245), by user id, for its later lists.
    std::map<int64_t, std::string> aliases;
    PrivacySwitches privacy;
    std::set<std::string> devices; // the devices it signed in on
    std::string lastDeviceId;
    int64_t lastLoginMs = 0;
};

struct SchoolClass {
    int64_t id = 0;
    std::string name;
    std::vector<int64_t> members;
};

struct Person {
    int64_t id = 0;
    std::string kind; // "parent", "student" or "teacher" (of another school)
    std::string name, pinyin, alias, phone, reply, birthday, signature;
    // The canned reply the parent gives to the account's group sends; none when empty.
    std::string quickReply;
    int8_t sex = 0;
    int64_t child = 0;
    int32_t flowers = 0; // the red flowers of a parent (0x210B)
    bool confirmsRequests = false; // asks for a greeting with a contact request (0x1208)
};

// A public account that sends news items to the accounts following it; it is in their
// contact lists, and its news items wait for their pulls.
struct PubAccount {
    int64_t id = 0;
    std::string name, pinyin, signature;
    std::vector<int64_t> followers;
    // Every article's picture ("/media/news-<name>.jpg") and page ("/demo/news/<name>.html").
    struct Article {
        std::string title, picture, page, description;
    };
    std::vector<Article> articles;
};

struct Ticket {
    std::string phone;
    bool verified = false;
};

// ---- Reading the seed ---------------------------------------------------------------------

[[noreturn]] void badSeed(const std::string& what) { throw std::invalid_argument("demo school seed: " + what); }

const json& member(const json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) badSeed(where + " has no \"" + key + "\"");
    return object.at(key);
}

std::string text(const json& object, const char* key, const std::string& where, bool required = true) {
    if (!required && (!object.is_object() || !object.contains(key))) return "";
    const json& value = member(object, key, where);
    if (!value.is_string()) badSeed(where + ": \"" + key + "\" is not a text");
    return value.get<std::string>();
}

int64_t number(const json& object, const char* key, const std::string& where, bool required = true) {
    if (!required && (!object.is_object() || !object.contains(key))) return 0;
    const json& value = member(object, key, where);
    if (!value.is_number_integer()) badSeed(where + ": \"" + key + "\" is not a whole number");
    return value.get<int64_t>();
}

std::vector<int64_t> ids(const json& object, const char* key, const std::string& where) {
    std::vector<int64_t> out;
    if (!object.contains(key)) return out;
    const json& list = object.at(key);
    if (!list.is_array()) badSeed(where + ": \"" + key + "\" is not a list");
    for (const auto& id : list) {
        if (!id.is_number_integer()) badSeed(where + ": \"" + key + "\" holds something other than ids");
        out.push_back(id.get<int64_t>());
    }
    return out;
}

const json& list(const json& object, const char* key, const std::string& where) {
    static const json empty = json::array();
    if (!object.contains(key)) return empty;
    const json& value = object.at(key);
    if (!value.is_array()) badSeed(where + ": \"" + key + "\" is not a list");
    return value;
}

int8_t sessionKind(const std::string& name, const std::string& where) {
    if (name == "person") return kPersonSession;
    if (name == "class") return kClassSession;
    if (name == "group") return kGroupSession;
    badSeed(where + ": unknown session type \"" + name + "\"");
}

// ---- Wire helpers ---------------------------------------------------------------------------

Packet reply(int16_t code, int16_t resultCode = 0) { return FakeMessageServer::replyPacket(code, resultCode); }

Packet failure(int16_t code, int16_t resultCode, const std::string& why) {
    auto packet = reply(code, resultCode);
    packet->appendUTF8String(why);
    return packet;
}

void writeRecord(MISMessagePacket& p, const Message& m) {
    p.appendLong(m.id);
    p.appendLong(m.sender);
    p.appendByte(m.sessionType);
    p.appendLong(m.sessionId);
    p.appendInt(m.contentType);
    if (m.contentType & kVoiceContent) p.appendInt(m.length);
    p.appendLong(m.timeMs);
    p.appendInt(static_cast<int32_t>(m.content.size()));
    p.appendData(reinterpret_cast<const uint8_t*>(m.content.data()), m.content.size());
    p.appendByte(0); // reply byte: not replied
    p.appendByte(0); // not silent
}

// The records of a list, at most 127 of them (the count is one signed byte).
void writeRecords(MISMessagePacket& p, const std::vector<Message>& messages) {
    p.appendByte(static_cast<int8_t>(messages.size()));
    for (const auto& m : messages) writeRecord(p, m);
}

void writeTexts(MISMessagePacket& p, const std::vector<std::string>& texts) {
    p.appendInt(static_cast<int32_t>(texts.size()));
    for (const auto& t : texts) p.appendUTF8String(t);
}

void writeTeachInfos(MISMessagePacket& p, const json& infos) {
    p.appendInt(static_cast<int32_t>(infos.size()));
    for (const auto& info : infos) {
        for (const char* key : {"school", "leadClass", "teachClass", "subject"})
            p.appendUTF8String(info.value(key, std::string()));
    }
}

std::string describe(int16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(static_cast<uint16_t>(code)));
    return text;
}

std::string joined(const std::vector<int64_t>& ids) {
    std::string out;
    for (int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

} // namespace

// ---- The school's state ----------------------------------------------------------------------

struct DemoSchool::State {
    std::mutex mutex; // guards everything below
    std::string schoolName;
    json splash;
    std::string baseURL; // of the HTTP server, for the seed's addresses that start with "/"
    // What the HTTP server serves by path besides its answers: the seed's pictures and
    // the avatars sent in, with their content types.
    std::map<std::string, std::pair<std::string, std::string>> files;
    // The seed's photos, drawn as JPEG on their first fetch and kept in `files` from
    // then on: drawing every scene up front kept the server from saying its addresses
    // for many seconds on a slow machine, and most of them are never fetched.
    struct ScenePicture {
        DemoScene scene;
        int width = 0;
        int height = 0;
    };
    std::map<std::string, ScenePicture> scenePictures;
    void addScenePicture(const std::string& path, const DemoScene& scene, int width, int height) {
        files.erase(path);
        scenePictures[path] = {scene, width, height};
    }
    int avatarCount = 0;
    DemoPlainAnswers plain;
    // The class-circle forums of the seed's "forums".
    std::unique_ptr<DemoSchoolForums> forums;
    // The campus web pages and the app centre's partner app.
    DemoSchoolCampus campus;
    // Further entries of the campus banner reply (setExtraBanners).
    size_t extraBanners = 0;
    // Further parents of every contact list and the bytes of each one's name (setExtraParents).
    size_t extraParents = 0;
    size_t extraParentNameBytes = 0;
    int8_t notifyTime[4] = {-1, -1, -1, -1};
    int8_t smartSilent = 0;
    std::vector<Account> accounts;
    std::vector<SchoolClass> classes;
    std::vector<Person> people;
    std::vector<PubAccount> pubAccounts;
    bool timesSet = false;

    std::map<std::string, Ticket> tickets;
    int ticketCount = 0;
    int sidCount = 0;
    std::map<int, int64_t> signedIn; // connection → account user id
    int64_t nextMessageId = 100001;
    int64_t nextCopyId = 500001;
    // Favourites folders made in the run; every message an account sent in the run, by
    // its server id, with the people it reached.
    int64_t nextFolderId = 70001;
    struct SentCopies {
        int64_t sender = 0;
        std::vector<int64_t> reached;
    };
    std::map<int64_t, SentCopies> sentCopies;
    // School notices sent in the run, in order, and the id the next one takes.
    std::vector<SentNotice> sentNotices;
    int64_t nextNoticeId = 800001;
    // The clock when the school started serving, which the seeded notices count back from.
    int64_t noticeClockMs = 0;

    std::set<int16_t> heldCodes;
    struct Held {
        int16_t code;
        int connection;
        Packets packets;
    };
    std::vector<Held> held;

    std::function<void(const std::string&)> log;
    std::function<double()> now = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    FakeMessageServer* messages = nullptr;

    // ---- lookups ----
    Account* accountById(int64_t userId) {
        for (auto& a : accounts)
            if (a.userId == userId) return &a;
        return nullptr;
    }
    Account* accountByPhone(const std::string& phone) {
        for (auto& a : accounts)
            if (a.phone == phone) return &a;
        return nullptr;
    }
    Person* person(int64_t id) {
        for (auto& p : people)
            if (p.id == id) return &p;
        return nullptr;
    }
    SchoolClass* schoolClass(int64_t id) {
        for (auto& c : classes)
            if (c.id == id) return &c;
        return nullptr;
    }
    Account* signedInOn(int connection) {
        auto found = signedIn.find(connection);
        return found == signedIn.end() ? nullptr : accountById(found->second);
    }
    std::vector<int> connectionsOf(int64_t userId) const {
        std::vector<int> out;
        for (const auto& [connection, id] : signedIn)
            if (id == userId) out.push_back(connection);
        return out;
    }
    int64_t nowMs() const { return static_cast<int64_t>(now() * 1000); }
    void say(const std::string& line) const {
        if (log) log(line);
    }

    // The classes a child is in, by name.
    std::vector<std::string> classNamesOf(int64_t id) const {
        std::vector<std::string> names;
        for (const auto& c : classes)
            if (std::find(c.members.begin(), c.members.end(), id) != c.members.end()) names.push_back(c.name);
        return names;
    }

    // ---- the seed ----
    void load(const std::string& seedText) {
        const json seed = json::parse(seedText, nullptr, false);
        if (seed.is_discarded() || !seed.is_object()) badSeed("not a JSON object");
        schoolName = text(member(seed, "school", "the seed"), "name", "school");

        for (const auto& c : list(seed, "classes", "the seed")) {
            SchoolClass made;
            made.id = number(c, "id", "a class");
            made.name = text(c, "name", "class " + std::to_string(made.id));
            made.members = ids(c, "members", made.name);
            classes.push_back(std::move(made));
        }
        for (const auto& p : list(seed, "people", "the seed")) {
            Person made;
            made.id = number(p, "id", "a person");
            const std::string where = "person " + std::to_string(made.id);
            made.kind = text(p, "kind", where);
            if (made.kind != "parent" && made.kind != "student" && made.kind != "teacher")
                badSeed(where + ": kind is none of parent, student and teacher");
            made.name = text(p, "name", where);
            made.pinyin = text(p, "pinyin", where, false);
            made.alias = text(p, "alias", where, false);
            made.phone = text(p, "phone", where, false);
            made.reply = text(p, "reply", where, false);
            made.quickReply = text(p, "quickReply", where, false);
            if (!made.quickReply.empty() && !isQuickReply(made.quickReply))
                badSeed(where + ": a quick reply is one of the three canned replies");
            made.birthday = text(p, "birthday", where, false);
            made.signature = text(p, "signature", where, false);
            made.sex = static_cast<int8_t>(number(p, "sex", where, false));
            made.child = number(p, "child", where, false);
            made.flowers = static_cast<int32_t>(number(p, "flowers", where, false));
            made.confirmsRequests = p.value("confirmsRequests", false);
            people.push_back(std::move(made));
        }
        for (const auto& a : list(seed, "accounts", "the seed")) {
            Account made;
            made.phone = text(a, "phone", "an account");
            const std::string where = "account " + made.phone;
            made.password = text(a, "password", where);
            made.smsCode = text(a, "smsCode", where, false);
            made.userId = number(a, "userId", where);
            made.name = text(a, "name", where);
            made.pinyin = text(a, "pinyin", where, false);
            made.birthday = text(a, "birthday", where, false);
            made.signature = text(a, "signature", where, false);
            made.avatar = text(a, "avatar", where, false);
            made.sex = static_cast<int8_t>(number(a, "sex", where, false));
            made.topicCount = static_cast<int32_t>(number(a, "topicCount", where, false));
            made.teachInfos = list(a, "teachInfos", where);
            made.identities = list(a, "identities", where);
            if (made.identities.empty()) badSeed(where + " has no identity");
            made.classes = ids(a, "classes", where);
            made.colleagues = ids(a, "colleagues", where);
            for (const auto& g : list(a, "customGroups", where)) {
                CustomGroup group;
                group.id = number(g, "id", where + " customGroups");
                group.name = text(g, "name", where + " custom group " + std::to_string(group.id));
                group.members = ids(g, "members", group.name);
                made.customGroups.push_back(std::move(group));
            }
            made.friends = ids(a, "friends", where);
            for (const auto& r : list(a, "requests", where)) {
                Account::FriendRequest request;
                request.from = number(r, "from", where + " requests");
                request.text = text(r, "text", where + " requests", false);
                made.requests.push_back(std::move(request));
            }
            for (const auto& n : list(a, "noticeSchools", where)) {
                NoticeSchool school;
                school.id = number(n, "schoolId", where + " noticeSchools");
                const std::string at = where + " notice school " + std::to_string(school.id);
                school.senderName = text(n, "senderName", at);
                for (const auto& g : list(n, "teacherGroups", at)) {
                    NoticeSchool::TeacherGroup group;
                    group.id = number(g, "id", at);
                    group.name = text(g, "name", at);
                    group.teachers = ids(g, "teachers", at);
                    school.teacherGroups.push_back(std::move(group));
                }
                school.classes = ids(n, "classes", at);
                made.noticeSchools.push_back(std::move(school));
            }
            if (a.contains("popupAd")) {
                made.popupAd = a.at("popupAd");
                if (!made.popupAd.is_object()) badSeed(where + ": \"popupAd\" is not an object");
                text(made.popupAd, "imageUrl", where + " popupAd");
            }
            accounts.push_back(std::move(made));
        }
        // Messages after every account exists. Their ids rise with their times, the
        // history's first and the waiting messages' after them, so that a pull from any
        // cursor finds what still waits.
        const json& seededAccounts = list(seed, "accounts", "the seed");
        for (size_t i = 0; i < accounts.size(); ++i) {
            Account& account = accounts[i];
            const std::string where = "account " + account.phone;
            for (const auto& s : list(seededAccounts[i], "history", where)) {
                CloudSession session;
                session.type = sessionKind(text(s, "type", where), where);
                session.ids = ids(s, "ids", where);
                if (session.ids.empty()) badSeed(where + ": a history session without ids");
                for (const auto& m : list(s, "messages", where)) {
                    Message message = seededMessage(m, where);
                    message.sessionType = session.type;
                    message.sessionId = session.ids.front();
                    session.messages.push_back(std::move(message));
                }
                oldestFirst(session.messages);
                account.sessions.push_back(std::move(session));
            }
            for (const auto& f : list(seededAccounts[i], "favorites", where)) {
                FavoriteFolder folder;
                folder.id = number(f, "id", where + " favorites");
                folder.name = text(f, "name", where + " favorite " + std::to_string(folder.id));
                folder.preset = f.value("preset", false);
                for (const auto& m : list(f, "messages", where + " favorite " + folder.name)) {
                    Message message = seededMessage(m, where + " favorite " + folder.name);
                    message.id = number(m, "id", where + " favorite " + folder.name);
                    message.sessionId = message.sender;
                    folder.messages.push_back(std::move(message));
                }
                account.favorites.push_back(std::move(folder));
            }
            for (const auto& m : list(seededAccounts[i], "waiting", where)) {
                Message message = seededMessage(m, where);
                message.sessionId = message.sender;
                account.inbox.push_back(std::move(message));
            }
            oldestFirst(account.inbox);
            // Received items, whose receipts may name any account.
            for (const auto& r : list(seededAccounts[i], "received", where)) {
                ReceivedItem item;
                item.kind = static_cast<int32_t>(number(r, "kind", where + " received"));
                if (item.kind != 1 && item.kind != 2 && item.kind != 4)
                    badSeed(where + ": a received item's kind is 1, 2 or 4");
                item.sender = text(r, "sender", where + " received");
                item.content = text(r, "text", where + " received");
                const json& minutes = member(r, "minutesAgo", where + " received");
                if (!minutes.is_number()) badSeed(where + ": \"minutesAgo\" is not a number");
                item.minutesAgo = minutes.get<double>();
                if (r.contains("subject")) item.subject = static_cast<int32_t>(number(r, "subject", where + " received"));
                item.isReceipt = static_cast<int32_t>(number(r, "isReceipt", where + " received", false));
                item.receipts = seededReceipts(r, where + " received");
                account.received.push_back(std::move(item));
            }
            std::stable_sort(account.received.begin(), account.received.end(),
                             [](const ReceivedItem& x, const ReceivedItem& y) { return x.minutesAgo < y.minutesAgo; });
            for (size_t k = 0; k < account.received.size(); ++k)
                account.received[k].id = static_cast<int64_t>(800000 + account.received.size() - k);
        }
        loadPubAccounts(seed);
        loadSentNotices(seed);
        for (auto& account : accounts)
            for (auto& session : account.sessions)
                for (auto& m : session.messages) m.id = nextMessageId++;
        for (auto& account : accounts)
            for (auto& m : account.inbox) m.id = nextMessageId++;

        if (seed.contains("settings")) {
            const json& settings = seed.at("settings");
            const std::vector<int64_t> window = ids(settings, "notifyTime", "settings");
            if (!window.empty() && window.size() != 4) badSeed("settings: notifyTime has not four values");
            for (size_t i = 0; i < window.size(); ++i) notifyTime[i] = static_cast<int8_t>(window[i]);
            smartSilent = static_cast<int8_t>(number(settings, "smartSilent", "settings", false));
        }
        forums = std::make_unique<DemoSchoolForums>(seed.contains("forums") ? seed.at("forums") : json::array());
        const json& http = member(seed, "http", "the seed");
        splash = member(http, "splash", "http");
        if (!splash.is_object()) badSeed("http: \"splash\" is not an object");
    }

    // The public accounts and their news items, which wait in their followers' inboxes.
    void loadPubAccounts(const json& seed) {
        if (!seed.contains("pubAccounts")) return;
        for (const auto& p : list(seed, "pubAccounts", "the seed")) {
            PubAccount made;
            made.id = number(p, "id", "a public account");
            const std::string where = "public account " + std::to_string(made.id);
            made.name = text(p, "name", where);
            made.pinyin = text(p, "pinyin", where, false);
            made.signature = text(p, "signature", where, false);
            made.followers = ids(p, "followers", where);
            for (const auto& n : list(p, "news", where)) {
                Message message;
                message.sender = made.id;
                message.sessionId = made.id;
                message.contentType = kNewsContent;
                const int64_t tmpl = number(n, "template", where + " news");
                if (tmpl < 1 || tmpl > 6) badSeed(where + ": a news item's template is 1 to 6");
                json articles = json::array();
                for (const auto& a : list(n, "articles", where + " news")) {
                    PubAccount::Article article;
                    article.title = text(a, "title", where + " article");
                    article.picture = text(a, "picture", where + " article");
                    article.page = text(a, "page", where + " article");
                    article.description = text(a, "description", where + " article", false);
                    if (!isPlainMediaName(article.picture) || !isPlainMediaName(article.page))
                        badSeed(where + ": an article's picture and page are letters, digits and \"-\"");
                    articles.push_back({{"title", article.title},
                                        {"picUrl", "/media/news-" + article.picture + ".jpg"},
                                        {"url", "/demo/news/" + article.page + ".html"},
                                        {"description", article.description}});
                    made.articles.push_back(std::move(article));
                }
                if (articles.empty()) badSeed(where + ": a news item without articles");
                message.news = {{"template", tmpl}, {"articleCount", articles.size()}, {"articles", articles}};
                const json& minutes = member(n, "minutesAgo", where + " news");
                if (!minutes.is_number()) badSeed(where + ": \"minutesAgo\" is not a number");
                message.minutesAgo = minutes.get<double>();
                for (int64_t follower : made.followers) {
                    Account* account = accountById(follower);
                    if (!account) badSeed(where + ": follower " + std::to_string(follower) + " is no account");
                    account->inbox.push_back(message);
                }
            }
            pubAccounts.push_back(std::move(made));
        }
        for (auto& account : accounts) oldestFirst(account.inbox);
    }

    // A seeded news item's content: its paths as addresses of the HTTP server.
    std::string newsContent(const json& news) const {
        json content = news;
        for (auto& article : content["articles"]) {
            article["picUrl"] = address(article["picUrl"].get<std::string>());
            article["url"] = address(article["url"].get<std::string>());
        }
        return content.dump();
    }

    // A seeded file's name, which goes into an address: letters, digits and "-".
    static bool isPlainMediaName(const std::string& name) {
        return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
        });
    }
    static Message seededMessage(const json& m, const std::string& where) {
        Message message;
        message.sender = number(m, "from", where);
        // A text, a picture ("picture": its name), a voice ("voice": its name, with its
        // "seconds") or a flower ("flower": true).
        if (m.contains("voice")) {
            message.contentType = kVoiceContent;
            message.voice = text(m, "voice", where);
            if (!isPlainMediaName(message.voice)) badSeed(where + ": a voice's name is letters, digits and \"-\"");
            const int64_t seconds = number(m, "seconds", where);
            if (seconds < 1 || seconds > 60) badSeed(where + ": a voice lasts 1 to 60 seconds");
            message.length = static_cast<int32_t>(seconds);
        } else if (m.contains("picture")) {
            message.contentType = kPictureContent;
            message.picture = text(m, "picture", where);
            if (!isPlainMediaName(message.picture)) badSeed(where + ": a picture's name is letters, digits and \"-\"");
        } else if (m.contains("flower")) {
            message.contentType = kFlowerContent;
            message.content = "发小红花";
        } else {
            message.content = text(m, "text", where);
        }
        const json& minutes = member(m, "minutesAgo", where);
        if (!minutes.is_number()) badSeed(where + ": \"minutesAgo\" is not a number");
        message.minutesAgo = minutes.get<double>();
        return message;
    }
    static void oldestFirst(std::vector<Message>& messages) {
        std::stable_sort(messages.begin(), messages.end(),
                         [](const Message& a, const Message& b) { return a.minutesAgo > b.minutesAgo; });
    }

    // The start of the local day that holds `seconds`.
    static double localMidnightBefore(double seconds) {
        const auto when = static_cast<std::time_t>(seconds);
        std::tm local{};
        localtime_r(&when, &local);
        local.tm_hour = 0;
        local.tm_min = 0;
        local.tm_sec = 0;
        local.tm_isdst = -1;
        return static_cast<double>(std::mktime(&local));
    }

    // Gives the seeded messages their times, counted back from the clock, once.
    void setTimes() {
        if (timesSet) return;
        timesSet = true;
        const double base = now();
        auto set = [base](Message& m) { m.timeMs = static_cast<int64_t>((base - m.minutesAgo * 60) * 1000); };
        // The messages that came in during the last day keep to today, also on a run
        // started just after midnight: when one of them would fall before midnight, the
        // whole last day is squeezed into the part of today gone by, in the same order,
        // so the message list looks the same at any hour. Older ones keep their times.
        const auto nowMs = static_cast<int64_t>(base * 1000);
        const auto dayStartMs = static_cast<int64_t>(localMidnightBefore(base) * 1000) + 1000;
        const int64_t windowMs = 24 * 3600 * 1000;
        auto setWaiting = [&](std::vector<Message>& inbox) {
            for (auto& m : inbox) set(m);
            const auto inWindow = [&](const Message& m) { return m.timeMs > nowMs - windowMs; };
            const bool beforeToday = std::any_of(inbox.begin(), inbox.end(),
                                                 [&](const Message& m) { return inWindow(m) && m.timeMs < dayStartMs; });
            if (!beforeToday || nowMs <= dayStartMs) return;
            for (auto& m : inbox) {
                if (!inWindow(m)) continue;
                const double share = static_cast<double>(m.timeMs - (nowMs - windowMs)) / static_cast<double>(windowMs);
                m.timeMs = dayStartMs + static_cast<int64_t>(share * static_cast<double>(nowMs - dayStartMs));
            }
        };
        for (auto& account : accounts) {
            for (auto& session : account.sessions)
                for (auto& m : session.messages) set(m);
            setWaiting(account.inbox);
            for (auto& folder : account.favorites)
                for (auto& m : folder.messages) set(m);
            for (auto& item : account.received) {
                const std::time_t when = static_cast<std::time_t>(base - item.minutesAgo * 60);
                std::tm local{};
                localtime_r(&when, &local);
                char text[32];
                std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
                item.createtime = text;
            }
        }
    }

    // 0x6105: a page of the account's received items of one kind, newest first: newer
    // than the id given (mode 1, every one for 0) or older (mode 2).
    Packets receivedItems(Account& account, const Request& request) {
        auto body = request.body();
        int8_t mode = 0, count = 0;
        int64_t boundary = 0, identity = 0;
        int32_t kind = 0;
        const bool whole = MISMessagePacket::readGuarded([&] {
            identity = body->readLong();
            mode = body->readByte();
            boundary = body->readLong();
            count = body->readByte();
            kind = body->readInt();
        });
        if (!whole) {
            say("0x6105: cut short, refused");
            return {failure(0x6106, 1, "请求不完整")};
        }
        setTimes();
        if (identity != 0) account.identityServed = identity;
        std::vector<const ReceivedItem*> page;
        for (const auto& item : account.received) {
            if (item.kind != kind) continue;
            const bool wanted = mode == 2 ? item.id < boundary : (boundary == 0 || item.id > boundary);
            if (wanted && static_cast<int>(page.size()) < std::max<int>(count, 0)) page.push_back(&item);
        }
        auto packet = reply(0x6106);
        packet->appendByte(mode);
        packet->appendByte(static_cast<int8_t>(page.size()));
        for (const auto* item : page) appendReceivedItem(*packet, account, *item);
        packet->appendInt(static_cast<int32_t>(page.size()));
        packet->appendInt(kind);
        say("0x6105 " + std::to_string(account.userId) + ": " + std::to_string(page.size()) + " received item(s) of kind " +
            std::to_string(kind));
        return {packet};
    }

    // ---- received items: one as the list (0x6106) and the push (0x6107) lay it out ----
    static void appendReceivedItem(MISMessagePacket& packet, const Account& account, const ReceivedItem& item) {
        packet.appendLong(item.id);
        packet.appendInt(item.kind);
        packet.appendInt(item.kind == 1 ? -1 : item.subject); // a notice has no subject
        packet.appendUTF8String(item.sender);
        packet.appendUTF8String(account.name);
        packet.appendUTF8String(item.createtime);
        packet.appendInt(1); // text
        MISByteField::appendText(packet, item.content);
        // The receipts given so far (none when none was asked).
        packet.appendInt(static_cast<int32_t>(std::count_if(item.receipts.begin(), item.receipts.end(), [](const auto& r) {
            return r.confirmedMinutesAgo >= 0;
        })));
        packet.appendLong(servedIdentity(account));
    }

    // The service id its received items are addressed to.
    static int64_t servedIdentity(const Account& account) {
        if (account.identityServed != 0) return account.identityServed;
        return account.identities.empty() ? account.userId
                                          : serviceId(account.identities.front().value("zuq_userid", std::string()));
    }
    static int64_t serviceId(const std::string& text) {
        int64_t id = 0;
        std::from_chars(text.data(), text.data() + text.size(), id);
        return id;
    }

    // A new received item, newest of the account's, kept for its lists and detail and
    // pushed (0x6107) where it is signed in; its id is above every one it holds.
    int64_t receiveItem(Account& account, ReceivedItem item) {
        setTimes();
        if (noticeClockMs == 0) noticeClockMs = nowMs();
        int64_t id = 800000;
        for (const auto& held : account.received) id = std::max(id, held.id);
        item.id = id + 1;
        const double at = now();
        // Minutes before the school's notice clock, as the detail counts them.
        item.minutesAgo = (static_cast<double>(noticeClockMs) - at * 1000) / 60000;
        const std::time_t when = static_cast<std::time_t>(at);
        std::tm local{};
        localtime_r(&when, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        item.createtime = text;
        account.received.insert(account.received.begin(), item);
        for (int connection : connectionsOf(account.userId)) {
            if (!messages) break;
            auto packet = reply(0x6107);
            appendReceivedItem(*packet, account, item);
            messages->pushTo(connection, packet);
        }
        say("0x6107 to " + std::to_string(account.userId) + ": received item " + std::to_string(item.id) +
            " of kind " + std::to_string(item.kind));
        return item.id;
    }

    // 0x6103: the item is kept with a new id, its pictures and voice served over HTTP.
    Packets sendNotice(Account& account, const Request& request) {
        const NoticeSendBody sent = readNoticeSendBody(*request.body());
        const std::string who = "0x6103 " + std::to_string(account.userId);
        if (!sent.whole) {
            say(who + ": cut short, refused");
            return {failure(0x6104, 1, "请求不完整")};
        }
        SentNotice item;
        item.id = nextNoticeId++;
        item.sender = account.userId;
        const std::string base = "/notices/" + std::to_string(item.id);
        for (size_t i = 0; i < sent.images.size(); ++i) {
            const std::string path = base + "-" + std::to_string(i + 1) + ".webp";
            files[path] = {sent.images[i], "image/webp"};
            item.pictures.push_back(path);
        }
        if (!sent.voice.empty()) {
            item.voice = base + ".amr";
            files[item.voice] = {sent.voice, "audio/amr"};
        }
        say(who + ": notice " + std::to_string(item.id) + " of kind " + std::to_string(sent.messageType) + " to " +
            sent.receiverName + ", " + std::to_string(item.pictures.size()) + " picture(s)" +
            (item.voice.empty() ? "" : ", voice at " + item.voice) +
            (sent.oldSendMsgID ? ", forwarding " + std::to_string(sent.oldSendMsgID) : ""));
        item.request = sent;
        item.createMs = nowMs();
        item.thumbnails = item.pictures;
        item.scheduleMs = sent.datetime;
        auto packet = reply(0x6104);
        packet->appendLong(item.id);
        sentNotices.push_back(std::move(item));
        return {packet};
    }

    // ---- Sent notices of the seed and the detail of any notice ----
    // An account's seeded sent items ("sentNotices": kind, text, receivers, minutesAgo;
    // optional subject, isReceipt, receipts of persons with the minutes since they
    // confirmed, pictures and a voice by name, scheduledInMinutes), kept with those sent
    // in the run; their ids count from 700001, oldest first, below the run's.
    void loadSentNotices(const json& seed) {
        std::vector<SentNotice> seeded;
        const json& seededAccounts = list(seed, "accounts", "the seed");
        for (size_t i = 0; i < accounts.size(); ++i) {
            const Account& account = accounts[i];
            const std::string where = "account " + account.phone + " sentNotices";
            for (const auto& n : list(seededAccounts[i], "sentNotices", where)) {
                SentNotice item;
                item.seeded = true;
                item.sender = account.userId;
                NoticeSendBody& r = item.request;
                r.messageType = static_cast<int32_t>(number(n, "kind", where));
                if (r.messageType != 1 && r.messageType != 2 && r.messageType != 4)
                    badSeed(where + ": a sent item's kind is 1, 2 or 4");
                r.homeworkType = static_cast<int32_t>(number(n, "subject", where, false));
                r.content = text(n, "text", where);
                r.receiverName = text(n, "receivers", where);
                r.senderName = account.noticeSchools.empty() ? account.name : account.noticeSchools.front().senderName;
                r.isReceipt = static_cast<int32_t>(number(n, "isReceipt", where, false));
                const json& minutes = member(n, "minutesAgo", where);
                if (!minutes.is_number()) badSeed(where + ": \"minutesAgo\" is not a number");
                item.minutesAgo = minutes.get<double>();
                if (n.contains("scheduledInMinutes")) {
                    if (!n.at("scheduledInMinutes").is_number()) badSeed(where + ": \"scheduledInMinutes\" is not a number");
                    item.scheduledInMinutes = n.at("scheduledInMinutes").get<double>();
                }
                for (const auto& picture : list(n, "pictures", where)) {
                    if (!picture.is_string() || !isPlainMediaName(picture.get<std::string>()))
                        badSeed(where + ": a picture's name is letters, digits and \"-\"");
                    item.pictureNames.push_back(picture.get<std::string>());
                }
                if (n.contains("voice")) {
                    item.voiceName = text(n, "voice", where);
                    if (!isPlainMediaName(item.voiceName)) badSeed(where + ": a voice's name is letters, digits and \"-\"");
                    const int64_t seconds = number(n, "seconds", where);
                    if (seconds < 1 || seconds > 60) badSeed(where + ": a voice lasts 1 to 60 seconds");
                    r.voiceLength = static_cast<int32_t>(seconds);
                }
                r.contentType = item.pictureNames.empty() ? (item.voiceName.empty() ? 1 : 3)
                                                          : (item.voiceName.empty() ? 2 : 4);
                item.receipts = seededReceipts(n, where);
                seeded.push_back(std::move(item));
            }
        }
        std::stable_sort(seeded.begin(), seeded.end(),
                         [](const SentNotice& a, const SentNotice& b) { return a.minutesAgo > b.minutesAgo; });
        int64_t id = 700001;
        for (auto& item : seeded) item.id = id++;
        sentNotices.insert(sentNotices.begin(), seeded.begin(), seeded.end());
    }

    // A seeded item's receipts ("receipts": persons or accounts of the school, each with
    // the minutes since they confirmed, none while not confirmed).
    std::vector<NoticeReceipt> seededReceipts(const json& item, const std::string& where) {
        std::vector<NoticeReceipt> receipts;
        for (const auto& receipt : list(item, "receipts", where)) {
            NoticeReceipt made;
            made.person = number(receipt, "person", where + " receipts");
            const Person* who = person(made.person);
            const Account* colleague = accountById(made.person);
            if (!who && !colleague) badSeed(where + ": a receipt of nobody the school knows");
            made.name = who ? (who->alias.empty() ? who->name : who->alias) : colleague->name;
            if (receipt.contains("confirmedMinutesAgo")) {
                if (!receipt.at("confirmedMinutesAgo").is_number())
                    badSeed(where + ": \"confirmedMinutesAgo\" is not a number");
                made.confirmedMinutesAgo = receipt.at("confirmedMinutesAgo").get<double>();
            }
            receipts.push_back(std::move(made));
        }
        return receipts;
    }

    // The seeded sent items' times, counted back from the clock, and their files: a
    // thumbnail and a picture per name (JPEG), a tone of the voice's length (AMR).
    void serveSentNotices() {
        noticeClockMs = nowMs();
        for (auto& item : sentNotices) {
            if (!item.seeded) continue;
            item.createMs = noticeClockMs - static_cast<int64_t>(item.minutesAgo * 60000);
            if (item.scheduledInMinutes > 0)
                item.scheduleMs = noticeClockMs + static_cast<int64_t>(item.scheduledInMinutes * 60000);
            for (auto& receipt : item.receipts)
                if (receipt.confirmedMinutesAgo >= 0)
                    receipt.confirmedMs = noticeClockMs - static_cast<int64_t>(receipt.confirmedMinutesAgo * 60000);
            const std::string base = "/notices/" + std::to_string(item.id);
            item.pictures.clear();
            item.thumbnails.clear();
            for (size_t i = 0; i < item.pictureNames.size(); ++i) {
                const DemoScene scene = demoSceneNamed(item.pictureNames[i]);
                const std::string big = base + "-" + std::to_string(i + 1) + ".jpg";
                const std::string thumb = base + "-" + std::to_string(i + 1) + "-thumb.jpg";
                addScenePicture(big, scene, 1200, 900);
                addScenePicture(thumb, scene, 160, 120);
                item.pictures.push_back(big);
                item.thumbnails.push_back(thumb);
            }
            if (!item.voiceName.empty()) {
                item.voice = base + ".amr";
                const auto pcm = testsupport::pcmBytes(
                    testsupport::tone(static_cast<size_t>(item.request.voiceLength) * 8000, 440, 0.4));
                files[item.voice] = {QXAudioConvert::amrDataFromWaveData(pcm).value_or(""), "audio/amr"};
            }
        }
    }

    // 0x6111: the detail of one of the account's sent items (by sent id) or received
    // items (by received id); another id is refused with "消息不存在".
    Packets noticeDetail(Account& account, const Request& request) {
        auto body = request.body();
        int64_t sentId = 0, receivedId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] {
            body->readLong(); // the identity
            sentId = body->readLong();
            receivedId = body->readLong();
        });
        const std::string who = "0x6111 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short, refused");
            return {failure(0x6112, 1, "请求不完整")};
        }
        auto packet = reply(0x6112);
        if (sentId != 0) {
            const SentNotice* found = nullptr;
            for (const auto& item : sentNotices)
                if (item.id == sentId && item.sender == account.userId) found = &item;
            if (!found) {
                say(who + ": no sent notice " + std::to_string(sentId));
                return {failure(0x6112, 1, "消息不存在")};
            }
            const SentNotice& item = *found;
            const NoticeSendBody& r = item.request;
            packet->appendLong(item.id);
            packet->appendLong(0);
            packet->appendByte(static_cast<int8_t>(std::min<size_t>(item.receipts.size(), 127)));
            int32_t confirmed = 0;
            for (size_t i = 0; i < item.receipts.size() && i < 127; ++i) {
                const auto& receipt = item.receipts[i];
                packet->appendLong(item.id * 100 + static_cast<int64_t>(i)); // the receiver's copy
                packet->appendLong(receipt.person);
                packet->appendUTF8String(receipt.name);
                packet->appendUTF8String("");
                packet->appendLong(item.id);
                packet->appendLong(receipt.confirmedMs);
                packet->appendLong(item.createMs);
                packet->appendLong(item.createMs);
                if (receipt.confirmedMs != 0) ++confirmed;
            }
            packet->appendLong(item.createMs);
            MISByteField::appendText(*packet, r.content);
            packet->appendUTF8String(r.receiverName);
            packet->appendInt(r.isReceipt);
            packet->appendInt(confirmed);
            packet->appendUTF8String(r.senderName.empty() ? account.name : r.senderName);
            const size_t pictures = std::min<size_t>(item.pictures.size(), 127);
            packet->appendByte(static_cast<int8_t>(pictures));
            for (size_t i = 0; i < pictures; ++i) {
                packet->appendUTF8String(address(i < item.thumbnails.size() ? item.thumbnails[i] : item.pictures[i]));
                packet->appendUTF8String(address(item.pictures[i]));
            }
            packet->appendUTF8String(item.voice.empty() ? "" : address(item.voice));
            packet->appendInt(item.voice.empty() ? 0 : r.voiceLength);
            packet->appendInt(item.scheduleMs != 0 ? 1 : 0);
            packet->appendLong(item.scheduleMs);
            packet->appendInt(0); // sent from the app
            say(who + ": detail of sent notice " + std::to_string(item.id) + ", " + std::to_string(pictures) +
                " picture(s), " + std::to_string(item.receipts.size()) + " receipt(s)");
            return {packet};
        }
        setTimes();
        for (const auto& item : account.received) {
            if (item.id != receivedId) continue;
            const int64_t createMs = noticeClockMs - static_cast<int64_t>(item.minutesAgo * 60000);
            packet->appendLong(0);
            packet->appendLong(item.id);
            const size_t receipts = std::min<size_t>(item.receipts.size(), 127);
            packet->appendByte(static_cast<int8_t>(receipts));
            int32_t confirmed = 0;
            for (size_t i = 0; i < receipts; ++i) {
                const auto& receipt = item.receipts[i];
                const int64_t confirmedMs =
                    receipt.confirmedMinutesAgo >= 0
                        ? noticeClockMs - static_cast<int64_t>(receipt.confirmedMinutesAgo * 60000)
                        : 0;
                packet->appendLong(item.id * 100 + static_cast<int64_t>(i)); // the receiver's copy
                packet->appendLong(receipt.person);
                packet->appendUTF8String(receipt.name);
                packet->appendUTF8String("");
                packet->appendLong(item.id);
                packet->appendLong(confirmedMs);
                packet->appendLong(createMs);
                packet->appendLong(createMs);
                if (confirmedMs != 0) ++confirmed;
            }
            packet->appendLong(createMs);
            MISByteField::appendText(*packet, item.content);
            packet->appendUTF8String(account.name);
            packet->appendInt(item.isReceipt);
            packet->appendInt(confirmed);
            packet->appendUTF8String(item.sender);
            packet->appendByte(0);
            packet->appendUTF8String("");
            packet->appendInt(0);
            packet->appendInt(0);
            packet->appendLong(0);
            packet->appendInt(1); // from the school's platform
            say(who + ": detail of received notice " + std::to_string(item.id) + ", " + std::to_string(receipts) +
                " receipt(s)");
            return {packet};
        }
        say(who + ": no received notice " + std::to_string(receivedId));
        return {failure(0x6112, 1, "消息不存在")};
    }

    // ---- The account's sent items, and deleting sent and received items ----
    // 0x6109: a page of the account's sent items of one kind (seeded and sent in the
    // run), newest first, at most the count asked: newer than the id given (mode 1,
    // every one for 0) or older (mode 2), each with the asking identity as its sender.
    // An item scheduled for later is "to be sent".
    Packets sentItems(Account& account, const Request& request) {
        auto body = request.body();
        int8_t mode = 0, count = 0;
        int64_t identity = 0, boundary = 0;
        int32_t kind = 0;
        const bool whole = MISMessagePacket::readGuarded([&] {
            identity = body->readLong();
            mode = body->readByte();
            boundary = body->readLong();
            count = body->readByte();
            kind = body->readInt();
        });
        if (!whole) {
            say("0x6109: cut short, refused");
            return {failure(0x6110, 1, "请求不完整")};
        }
        std::vector<const SentNotice*> page;
        for (auto it = sentNotices.rbegin(); it != sentNotices.rend(); ++it) {
            if (it->sender != account.userId || it->request.messageType != kind) continue;
            const bool wanted = mode == 2 ? it->id < boundary : (boundary == 0 || it->id > boundary);
            if (wanted && static_cast<int>(page.size()) < std::max<int>(count, 0)) page.push_back(&*it);
        }
        const int64_t now = nowMs();
        auto packet = reply(0x6110);
        packet->appendByte(mode);
        packet->appendByte(static_cast<int8_t>(page.size()));
        for (const auto* item : page) {
            const NoticeSendBody& r = item->request;
            const std::time_t when = static_cast<std::time_t>(item->createMs / 1000);
            std::tm local{};
            localtime_r(&when, &local);
            char created[32];
            std::strftime(created, sizeof created, "%Y-%m-%d %H:%M:%S", &local);
            packet->appendLong(item->id);
            packet->appendInt(r.messageType);
            packet->appendInt(r.homeworkType);
            packet->appendLong(identity); // the sender: the identity that asks
            packet->appendUTF8String(r.receiverName);
            packet->appendUTF8String(created);
            packet->appendInt(r.contentType);
            MISByteField::appendText(*packet, r.content);
            packet->appendInt(static_cast<int32_t>(std::count_if(item->receipts.begin(), item->receipts.end(),
                                                                 [](const auto& r) { return r.confirmedMs > 0; })));
            packet->appendByte(item->scheduleMs > now ? 1 : 0);
            packet->appendLong(item->scheduleMs);
            packet->appendInt(0); // sent from the app
        }
        say("0x6109 " + std::to_string(account.userId) + ": " + std::to_string(page.size()) + " sent item(s) of kind " +
            std::to_string(kind));
        return {packet};
    }

    // 0x6113: the account's sent items ("originate" ids) and received items ("terminate"
    // ids) go, each with result 0; an id that is not the account's stays, with result 1.
    Packets deleteNotices(Account& account, const Request& request) {
        auto body = request.body();
        std::vector<int64_t> sent, received;
        const bool whole = MISMessagePacket::readGuarded([&] {
            body->readLong(); // the identity
            for (auto* ids : {&sent, &received})
                for (int32_t n = body->readInt(); n > 0; --n) ids->push_back(body->readLong());
        });
        if (!whole) {
            say("0x6113: cut short, refused");
            return {failure(0x6114, 1, "请求不完整")};
        }
        auto packet = reply(0x6114);
        std::string told;
        auto answer = [&](const std::vector<int64_t>& ids, auto& items, auto ownedBy) {
            packet->appendInt(static_cast<int32_t>(ids.size()));
            for (int64_t id : ids) {
                auto found = std::find_if(items.begin(), items.end(),
                                          [&](const auto& item) { return item.id == id && ownedBy(item); });
                const bool gone = found != items.end();
                if (gone) items.erase(found);
                packet->appendLong(id);
                packet->appendByte(gone ? 0 : 1);
                told += " " + std::to_string(id) + (gone ? " deleted" : " not found");
            }
        };
        answer(sent, sentNotices, [&](const SentNotice& item) { return item.sender == account.userId; });
        answer(received, account.received, [](const ReceivedItem&) { return true; });
        say("0x6113 " + std::to_string(account.userId) + ":" + (told.empty() ? " nothing" : told));
        return {packet};
    }

    // ---- conversations ----
    CloudSession& sessionOf(Account& account, int8_t type, const std::vector<int64_t>& sessionIds) {
        for (auto& s : account.sessions)
            if (s.type == type && s.ids == sessionIds) return s;
        account.sessions.push_back(CloudSession{type, sessionIds, {}});
        return account.sessions.back();
    }

    // A message to an account: kept for its pulls and its history, and pushed (0x2103)
    // to the connections where it is signed in, except `skipConnection`, whose pushes the
    // caller sends itself.
    void deliver(Account& to, const Message& message, int skipConnection = 0) {
        to.inbox.push_back(message);
        sessionOf(to, kPersonSession, {message.sender}).messages.push_back(message);
        for (int connection : connectionsOf(to.userId))
            if (connection != skipConnection && messages) messages->pushTo(connection, pushOf(to, {message}));
    }

    Packet pushOf(const Account& to, const std::vector<Message>& list) const {
        auto packet = reply(0x2103);
        packet->appendLong(to.userId);
        writeRecords(*packet, list);
        return packet;
    }

    Message newMessage(int64_t sender, int8_t sessionType, int64_t sessionId, int32_t contentType, std::string content) {
        Message m;
        m.id = nextMessageId++;
        m.sender = sender;
        m.sessionType = sessionType;
        m.sessionId = sessionId;
        m.contentType = contentType;
        m.content = std::move(content);
        m.timeMs = nowMs();
        return m;
    }

    // ---- contact lists ----
    contactwire::ContactList contactListOf(const Account& account) {
        contactwire::ContactList list;
        std::set<int64_t> listed;
        for (int64_t classId : account.classes) {
            const SchoolClass* c = schoolClass(classId);
            if (!c) continue;
            contactwire::Group group;
            group.id = c->id;
            group.type = 0;
            group.name = c->name;
            group.members = c->members;
            list.classes.push_back(group);
            for (int64_t id : c->members) {
                if (!listed.insert(id).second) continue;
                const Person* p = person(id);
                if (!p) continue;
                if (p->kind == "parent") list.parents.push_back(parentRecord(*p));
                else list.students.push_back(studentRecord(*p));
            }
        }
        for (int64_t id : account.colleagues)
            if (const Account* colleague = accountById(id); colleague && listed.insert(id).second)
                list.teachers.push_back(teacherRecord(*colleague));
        // The friends of the account's own making and the requests: not preset.
        for (int64_t id : account.friends)
            if (const Person* p = person(id); p && listed.insert(id).second) addOwnContact(list, *p, 1, "");
        for (const auto& request : account.requests)
            if (const Person* p = person(request.from); p && listed.insert(request.from).second)
                addOwnContact(list, *p, 0, request.text);
        for (const auto& custom : account.customGroups) {
            contactwire::Group group;
            group.id = custom.id;
            group.type = 1;
            group.name = custom.name;
            group.members = custom.members;
            list.groups.push_back(group);
        }
        for (const auto& pub : pubAccounts) {
            if (std::find(pub.followers.begin(), pub.followers.end(), account.userId) == pub.followers.end()) continue;
            contactwire::PubAccount record;
            record.relaId = pub.id + kRelationBase;
            record.accountId = pub.id;
            record.name = pub.name;
            record.pinyin = pub.pinyin;
            record.signature = pub.signature;
            record.preset = 1;
            list.pubAccounts.push_back(record);
        }
        applyAliases(account, list);
        addExtraParents(list);
        return list;
    }

    // The parents of setExtraParents, members of the list's first class (when it has
    // one): ids from 9000001, each named "家长<n>" and then "张" up to the bytes asked for
    // (whole characters only).
    void addExtraParents(contactwire::ContactList& list) const {
        for (size_t i = 0; i < extraParents; ++i) {
            contactwire::Parent r;
            const int64_t id = 9000001 + static_cast<int64_t>(i);
            std::string name = "家长" + std::to_string(i + 1);
            name.reserve(extraParentNameBytes);
            while (name.size() + 3 <= extraParentNameBytes) name += "张";
            fillListed(r, id, name, 2, "jiazhang" + std::to_string(i + 1), "139" + std::to_string(90000000 + i));
            list.parents.push_back(std::move(r));
            if (!list.classes.empty()) list.classes.front().members.push_back(id);
        }
    }

    // What every list record of the school says of a person: a preset contact of level 1,
    // its relation id derived from the user id.
    template <class Record>
    static void fillListed(Record& r, int64_t userId, const std::string& name, int8_t sex, const std::string& pinyin,
                           const std::string& phone) {
        r.relaId = userId + kRelationBase;
        r.userId = userId;
        r.name = name;
        r.sex = sex;
        r.level = 1;
        r.pinyin = pinyin;
        r.friendState = 1;
        r.preset = 1;
        r.phone = phone;
    }

    static contactwire::Person teacherRecord(const Account& a) {
        contactwire::Person t;
        t.type = 1;
        fillListed(t, a.userId, a.name, a.sex, a.pinyin, a.phone);
        t.avatar = a.avatar;
        t.birthday = a.birthday;
        t.signature = a.signature;
        return t;
    }
    contactwire::Parent parentRecord(const Person& p) {
        contactwire::Parent r;
        fillListed(r, p.id, p.name, p.sex, p.pinyin, p.phone);
        r.alias = p.alias;
        if (const Person* child = person(p.child)) {
            r.childVisible = 1;
            r.childId = child->id;
            r.childName = child->name;
            r.childSex = child->sex;
            r.childBirthday = child->birthday;
            r.childInfos = classNamesOf(child->id);
        }
        return r;
    }
    // A person the account made a friend of (state 1) or who asks to be one (state 0,
    // with the greeting), under the record of its kind.
    void addOwnContact(contactwire::ContactList& list, const Person& p, int8_t friendState, const std::string& verify) {
        auto own = [&](contactwire::PersonHead& r) {
            r.preset = 0;
            r.friendState = friendState;
            r.verify = verify;
        };
        if (p.kind == "parent") {
            auto r = parentRecord(p);
            own(r);
            list.parents.push_back(std::move(r));
        } else if (p.kind == "teacher") {
            contactwire::Person t;
            t.type = 1;
            fillListed(t, p.id, p.name, p.sex, p.pinyin, p.phone);
            t.signature = p.signature;
            own(t);
            list.teachers.push_back(std::move(t));
        } else {
            auto r = studentRecord(p);
            own(r);
            list.students.push_back(std::move(r));
        }
    }

    // 0x1239: a contact deleted by its relation id. Only the account's own friends can
    // go; the school's (preset) ones are refused. A deleted friend is in no later list.
    Packets deleteContact(Account& account, const Request& request) {
        auto body = request.body();
        int64_t relaId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] { relaId = body->readLong(); });
        const std::string who = "0x1239 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1240, 1, "请求不完整")};
        }
        const int64_t userId = relaId - kRelationBase;
        auto own = std::find(account.friends.begin(), account.friends.end(), userId);
        if (own != account.friends.end()) {
            account.friends.erase(own);
            say(who + ": friend " + std::to_string(userId) + " deleted");
            auto packet = reply(0x1240);
            packet->appendLong(relaId);
            return {packet};
        }
        const auto listed = contactListOf(account);
        const bool preset = std::any_of(listed.parents.begin(), listed.parents.end(), [&](const auto& r) { return r.relaId == relaId; }) ||
                            std::any_of(listed.students.begin(), listed.students.end(), [&](const auto& r) { return r.relaId == relaId; }) ||
                            std::any_of(listed.teachers.begin(), listed.teachers.end(), [&](const auto& r) { return r.relaId == relaId; }) ||
                            std::any_of(listed.pubAccounts.begin(), listed.pubAccounts.end(), [&](const auto& r) { return r.relaId == relaId; });
        say(who + ": " + std::to_string(relaId) + (preset ? " refused, preset" : " refused, not a contact"));
        return {failure(0x1240, 1, preset ? "不能删除学校分配的联系人" : "联系人不存在")};
    }

    // 0x1241: a custom group of the account's deleted by its id; it is in no later list.
    Packets deleteGroup(Account& account, const Request& request) {
        auto body = request.body();
        int64_t groupId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] { groupId = body->readLong(); });
        const std::string who = "0x1241 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1242, 1, "请求不完整")};
        }
        auto group = std::find_if(account.customGroups.begin(), account.customGroups.end(),
                                  [&](const CustomGroup& g) { return g.id == groupId; });
        if (group == account.customGroups.end()) {
            say(who + ": " + std::to_string(groupId) + " refused, no such group");
            return {failure(0x1242, 1, "群组不存在")};
        }
        account.customGroups.erase(group);
        say(who + ": group " + std::to_string(groupId) + " deleted");
        auto packet = reply(0x1242);
        packet->appendLong(groupId);
        return {packet};
    }

    // ---- search and add by number ----
    // Whether the account's contact list shows the user (as teacher, parent or student).
    bool listsPerson(const Account& account, int64_t userId) {
        const auto listed = contactListOf(account);
        auto has = [&](const auto& records) {
            return std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.userId == userId; });
        };
        return has(listed.teachers) || has(listed.parents) || has(listed.students);
    }

    // 0x1207: the user whose mobile number (or user id) is the text searched: an account or
    // a person of the seed, listed or not; anyone else is not found.
    Packets searchByNumber(Account& account, const Request& request) {
        auto body = request.body();
        std::string searched;
        const bool whole = MISMessagePacket::readGuarded([&] { searched = body->readUTF8String().value_or(""); });
        const std::string who = "0x1207 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1208, 1, "请求不完整")};
        }
        auto matches = [&](int64_t id, const std::string& phone) {
            return !searched.empty() && (phone == searched || std::to_string(id) == searched);
        };
        auto packet = reply(0x1208);
        int64_t found = 0;
        for (const auto& a : accounts)
            if (matches(a.userId, a.phone)) {
                found = a.userId;
                packet->appendLong(a.userId);
                packet->appendUTF8String(a.avatar.empty() ? "" : address(a.avatar));
                packet->appendUTF8String(a.name);
                packet->appendByte(a.sex);
                packet->appendByte(kTeacherRole);
                packet->appendUTF8String(a.signature);
                packet->appendByte(listsPerson(account, a.userId) ? 1 : 0);
                packet->appendByte(a.privacy.addFriendCheck);
                break;
            }
        if (!found)
            for (const auto& p : people)
                if (matches(p.id, p.phone)) {
                    found = p.id;
                    packet->appendLong(p.id);
                    packet->appendUTF8String("");
                    packet->appendUTF8String(p.name);
                    packet->appendByte(p.sex);
                    packet->appendByte(p.kind == "teacher" ? kTeacherRole : p.kind == "parent" ? kParentRole : kStudentRole);
                    packet->appendUTF8String(p.signature);
                    packet->appendByte(listsPerson(account, p.id) ? 1 : 0);
                    packet->appendByte(p.confirmsRequests ? 1 : 0);
                    break;
                }
        if (!found) {
            say(who + " \"" + searched + "\": nobody");
            return {failure(0x1208, 1, "该用户不存在")};
        }
        say(who + " \"" + searched + "\": user " + std::to_string(found));
        return {packet};
    }

    // 0x1209: a contact request to a user of the seed is passed on; the contact comes only
    // when the user agrees, which no one in the demo does.
    Packets contactRequest(Account& account, const Request& request) {
        auto body = request.body();
        int64_t guest = 0;
        std::string greeting;
        const bool whole = MISMessagePacket::readGuarded([&] {
            guest = body->readLong();
            greeting = body->readUTF8String().value_or("");
        });
        const std::string who = "0x1209 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1210, 1, "请求不完整")};
        }
        if (!person(guest) && !accountById(guest)) {
            say(who + ": " + std::to_string(guest) + " refused, nobody");
            return {failure(0x1210, 1, "该用户不存在")};
        }
        say(who + ": request to " + std::to_string(guest) + " \"" + greeting + "\" passed on");
        return {reply(0x1210)};
    }

    // ---- the contact profile's commands ----
    // The account's remark names over the records of its list.
    static void applyAliases(const Account& account, contactwire::ContactList& list) {
        auto rename = [&](auto& records) {
            for (auto& r : records)
                if (auto given = account.aliases.find(r.userId); given != account.aliases.end()) r.alias = given->second;
        };
        rename(list.teachers);
        rename(list.parents);
        rename(list.students);
    }

    // 0x1245: the remark name of a contact by its relation id, kept for the account's later
    // lists; the reply names the contact and the alias again.
    Packets aliasChange(Account& account, const Request& request) {
        auto body = request.body();
        int64_t relaId = 0;
        std::string alias;
        const bool whole = MISMessagePacket::readGuarded([&] {
            relaId = body->readLong();
            alias = body->readUTF8String().value_or("");
        });
        const std::string who = "0x1245 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1246, 1, "请求不完整")};
        }
        const int64_t userId = relaId - kRelationBase;
        account.aliases[userId] = alias;
        say(who + ": " + std::to_string(userId) + " is \"" + alias + "\"");
        auto packet = reply(0x1246);
        packet->appendUTF8String("");
        packet->appendLong(relaId);
        packet->appendUTF8String(alias);
        return {packet};
    }

    // 0x210D: a page of a parent's flower records, one per flower of the count 0x210B
    // gives, newest first a day apart, so the count and the list agree.
    Packets flowerRecords(Account& account, const Request& request) {
        auto body = request.body();
        int32_t position = 0;
        int8_t length = 0;
        int64_t parentId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] {
            position = body->readInt();
            length = body->readByte();
            parentId = body->readLong();
        });
        const std::string who = "0x210D " + std::to_string(account.userId);
        if (!whole || position < 0 || length < 0) {
            say(who + ": cut short or out of range");
            return {failure(0x210E, 1, "请求不完整")};
        }
        const Person* p = person(parentId);
        const int32_t count = p && p->kind == "parent" ? p->flowers : 0;
        const int32_t first = std::min(position, count);
        const int32_t shown = std::min<int32_t>(length, count - first);
        say(who + ": " + std::to_string(parentId) + " records " + std::to_string(first) + "+" + std::to_string(shown));
        auto packet = reply(0x210E);
        packet->appendByte(static_cast<int8_t>(shown));
        constexpr int64_t kDayMs = 24 * 3600 * 1000LL;
        for (int32_t i = first; i < first + shown; ++i) {
            packet->appendUTF8String("获得老师奖励的小红花一朵");
            packet->appendLong(nowMs() - kDayMs * (i + 1));
        }
        return {packet};
    }

    // 0x210B: the red flowers of a parent of the school, 0 for anyone else.
    Packets flowerCount(Account& account, const Request& request) {
        auto body = request.body();
        int64_t parentId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] { parentId = body->readLong(); });
        const std::string who = "0x210B " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x210C, 1, "请求不完整")};
        }
        const Person* p = person(parentId);
        const int32_t count = p && p->kind == "parent" ? p->flowers : 0;
        say(who + ": " + std::to_string(parentId) + " has " + std::to_string(count) + " flowers");
        auto packet = reply(0x210C);
        packet->appendInt(count);
        return {packet};
    }

    // 0x1225: a conversation saved as a custom group of the account's: a new group id,
    // the group (its members by the relation ids asked for, those of nobody the school
    // knows left out) listed in every later contact list.
    int64_t nextQuickGroupId = 5101;
    Packets quickGroup(Account& account, const Request& request) {
        auto body = request.body();
        std::string name;
        std::vector<int64_t> relaIds;
        const bool whole = MISMessagePacket::readGuarded([&] {
            name = body->readUTF8String().value_or("");
            const int32_t count = body->readInt();
            for (int32_t i = 0; i < count; ++i) relaIds.push_back(body->readLong());
        });
        const std::string who = "0x1225 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1226, 1, "请求不完整")};
        }
        CustomGroup group;
        group.id = nextQuickGroupId++;
        group.name = name;
        for (int64_t relaId : relaIds)
            if (const int64_t id = relaId - kRelationBase; person(id) || accountById(id)) group.members.push_back(id);
        say(who + ": group " + std::to_string(group.id) + " \"" + name + "\" of " +
            std::to_string(group.members.size()) + " made");
        account.customGroups.push_back(group);
        auto packet = reply(0x1226);
        packet->appendLong(group.id);
        return {packet};
    }

    // ---- Contact requests and public accounts ----
    // 0x1213: the account accepts a request by the requester's relation id: the requester
    // becomes a friend of the account's own making, in every later list.
    Packets acceptRequest(Account& account, const Request& request) {
        auto body = request.body();
        int64_t relaId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] { relaId = body->readLong(); });
        const std::string who = "0x1213 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1214, 1, "请求不完整")};
        }
        const int64_t from = relaId - kRelationBase;
        auto asking = std::find_if(account.requests.begin(), account.requests.end(),
                                   [&](const Account::FriendRequest& r) { return r.from == from; });
        if (asking == account.requests.end()) {
            say(who + ": " + std::to_string(relaId) + " refused, no such request");
            return {failure(0x1214, 1, "好友申请不存在")};
        }
        account.requests.erase(asking);
        account.friends.push_back(from);
        say(who + ": " + std::to_string(from) + " is a friend now");
        return {reply(0x1214)};
    }

    // 0x1277: the public accounts whose name holds the text (every one for an empty
    // text), in the seed's order, each saying whether the account follows it.
    Packets searchPubAccounts(Account& account, const Request& request) {
        auto body = request.body();
        std::string name;
        const bool whole = MISMessagePacket::readGuarded([&] { name = body->readUTF8String().value_or(""); });
        const std::string who = "0x1277 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(0x1278, 1, "请求不完整")};
        }
        std::vector<const PubAccount*> found;
        for (const auto& pub : pubAccounts)
            if (pub.name.find(name) != std::string::npos) found.push_back(&pub);
        say(who + ": \"" + name + "\" found " + std::to_string(found.size()));
        auto packet = reply(0x1278);
        packet->appendInt(static_cast<int32_t>(found.size()));
        for (const PubAccount* pub : found) {
            packet->appendLong(pub->id);
            packet->appendUTF8String(""); // no avatar
            packet->appendUTF8String(""); // no number
            packet->appendUTF8String(pub->name);
            packet->appendInt(4); // role: a public account
            packet->appendUTF8String(pub->signature);
            packet->appendByte(isFollower(*pub, account.userId) ? 1 : 0);
        }
        return {packet};
    }

    static bool isFollower(const PubAccount& pub, int64_t userId) {
        return std::find(pub.followers.begin(), pub.followers.end(), userId) != pub.followers.end();
    }

    // 0x1279 (follow) and 0x121A (unfollow) by the account's id; the next contact list
    // has the account or lacks it. An id the school does not know: "公众号不存在".
    Packets follow(Account& account, const Request& request, int16_t replyCode, bool on) {
        auto body = request.body();
        int64_t pubId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] { pubId = body->readLong(); });
        const std::string who = describe(request.commandCode) + " " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short");
            return {failure(replyCode, 1, "请求不完整")};
        }
        auto pub = std::find_if(pubAccounts.begin(), pubAccounts.end(), [&](const PubAccount& p) { return p.id == pubId; });
        if (pub == pubAccounts.end()) {
            say(who + ": " + std::to_string(pubId) + " refused, no such public account");
            return {failure(replyCode, 1, "公众号不存在")};
        }
        auto& followers = pub->followers;
        followers.erase(std::remove(followers.begin(), followers.end(), account.userId), followers.end());
        if (on) followers.push_back(account.userId);
        say(who + ": " + pub->name + (on ? " followed" : " unfollowed"));
        return {reply(replyCode)};
    }

    contactwire::Person studentRecord(const Person& p) {
        contactwire::Person s;
        s.type = 3;
        fillListed(s, p.id, p.name, p.sex, p.pinyin, p.phone);
        s.birthday = p.birthday;
        s.alias = p.alias;
        s.visible = 1;
        s.infos = classNamesOf(p.id);
        return s;
    }

    // ---- the message server's commands ----
    Packets versionCheck(const Request&) {
        auto packet = reply(0x1250);
        packet->appendByte(0);             // no upgrade
        packet->appendUTF8String("");      // app URL
        packet->appendUTF8String("");      // px URL
        return {packet};
    }

    Packets activate(const Request& request) {
        auto body = request.body();
        std::string phone, password;
        MISMessagePacket::readGuarded([&] {
            phone = body->readUTF8String().value_or("");
            password = body->readUTF8String().value_or("");
        });
        Account* account = accountByPhone(phone);
        if (!account) {
            say("0x1201 " + phone + ": no such account");
            return {failure(0x1202, 1, "该手机号尚未注册")};
        }
        if (account->password != password) {
            say("0x1201 " + phone + ": wrong password");
            return {failure(0x1202, 2, "手机号或密码错误")};
        }
        say("0x1201 " + phone + ": activated as " + std::to_string(account->userId));
        auto packet = reply(0x1202);
        packet->appendLong(account->userId);
        packet->appendUTF8String(account->name);
        packet->appendInt(0); // exp
        packet->appendInt(1); // level
        packet->appendByte(account->sex);
        packet->appendUTF8String(account->signature);
        packet->appendUTF8String(account->avatar);
        packet->appendUTF8String(account->birthday);
        packet->appendByte(kTeacherRole);
        packet->appendInt(0); // isCharge: a full account
        packet->appendInt(0); // isMaster
        writeTeachInfos(*packet, account->teachInfos);
        writePresetFavorites(*packet, *account);
        return {packet};
    }

    Packets login(const Request& request) {
        auto body = request.body();
        int64_t userId = 0;
        std::string password, deviceId;
        MISMessagePacket::readGuarded([&] {
            userId = body->readLong();
            password = body->readUTF8String().value_or("");
            body->readInt(); // protocol version
            deviceId = body->readUTF8String().value_or("");
        });
        Account* account = accountById(userId);
        if (!account || account->password != password) {
            say("0x1101 " + std::to_string(userId) + ": refused");
            return {failure(0x1102, 1, "账号或密码错误，请重新登录")};
        }
        // A device the account never signed in on gets the whole contact list.
        const bool newDevice = account->devices.insert(deviceId).second;
        auto packet = reply(0x1102);
        packet->appendLong(account->userId);
        packet->appendInt(0); // exp
        packet->appendInt(1); // level
        packet->appendByte(0); // no contact changes waiting
        packet->appendByte(0); // not hidden
        packet->appendUTF8String(account->lastDeviceId);
        packet->appendLong(account->lastLoginMs);
        packet->appendByte(account->lastDeviceId.empty() || account->lastDeviceId == deviceId ? 1 : 0);
        packet->appendInt(0); // relation
        packet->appendByte(newDevice ? 1 : 0);
        packet->appendInt(0); // user status
        packet->appendByte(kTeacherRole);
        account->lastDeviceId = deviceId;
        account->lastLoginMs = nowMs();
        signedIn[request.connection] = account->userId;
        say("0x1101 " + std::to_string(userId) + ": signed in" + (newDevice ? " on a new device (full contact list)" : ""));
        return {packet};
    }

    Packets logout(const Request& request) {
        if (const Account* account = signedInOn(request.connection)) say("0x1103 " + std::to_string(account->userId) + ": signed out");
        signedIn.erase(request.connection);
        return {reply(0x1104)};
    }

    Packets pushToken(const Request& request) {
        auto body = request.body();
        int64_t userId = 0;
        std::string token;
        MISMessagePacket::readGuarded([&] {
            userId = body->readLong();
            token = body->readUTF8String().value_or("");
        });
        say("0x1257 " + std::to_string(userId) + (token.empty() ? ": push token cleared" : ": push token " + token));
        return {reply(0x1258)};
    }

    Packets heartbeat(const Request&) { return {reply(0x0106)}; }

    Packets contacts(Account& account, int16_t replyCode, bool teacherSide) {
        const auto list = contactListOf(account);
        auto packet = reply(replyCode);
        packet->appendData(teacherSide ? list.teacherBody() : list.familyBody());
        say(describe(static_cast<int16_t>(replyCode - 1)) + " " + std::to_string(account.userId) + ": " +
            std::to_string(list.classes.size()) + " class(es), " + std::to_string(list.parents.size()) + " parents, " +
            std::to_string(list.students.size()) + " students, " + std::to_string(list.teachers.size()) + " teachers");
        return {packet};
    }

    Packets contactsAcknowledged(const Request&) { return {reply(0x1206)}; }

    // ---- the own profile and settings ----
    // An address of the seed: one starting with "/" is on the demo's HTTP server.
    std::string address(const std::string& url) const { return !url.empty() && url[0] == '/' ? baseURL + url : url; }

    // 0x1261: one item of the own profile (1 avatar, 2 name, 3 birthday, 4 sex,
    // 5 signature) changes; the reply names the item, and for an avatar where the
    // picture sent in is now served.
    Packets profileUpdate(Account& account, const Request& request) {
        auto body = request.body();
        int8_t type = 0, sex = 0;
        std::string textValue;
        std::vector<uint8_t> picture;
        const bool whole = MISMessagePacket::readGuarded([&] {
            type = body->readByte();
            if (type == 1) {
                textValue = body->readUTF8String().value_or("");
                picture = body->readData(body->readInt());
            } else if (type == 4) {
                sex = body->readByte();
            } else if (type == 2 || type == 3 || type == 5) {
                textValue = body->readUTF8String().value_or("");
            }
        });
        const std::string who = "0x1261 " + std::to_string(account.userId);
        auto refuse = [&](const std::string& why) {
            say(who + ": refused, " + why);
            return Packets{failure(0x1262, 1, why)};
        };
        if (!whole) return refuse("请求不完整");
        auto packet = reply(0x1262);
        packet->appendByte(type);
        switch (type) {
        case 1: {
            if (picture.empty()) return refuse("头像图片为空");
            // Served under a name of the demo's own. The name sent in gives the kind: its
            // extension, or the name itself when it is no more than that ("webp").
            const size_t dot = textValue.rfind('.');
            std::string kind = dot == std::string::npos ? textValue : textValue.substr(dot + 1);
            const bool plain = !kind.empty() && kind.size() <= 4 && std::all_of(kind.begin(), kind.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) != 0;
            });
            if (!plain) kind.clear();
            std::transform(kind.begin(), kind.end(), kind.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const std::string path = "/avatars/" + std::to_string(account.userId) + "-" +
                                     std::to_string(++avatarCount) + (kind.empty() ? "" : "." + kind);
            const char* type = kind == "png" ? "image/png" : kind == "webp" ? "image/webp" : "image/jpeg";
            files[path] = {std::string(picture.begin(), picture.end()), type};
            account.avatar = address(path);
            packet->appendUTF8String(account.avatar);
            say(who + ": avatar " + std::to_string(picture.size()) + " bytes, served at " + path);
            break;
        }
        case 2:
            if (textValue.empty()) return refuse("名字不能为空");
            account.name = textValue;
            say(who + ": name " + textValue);
            break;
        case 3:
            account.birthday = textValue;
            say(who + ": birthday " + textValue);
            break;
        case 4:
            if (sex != 1 && sex != 2) return refuse("性别不正确");
            account.sex = sex;
            say(who + ": sex " + std::to_string(sex));
            break;
        case 5:
            account.signature = textValue;
            say(who + ": signature " + textValue);
            break;
        default: return refuse("未知的资料项 " + std::to_string(type));
        }
        return {packet};
    }

    // 0x1235: the account's three privacy switches, one byte each, kept as they came for
    // its later profile answers and number searches. A request short of one is refused,
    // and the switches stay as they were.
    Packets privacySetting(Account& account, const Request& request) {
        auto body = request.body();
        PrivacySwitches told;
        const bool whole = MISMessagePacket::readGuarded([&] {
            told.addFriendCheck = body->readByte();
            told.searchPhoneCheck = body->readByte();
            told.teacherPhoneShow = body->readByte();
        });
        const std::string who = "0x1235 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short, refused; the privacy switches are kept as they were");
            return {failure(0x1236, 1, "请求不完整")};
        }
        account.privacy = told;
        say(who + ": privacy switches kept: friend check " + std::to_string(told.addFriendCheck) +
            ", found by number " + std::to_string(told.searchPhoneCheck) + ", number shown to parents " +
            std::to_string(told.teacherPhoneShow));
        return {reply(0x1236)};
    }

    // The pop-up ad an account is shown, as both the message server (0x121C) and the
    // main API ("/api/ad.do") describe it; none for an account the seed gives none.
    const json* popupAdOf(int64_t userId) {
        const Account* account = accountById(userId);
        return account && account->popupAd.is_object() ? &account->popupAd : nullptr;
    }

    Packets adInfo(Account& account, const Request&) {
        const json* ad = popupAdOf(account.userId);
        auto packet = reply(0x121D);
        packet->appendInt(ad ? 1 : 0); // the ad's id
        packet->appendUTF8String(ad ? address(ad->value("imageUrl", std::string())) : "");
        packet->appendUTF8String(ad ? ad->value("url", std::string()) : "");
        packet->appendInt(ad ? 1 : 0); // open
        packet->appendUTF8String(ad ? ad->value("title", std::string()) : "");
        say("0x121C " + std::to_string(account.userId) + (ad ? ": the pop-up ad" : ": no ad"));
        return {packet};
    }

    // 0x2120, which has no reply: the window in which new messages are announced.
    Packets setNoticeTime(const Request& request) {
        auto body = request.body();
        int8_t window[4] = {-1, -1, -1, -1};
        const bool whole = MISMessagePacket::readGuarded([&] {
            for (int8_t& b : window) b = body->readByte();
        });
        if (!whole) {
            say("0x2120: cut short, the reminding window is kept");
            return {};
        }
        std::copy(std::begin(window), std::end(window), notifyTime);
        say("0x2120: reminding window " + std::to_string(window[0]) + ":" + std::to_string(window[1]) + " to " +
            std::to_string(window[2]) + ":" + std::to_string(window[3]));
        return {};
    }

    // 0x2124, answered by its own code.
    Packets setSmartSilent(const Request& request) {
        auto body = request.body();
        int8_t silent = 0;
        if (!MISMessagePacket::readGuarded([&] { silent = body->readByte(); })) {
            say("0x2124: cut short, refused");
            return {failure(0x2124, 1, "请求不完整")};
        }
        smartSilent = silent;
        say("0x2124: smart silence " + std::string(silent ? "on" : "off"));
        return {reply(0x2124)};
    }

    // A command whose data the school does not keep: for a signed-in account, an empty
    // list or an acknowledgement.
    Packets plainAnswer(Account&, const Request& request) {
        Packets out;
        std::string said;
        out = plain.answer(request, said);
        say(said);
        return out;
    }

    Packets noticeTime(const Request&) {
        auto packet = reply(0x211E);
        for (int8_t b : notifyTime) packet->appendByte(b);
        return {packet};
    }

    Packets smartSilentSetting(const Request&) {
        auto packet = reply(0x2122);
        packet->appendByte(smartSilent);
        return {packet};
    }

    Packets ecCodes(Account& account, const Request&) {
        std::vector<std::pair<std::string, std::string>> schools;
        for (const auto& identity : account.identities) {
            std::pair<std::string, std::string> school{identity.value("schoolname", std::string()),
                                                       identity.value("eccode", std::string())};
            if (std::find(schools.begin(), schools.end(), school) == schools.end()) schools.push_back(school);
        }
        auto packet = reply(0x1272);
        packet->appendInt(static_cast<int32_t>(schools.size()));
        for (const auto& [name, code] : schools) {
            packet->appendUTF8String(name);
            packet->appendUTF8String(code);
        }
        return {packet};
    }

    Packets userInfo(const Request& request) {
        auto body = request.body();
        int64_t userId = 0;
        MISMessagePacket::readGuarded([&] { userId = body->readLong(); });
        auto packet = reply(0x1238);
        if (const Account* account = accountById(userId)) {
            packet->appendLong(account->userId);
            packet->appendUTF8String(account->name);
            packet->appendUTF8String(account->avatar);
            packet->appendUTF8String(forums->homepageCoverOf(account->userId));
            packet->appendByte(account->privacy.addFriendCheck);
            packet->appendByte(account->privacy.searchPhoneCheck);
            packet->appendByte(account->privacy.teacherPhoneShow);
            packet->appendByte(kTeacherRole);
            writeTeachInfos(*packet, account->teachInfos);
            return {packet};
        }
        if (const Person* p = person(userId)) {
            packet->appendLong(p->id);
            packet->appendUTF8String(p->name);
            packet->appendUTF8String("");
            packet->appendUTF8String(forums->homepageCoverOf(p->id));
            packet->appendByte(0);
            packet->appendByte(0);
            packet->appendByte(0);
            if (p->kind == "parent") {
                packet->appendByte(kParentRole);
                writeTexts(*packet, classNamesOf(p->child));
            } else if (p->kind == "teacher") {
                packet->appendByte(kTeacherRole);
                writeTeachInfos(*packet, json::array());
            } else {
                packet->appendByte(kStudentRole);
            }
            return {packet};
        }
        return {failure(0x1238, 1, "用户不存在")};
    }

    Packets topicCount(const Request& request) {
        auto body = request.body();
        int64_t userId = 0;
        MISMessagePacket::readGuarded([&] { userId = body->readLong(); });
        const Account* account = accountById(userId);
        auto packet = reply(0x1260);
        packet->appendLong(userId);
        // The topics the user has in the forums, as the homepage lists them.
        int32_t count = account ? account->topicCount : 0;
        if (forums) count = std::max(count, forums->topicCountOf(userId));
        packet->appendInt(count);
        return {packet};
    }

    Packets pull(Account& account, const Request& request) {
        auto body = request.body();
        int8_t count = 10;
        int64_t after = 0;
        MISMessagePacket::readGuarded([&] {
            count = body->readByte();
            after = body->readLong();
        });
        const size_t batch = count > 0 ? static_cast<size_t>(count) : 10;
        std::vector<Message> waiting;
        for (const auto& m : account.inbox)
            if (m.id > after) waiting.push_back(m);
        const size_t sent = std::min(batch, waiting.size());
        auto packet = reply(0x2108);
        packet->appendInt(static_cast<int32_t>(waiting.size() - sent));
        writeRecords(*packet, std::vector<Message>(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(sent)));
        say("0x2107 " + std::to_string(account.userId) + " after " + std::to_string(after) + ": " +
            std::to_string(sent) + " message(s), " + std::to_string(waiting.size() - sent) + " still waiting");
        return {packet};
    }

    Packets send(Account& account, const Request& request) {
        Packets out;
        auto body = request.body();
        int64_t clientMessageId = 0;
        int8_t receiverType = 0;
        std::vector<int64_t> receivers;
        int32_t contentType = 0;
        int32_t voiceLength = 0;
        std::vector<uint8_t> content;
        const bool whole = MISMessagePacket::readGuarded([&] {
            clientMessageId = body->readLong();
            receiverType = body->readByte();
            const int16_t count = body->readShort();
            for (int16_t i = 0; i < count; ++i) receivers.push_back(body->readLong());
            contentType = body->readInt();
            if (contentType & 6) body->readUTF8String(); // suffix of a picture or voice
            if (contentType & kVoiceContent) voiceLength = body->readInt();
            content = body->readData(body->readInt());
        });
        if (!whole) {
            say("0x2101 from " + std::to_string(account.userId) + ": cut short, not answered");
            return {};
        }
        // The copies: one per person the message reaches.
        std::vector<int64_t> reached;
        if (receiverType == kPersonSession) {
            reached = receivers;
        } else if (receiverType == kClassSession && !receivers.empty()) {
            if (const SchoolClass* c = schoolClass(receivers.front())) reached = c->members;
        } else if (receiverType == kGroupSession && !receivers.empty()) {
            // A custom group's text reaches its members, as a class's does.
            for (const auto& g : account.customGroups)
                if (g.id == receivers.front()) reached = g.members;
        }
        const int64_t sessionId = receivers.empty() ? 0 : receivers.front();
        std::string textContent(content.begin(), content.end());
        if (contentType == kVoiceContent) {
            // The voice is kept as a file of its own, and the message carries its address.
            const std::string path = "/media/voice-" + std::to_string(nextMessageId) + ".amr";
            files[path] = {textContent, "audio/amr"};
            textContent = address(path);
        }
        Message sent = newMessage(account.userId, receiverType, sessionId, contentType, textContent);
        sent.length = voiceLength;

        auto ack = reply(0x2102);
        ack->appendLong(clientMessageId);
        ack->appendLong(sent.id);
        ack->appendByte(receiverType);
        ack->appendLong(sessionId);
        const size_t pairs = std::min<size_t>(reached.size(), INT16_MAX);
        ack->appendShort(static_cast<int16_t>(pairs));
        std::vector<int64_t> copies;
        for (size_t i = 0; i < pairs; ++i) {
            copies.push_back(nextCopyId++);
            ack->appendLong(reached[i]);
            ack->appendLong(copies.back());
        }
        ack->appendLong(sent.timeMs);
        out.push_back(ack);
        sentCopies[sent.id] = SentCopies{account.userId, reached};
        // Every copy is on the receiver's device at once.
        for (int64_t copy : copies) {
            auto delivered = reply(0x2105);
            delivered->appendLong(copy);
            delivered->appendLong(nowMs());
            out.push_back(delivered);
        }
        say("0x2101 from " + std::to_string(account.userId) + " to " + joined(receivers) + " (kind " +
            std::to_string(receiverType) + "): server id " + std::to_string(sent.id) + ", " +
            std::to_string(copies.size()) + " copies");

        const bool relayed =
            contentType == kTextContent || contentType == kFlowerContent || contentType == kVoiceContent;
        if (!relayed) {
            say("  content type " + std::to_string(contentType) + " acknowledged; no copy of its bytes is kept");
            return out;
        }
        if (receiverType == kGroupSession) {
            sessionOf(account, kGroupSession, receivers).messages.push_back(sent);
            return out;
        }
        sessionOf(account, receiverType, receivers).messages.push_back(sent);
        if (receiverType != kPersonSession) return out;
        for (int64_t id : receivers) {
            if (Account* colleague = accountById(id); colleague && colleague != &account) {
                Message copy = sent;
                copy.sessionId = account.userId;
                deliver(*colleague, copy);
                continue;
            }
            const Person* p = person(id);
            if (!p || p->kind != "parent" || p->reply.empty()) continue;
            // The parent answers at once.
            const Message answer = newMessage(p->id, kPersonSession, p->id, kTextContent, p->reply);
            deliver(account, answer, request.connection);
            out.push_back(pushOf(account, {answer}));
            say("  " + p->name + " replies: " + p->reply);
        }
        return out;
    }

    Packets sessionList(Account& account, const Request&) {
        auto packet = reply(0x2111);
        for (int8_t kind : {kPersonSession, kClassSession, kGroupSession}) {
            std::vector<const CloudSession*> ofKind;
            for (const auto& s : account.sessions)
                if (s.type == kind) ofKind.push_back(&s);
            packet->appendInt(static_cast<int32_t>(ofKind.size()));
            for (const CloudSession* s : ofKind) {
                packet->appendInt(static_cast<int32_t>(s->ids.size()));
                for (int64_t id : s->ids) packet->appendLong(id);
            }
        }
        say("0x2110 " + std::to_string(account.userId) + ": " + std::to_string(account.sessions.size()) + " session(s)");
        return {packet};
    }

    Packets history(Account& account, const Request& request) {
        auto body = request.body();
        int8_t type = 0, ascending = 0, length = 10;
        int32_t index = 0;
        int64_t beforeMs = 0;
        MISMessagePacket::readGuarded([&] {
            type = body->readByte();
            index = body->readInt();
            beforeMs = body->readLong();
            ascending = body->readByte();
            length = body->readByte();
        });
        const CloudSession* session = nullptr;
        int32_t position = 0;
        for (const auto& s : account.sessions) {
            if (s.type != type) continue;
            if (position++ == index) {
                session = &s;
                break;
            }
        }
        std::vector<Message> page;
        if (session) {
            for (const auto& m : session->messages)
                if (beforeMs == 0 || m.timeMs < beforeMs) page.push_back(m);
            const size_t wanted = length > 0 ? static_cast<size_t>(length) : 10;
            if (page.size() > wanted) page.erase(page.begin(), page.end() - static_cast<std::ptrdiff_t>(wanted));
            if (!ascending) std::reverse(page.begin(), page.end()); // newest first
        }
        auto packet = reply(0x2113);
        packet->appendByte(type);
        packet->appendInt(index);
        writeRecords(*packet, page);
        say("0x2112 " + std::to_string(account.userId) + " session " + std::to_string(type) + "/" +
            std::to_string(index) + ": " + std::to_string(page.size()) + " message(s)");
        return {packet};
    }

    // ---- favourites (0x1227) and group-send states (0x2119) ----
    // The folders an activation brings: the preset ones, id and name.
    static void writePresetFavorites(MISMessagePacket& p, const Account& account) {
        std::vector<const FavoriteFolder*> presets;
        for (const auto& folder : account.favorites)
            if (folder.preset) presets.push_back(&folder);
        p.appendInt(static_cast<int32_t>(presets.size()));
        for (const FavoriteFolder* folder : presets) {
            p.appendLong(folder->id);
            p.appendUTF8String(folder->name);
        }
    }

    static FavoriteFolder* folderOf(Account& account, int64_t id) {
        for (auto& folder : account.favorites)
            if (folder.id == id) return &folder;
        return nullptr;
    }

    // A message the account can keep: one of its conversations', its inbox's or a
    // folder's.
    static const Message* keepableMessage(const Account& account, int64_t id) {
        for (const auto& session : account.sessions)
            for (const auto& m : session.messages)
                if (m.id == id) return &m;
        for (const auto& m : account.inbox)
            if (m.id == id) return &m;
        for (const auto& folder : account.favorites)
            for (const auto& m : folder.messages)
                if (m.id == id) return &m;
        return nullptr;
    }

    // One kept message of a fetch reply: the other side is its sender, or for the
    // account's own message the one person it went to.
    void writeKeptMessage(MISMessagePacket& p, const Account& account, const Message& m) {
        const bool own = m.sender == account.userId;
        const int64_t other = own ? (m.sessionType == kPersonSession ? m.sessionId : 0) : m.sender;
        std::string alias;
        if (const Person* person = this->person(other)) alias = person->alias.empty() ? person->name : person->alias;
        else if (const Account* colleague = accountById(other)) alias = colleague->name;
        p.appendLong(m.id);
        p.appendByte(own ? 0 : 1);
        p.appendLong(other);
        p.appendUTF8String("");
        p.appendUTF8String(alias);
        p.appendByte(static_cast<int8_t>(m.contentType));
        p.appendInt(m.length);
        p.appendLong(m.timeMs);
        p.appendInt(static_cast<int32_t>(m.content.size()));
        p.appendData(reinterpret_cast<const uint8_t*>(m.content.data()), m.content.size());
    }

    // 1 the folders with their message ids, 2 the folders asked for whole, 3 a new
    // folder's id, 4 to 7 acknowledged: each change is kept for the run.
    Packets favorites(Account& account, const Request& request) {
        auto body = request.body();
        int8_t type = 0;
        int64_t folderId = 0, messageId = 0;
        std::string name;
        std::vector<int64_t> ids;
        const bool whole = MISMessagePacket::readGuarded([&] {
            auto readIds = [&] {
                const int32_t count = body->readInt();
                for (int32_t i = 0; i < count; ++i) ids.push_back(body->readLong());
            };
            type = body->readByte();
            if (type == 2) readIds();
            if (type >= 4 && type <= 7) folderId = body->readLong();
            if (type == 3 || type == 4) name = body->readUTF8String().value_or("");
            if (type == 6) {
                messageId = body->readLong();
                body->readByte(); // whose message it is: the school knows
            }
            if (type == 7) readIds();
        });
        const std::string who = "0x1227 " + std::to_string(account.userId);
        auto refuse = [&](const std::string& why) {
            say(who + ": refused, " + why);
            return Packets{failure(0x1228, 1, why)};
        };
        if (!whole) return refuse("请求不完整");
        auto packet = reply(0x1228);
        packet->appendByte(type);
        switch (type) {
        case 1:
            packet->appendInt(static_cast<int32_t>(account.favorites.size()));
            for (const auto& folder : account.favorites) {
                packet->appendLong(folder.id);
                packet->appendInt(static_cast<int32_t>(folder.messages.size()));
                for (const auto& m : folder.messages) packet->appendLong(m.id);
            }
            say(who + ": " + std::to_string(account.favorites.size()) + " folder(s) checked");
            break;
        case 2: {
            std::vector<const FavoriteFolder*> asked;
            for (int64_t id : ids)
                if (const FavoriteFolder* folder = folderOf(account, id)) asked.push_back(folder);
            packet->appendInt(static_cast<int32_t>(asked.size()));
            for (const FavoriteFolder* folder : asked) {
                packet->appendLong(folder->id);
                packet->appendUTF8String(folder->name);
                packet->appendByte(folder->preset ? 1 : 0);
                packet->appendInt(static_cast<int32_t>(folder->messages.size()));
                for (const auto& m : folder->messages) writeKeptMessage(*packet, account, m);
            }
            say(who + ": " + std::to_string(asked.size()) + " folder(s) fetched");
            break;
        }
        case 3: {
            if (name.empty()) return refuse("分类名不能为空");
            account.favorites.push_back(FavoriteFolder{nextFolderId++, name, false, {}});
            packet->appendLong(account.favorites.back().id);
            say(who + ": folder " + name + " made as " + std::to_string(account.favorites.back().id));
            break;
        }
        case 4: {
            FavoriteFolder* folder = folderOf(account, folderId);
            if (!folder) return refuse("该分类不存在");
            folder->name = name;
            packet->appendLong(folderId);
            say(who + ": folder " + std::to_string(folderId) + " renamed " + name);
            break;
        }
        case 5:
            // A folder gone already is gone: the phone may clear its mark.
            std::erase_if(account.favorites, [&](const FavoriteFolder& f) { return f.id == folderId; });
            packet->appendLong(folderId);
            say(who + ": folder " + std::to_string(folderId) + " deleted");
            break;
        case 6: {
            FavoriteFolder* folder = folderOf(account, folderId);
            if (!folder) return refuse("该分类不存在");
            const Message* kept = keepableMessage(account, messageId);
            if (!kept) return refuse("该消息不存在");
            const bool there = std::any_of(folder->messages.begin(), folder->messages.end(),
                                           [&](const Message& m) { return m.id == messageId; });
            if (!there) folder->messages.push_back(*kept);
            packet->appendLong(folderId);
            packet->appendLong(messageId);
            say(who + ": message " + std::to_string(messageId) + " kept in " + std::to_string(folderId));
            break;
        }
        case 7: {
            if (FavoriteFolder* folder = folderOf(account, folderId))
                std::erase_if(folder->messages, [&](const Message& m) {
                    return std::find(ids.begin(), ids.end(), m.id) != ids.end();
                });
            packet->appendLong(folderId);
            packet->appendInt(static_cast<int32_t>(ids.size()));
            for (int64_t id : ids) packet->appendLong(id);
            say(who + ": " + std::to_string(ids.size()) + " message(s) taken out of " + std::to_string(folderId));
            break;
        }
        default: return refuse("不支持的收藏操作");
        }
        return {packet};
    }

    // 0x2119: one entry per copy of a message the account sent in the run: a parent's
    // or a teacher's phone has it, a student's not yet; a parent with a quick reply in
    // the seed has given it.
    Packets massStatus(Account& account, const Request& request) {
        auto body = request.body();
        int64_t messageId = 0;
        const bool whole = MISMessagePacket::readGuarded([&] {
            messageId = body->readLong();
            body->readUTF8String(); // the unique id: the server id is enough here
        });
        const std::string who = "0x2119 " + std::to_string(account.userId);
        if (!whole) {
            say(who + ": cut short, refused");
            return {failure(0x211A, 1, "请求不完整")};
        }
        const auto reached = copiesOf(account, messageId);
        if (!reached) {
            say(who + ": no message " + std::to_string(messageId) + " sent by the account");
            return {failure(0x211A, 1, "消息不存在")};
        }
        auto packet = reply(0x211A);
        packet->appendLong(messageId);
        packet->appendInt(static_cast<int32_t>(reached->size()));
        size_t received = 0;
        for (int64_t id : *reached) {
            const Person* p = person(id);
            const bool has = !p || p->kind == "parent";
            const std::string replyText = p && p->kind == "parent" ? p->quickReply : "";
            received += has ? 1 : 0;
            packet->appendLong(messageId);
            packet->appendLong(id);
            packet->appendByte(has ? 1 : 0);
            packet->appendByte(replyText.empty() ? 0 : 1);
            packet->appendByte(replyText.empty() ? 0 : 1);
            if (!replyText.empty()) packet->appendUTF8String(replyText);
        }
        say(who + ": message " + std::to_string(messageId) + ", " + std::to_string(received) + " of " +
            std::to_string(reached->size()) + " received");
        return {packet};
    }

    // The people a message of the account reached: as sent in the run, or for a message
    // of its seeded history, the class's members or the session's people; none for a
    // message it did not send.
    std::optional<std::vector<int64_t>> copiesOf(const Account& account, int64_t messageId) {
        if (auto sent = sentCopies.find(messageId); sent != sentCopies.end())
            return sent->second.sender == account.userId ? std::optional(sent->second.reached) : std::nullopt;
        for (const auto& session : account.sessions)
            for (const auto& m : session.messages) {
                if (m.id != messageId || m.sender != account.userId) continue;
                if (session.type == kGroupSession) {
                    for (const auto& custom : account.customGroups)
                        if (custom.id == session.ids.front()) return custom.members;
                    return std::vector<int64_t>{};
                }
                if (session.type != kClassSession) return session.ids;
                const SchoolClass* c = schoolClass(session.ids.front());
                return c ? c->members : std::vector<int64_t>{};
            }
        return std::nullopt;
    }

    // ---- the main API ----
    using Reply = LoopbackHttpServer::Reply;
    static Reply jsonReply(const json& body) { return Reply{200, body.dump(), "application/json", {}}; }
    static Reply error(int code, const std::string& message) {
        return jsonReply({{"error_code", code}, {"error_msg", message}});
    }
    static std::string param(const LoopbackHttpServer::Request& r, const char* key) {
        auto found = r.params.find(key);
        return found == r.params.end() ? std::string() : found->second;
    }

    Reply splashReply() const {
        json body = splash;
        body["imageUrl"] = address(splash.value("imageUrl", std::string()));
        say("/si/startoverImage.do: " + body["imageUrl"].get<std::string>());
        return jsonReply(body);
    }

    Reply popupAdReply(const LoopbackHttpServer::Request& r) {
        const std::string userId = param(r, "userId");
        const json* ad = nullptr;
        for (const auto& account : accounts)
            if (std::to_string(account.userId) == userId) ad = popupAdOf(account.userId);
        say("/api/ad.do " + userId + (ad ? ": the pop-up ad" : ": no ad"));
        if (!ad) return jsonReply({{"isOpen", false}});
        return jsonReply({{"isOpen", true},
                          {"imageUrl", address(ad->value("imageUrl", std::string()))},
                          {"url", ad->value("url", std::string())}});
    }

    // The notice recipients of the identity `zuqId` asks for: the schools of its account
    // with their teacher groups (group type 2) and classes (group type 1, the parents of
    // the class, each with the child it stands for), as the notice-contacts service
    // writes them. An identity of no account, or one that sends no notices, has none.
    Reply noticeContacts(const LoopbackHttpServer::Request& r) {
        const std::string zuqId = param(r, "zuqId");
        const Account* account = nullptr;
        for (const auto& a : accounts)
            for (const auto& identity : a.identities)
                if (!zuqId.empty() && identity.value("zuq_userid", std::string()) == zuqId) account = &a;
        json schools = json::array();
        size_t groupCount = 0;
        for (const auto& school : account ? account->noticeSchools : std::vector<NoticeSchool>{}) {
            json groups = json::array();
            for (const auto& g : school.teacherGroups) {
                json members = json::array();
                for (int64_t id : g.teachers)
                    if (const Account* teacher = accountById(id))
                        members.push_back({{"userId", id}, {"childrenId", 0}, {"userName", teacher->name},
                                           {"role", 1}, {"avatar", address(teacher->avatar)},
                                           {"pinyin", teacher->pinyin}, {"groupId", g.id}, {"classId", g.id}});
                groups.push_back({{"groupId", g.id}, {"groupName", g.name}, {"groupType", 2}, {"members", members}});
            }
            for (int64_t classId : school.classes) {
                const SchoolClass* c = schoolClass(classId);
                if (!c) continue;
                json members = json::array();
                for (int64_t id : c->members) {
                    const Person* p = person(id);
                    if (!p || p->kind != "parent") continue;
                    members.push_back({{"userId", id}, {"childrenId", p->child},
                                       {"userName", p->alias.empty() ? p->name : p->alias}, {"role", 2},
                                       {"avatar", ""}, {"pinyin", p->pinyin}, {"groupId", classId},
                                       {"classId", classId}});
                }
                groups.push_back({{"groupId", classId}, {"groupName", c->name}, {"groupType", 1}, {"members", members}});
            }
            groupCount += groups.size();
            schools.push_back({{"groupId", school.id}, {"groupName", schoolName}, {"isMaster", 0},
                               {"senderName", school.senderName}, {"groups", groups}});
        }
        if (schools.empty())
            say("/getContactList " + zuqId + ": no notice recipients");
        else
            say("/getContactList " + zuqId + ": " + std::to_string(schools.size()) + " school, " +
                std::to_string(groupCount) + " groups");
        return jsonReply({{"groups", schools}});
    }

    // The web session id of a number that signed in.
    Reply webSessionId(const LoopbackHttpServer::Request& r) {
        const std::string phone = param(r, "phonenumber");
        const Account* account = accountByPhone(phone);
        if (!account) {
            say("/sid/searchInfo.do " + phone + ": no such account");
            return error(1, "该手机号尚未注册");
        }
        const std::string sid = "demo-sid-" + std::to_string(account->userId) + "-" + std::to_string(++sidCount);
        say("/sid/searchInfo.do " + phone + ": " + sid);
        return jsonReply({{"error_code", 0}, {"error_msg", ""}, {"sid", sid}});
    }

    Reply passwordLogin(const LoopbackHttpServer::Request& r) {
        const std::string phone = param(r, "mobile");
        Account* account = accountByPhone(phone);
        if (!account || account->password != param(r, "password")) {
            say("/user/login.do " + phone + ": refused");
            return error(1, "手机号或密码错误");
        }
        const std::string ticket = "demo-ticket-" + std::to_string(++ticketCount);
        tickets[ticket] = Ticket{phone, account->smsCode.empty()};
        const bool askForCode = !account->smsCode.empty();
        say("/user/login.do " + phone + ": " + std::to_string(account->identities.size()) + " identit" +
            (account->identities.size() == 1 ? "y" : "ies") + (askForCode ? ", SMS code asked for" : ""));
        return jsonReply({{"error_code", 0},
                          {"error_msg", ""},
                          {"isCode", askForCode},
                          {"ticket", ticket},
                          {"result", account->identities}});
    }

    Reply requestCode(const LoopbackHttpServer::Request& r) {
        auto found = tickets.find(param(r, "ticket"));
        if (found == tickets.end()) return error(1, "请重新登录");
        const Account* account = accountByPhone(found->second.phone);
        say("/user/getVerifyCode.do " + found->second.phone + ": the SMS code is " + (account ? account->smsCode : ""));
        return jsonReply({{"error_code", 0}, {"error_msg", ""}});
    }

    Reply checkCode(const LoopbackHttpServer::Request& r) {
        auto found = tickets.find(param(r, "ticket"));
        if (found == tickets.end()) return error(1, "请重新登录");
        const Account* account = accountByPhone(found->second.phone);
        if (!account || account->smsCode != param(r, "code")) {
            say("/user/checkVerifyCode.do " + found->second.phone + ": wrong code");
            return error(2, "验证码错误");
        }
        found->second.verified = true;
        say("/user/checkVerifyCode.do " + found->second.phone + ": code accepted");
        return jsonReply({{"error_code", 0}, {"error_msg", ""}});
    }

    Reply sessionId(const LoopbackHttpServer::Request& r) {
        auto found = tickets.find(param(r, "ticket"));
        if (found == tickets.end() || found->second.phone != param(r, "phonenumber"))
            return error(1, "请重新登录");
        if (!found->second.verified) return error(2, "请先输入短信验证码");
        Account* account = accountByPhone(found->second.phone);
        if (!account) return error(1, "请重新登录");
        // The identity chosen: by its service id, else by its school.
        std::string zuqId = param(r, "zuq_userid");
        const json* identity = nullptr;
        for (const auto& i : account->identities)
            if (i.value("zuq_userid", std::string()) == zuqId) identity = &i;
        if (!identity)
            for (const auto& i : account->identities)
                if (i.value("schoolname", std::string()) == param(r, "schoolName")) identity = &i;
        if (!identity) return error(3, "身份不存在");
        zuqId = identity->value("zuq_userid", std::string());
        account->identityServed = serviceId(zuqId);
        const std::string sid = "demo-sid-" + std::to_string(account->userId) + "-" + std::to_string(++sidCount);
        say("/sid/updateInfo.do " + account->phone + ": identity " + zuqId + " at " +
            identity->value("schoolname", std::string()));
        return jsonReply({{"error_code", 0}, {"error_msg", ""}, {"sid", sid}, {"zuq_userid", zuqId}});
    }
};

// ---- DemoSchool -------------------------------------------------------------------------------

const std::string& DemoSchool::seedText() {
    static const std::string text = kDemoSchoolSeed;
    return text;
}

DemoSchool::DemoSchool(const std::string& seed) : state_(std::make_unique<State>()) { state_->load(seed); }

DemoSchool::~DemoSchool() = default;

void DemoSchool::setLog(std::function<void(const std::string&)> log) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->log = std::move(log);
}

void DemoSchool::setClock(std::function<double()> now) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (now) state_->now = std::move(now);
}

void DemoSchool::serve(FakeMessageServer& messages, LoopbackHttpServer& http) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->messages = &messages;
        state_->baseURL = http.baseURL();
        state_->setTimes();
        // The forums' covers, pictures and pages, and what they ask of the school.
        State* st = state_.get();
        DemoSchoolForums::Host forumHost;
        forumHost.address = [st](const std::string& url) { return st->address(url); };
        forumHost.say = [st](const std::string& line) { st->say(line); };
        forumHost.nameOf = [st](int64_t id) {
            if (const Account* a = st->accountById(id)) return a->name;
            const Person* p = st->person(id);
            return p ? p->name : std::string();
        };
        forumHost.replyOf = [st](int64_t id) {
            const Person* p = st->person(id);
            if (!p || p->kind != "parent") return std::string();
            return p->reply.empty() ? std::string("谢谢老师！") : p->reply;
        };
        forumHost.serve = [st](const std::string& path, std::string bytes, const std::string& type) {
            st->files[path] = {std::move(bytes), type};
        };
        state_->forums->start(std::move(forumHost), state_->now());
        DemoSchoolCampus::Host campusHost;
        campusHost.address = [st](const std::string& url) { return st->address(url); };
        campusHost.say = [st](const std::string& line) { st->say(line); };
        campusHost.serve = [st](const std::string& path, std::string bytes, const std::string& type) {
            st->files[path] = {std::move(bytes), type};
        };
        campusHost.classes = [st] {
            std::vector<DemoSchoolCampus::Host::ClassParents> list;
            for (const auto& schoolClass : st->classes) {
                size_t parents = 0;
                for (int64_t member : schoolClass.members)
                    if (const Person* p = st->person(member); p && p->kind == "parent") ++parents;
                list.push_back({schoolClass.name, parents});
            }
            return list;
        };
        state_->campus.start(std::move(campusHost));
        state_->serveSentNotices();
        // The seed's pictures: a blue splash with the app's mark and name, a warm pop-up
        // ad for the parents' reading weeks.
        DemoArtwork splash{375, 667, "U+F19D", "#3A8EE6", "#1C3F8C", "教师版"};
        splash.glyphSize = 0.3;
        splash.captionSize = 0.05;
        DemoArtwork ad{240, 340, "U+F02D", "#FFB347", "#E85D3F", "亲子共读"};
        ad.glyphSize = 0.35;
        ad.captionSize = 0.09;
        state_->files["/pictures/splash.png"] = {demoArtworkPNG(splash), "image/png"};
        state_->files["/pictures/popup-ad.png"] = {demoArtworkPNG(ad), "image/png"};
        // The pictures of the history and of the folders: a thumbnail and the picture,
        // one pair per name, each its own scene.
        auto servePicture = [this](Message& m) {
            if (m.picture.empty()) return;
            const std::string thumb = "/media/" + m.picture + "-thumb.jpg", big = "/media/" + m.picture + ".jpg";
            if (!state_->scenePictures.count(big) && !state_->files.count(big)) {
                const DemoScene scene = demoSceneNamed(m.picture);
                state_->addScenePicture(thumb, scene, 160, 120);
                state_->addScenePicture(big, scene, 1600, 1200);
            }
            m.content = state_->address(thumb) + "#" + state_->address(big);
        };
        for (auto& account : state_->accounts) {
            for (auto& session : account.sessions)
                for (auto& m : session.messages) servePicture(m);
            for (auto& folder : account.favorites)
                for (auto& m : folder.messages) servePicture(m);
        }
        // The history's voices: a few seconds of a tone each, as the recorder would send them.
        for (auto& account : state_->accounts)
            for (auto& session : account.sessions)
                for (auto& m : session.messages) {
                    if (m.voice.empty()) continue;
                    const std::string path = "/media/" + m.voice + ".amr";
                    if (!state_->files.count(path)) {
                        const auto pcm = testsupport::pcmBytes(testsupport::tone(
                            static_cast<size_t>(m.length) * 8000, 523.25, 0.4));
                        state_->files[path] = {QXAudioConvert::amrDataFromWaveData(pcm).value_or(""), "audio/amr"};
                    }
                    m.content = state_->address(path);
                }
        // The public accounts' news: a picture for every article (a scene of its own), its
        // page, and the waiting news items with whole addresses.
        for (const auto& pub : state_->pubAccounts)
            for (const auto& article : pub.articles) {
                state_->addScenePicture("/media/news-" + article.picture + ".jpg", demoSceneNamed(article.picture),
                                        540, 300);
                state_->files["/demo/news/" + article.page + ".html"] = {demoHTMLPage(article.title, article.description),
                                                                       "text/html; charset=utf-8"};
            }
        for (auto& account : state_->accounts)
            for (auto& m : account.inbox)
                if (!m.news.is_null()) m.content = state_->newsContent(m.news);
    }
    State* s = state_.get();
    // Each answer is worked out under the lock, then held back or returned for sending.
    auto on = [s, &messages](int16_t code, std::function<Packets(State&, const Request&)> work) {
        messages.onCommand(code, [s, code, work = std::move(work)](const Request& request) {
            std::lock_guard<std::mutex> lock(s->mutex);
            Packets out = work(*s, request);
            if (s->heldCodes.count(code)) {
                s->held.push_back({code, request.connection, std::move(out)});
                return Packets{};
            }
            return out;
        });
    };
    on(0x0105, &State::heartbeat);
    on(0x1249, &State::versionCheck);
    on(0x1201, &State::activate);
    on(0x1101, &State::login);
    on(0x1103, &State::logout);
    on(0x1257, &State::pushToken);
    // A command of a signed-in connection: any other is refused under the reply code.
    using AccountWork = std::function<Packets(State&, Account&, const Request&)>;
    auto onSignedIn = [&on](int16_t code, int16_t replyCode, AccountWork work) {
        on(code, [replyCode, work = std::move(work)](State& st, const Request& request) {
            Account* account = st.signedInOn(request.connection);
            return account ? work(st, *account, request) : Packets{failure(replyCode, 1, "请先登录")};
        });
    };
    onSignedIn(0x1203, 0x1204, [](State& st, Account& a, const Request&) { return st.contacts(a, 0x1204, true); });
    onSignedIn(0x1211, 0x1212, [](State& st, Account& a, const Request&) { return st.contacts(a, 0x1212, false); });
    onSignedIn(0x1273, 0x1274, [](State& st, Account& a, const Request&) { return st.contacts(a, 0x1274, false); });
    on(0x1205, &State::contactsAcknowledged);
    on(0x211D, &State::noticeTime);
    on(0x2122, &State::smartSilentSetting);
    onSignedIn(0x1271, 0x1272, &State::ecCodes);
    on(0x1237, &State::userInfo);
    on(0x1259, &State::topicCount);
    onSignedIn(0x2107, 0x2108, &State::pull);
    onSignedIn(0x2101, 0x2102, &State::send);
    onSignedIn(0x2110, 0x2111, &State::sessionList);
    onSignedIn(0x2112, 0x2113, &State::history);
    onSignedIn(0x1261, 0x1262, &State::profileUpdate);
    onSignedIn(0x1235, 0x1236, &State::privacySetting);
    onSignedIn(0x121C, 0x121D, &State::adInfo);
    on(0x2120, &State::setNoticeTime);
    on(0x2124, &State::setSmartSilent);
    for (int16_t code : DemoPlainAnswers::requestCodes())
        onSignedIn(code, DemoPlainAnswers::replyCode(code), &State::plainAnswer);
    // The received items the seed gives an account, in place of the plain empty list.
    onSignedIn(0x6105, 0x6106, &State::receivedItems);
    // Sent notices are kept for the run, in place of the plain acknowledgement.
    onSignedIn(0x6103, 0x6104, &State::sendNotice);
    // The detail of a seeded or sent notice, or of a received one, in place of the plain refusal.
    onSignedIn(0x6111, 0x6112, &State::noticeDetail);
    // The account's sent items, and deleting its sent and received items, in place of
    // the plain empty list and acknowledgement.
    onSignedIn(0x6109, 0x6110, &State::sentItems);
    onSignedIn(0x6113, 0x6114, &State::deleteNotices);
    // The favourites the seed gives an account and the states of its group sends, kept
    // for the run, in place of the plain empty lists.
    onSignedIn(0x1227, 0x1228, &State::favorites);
    onSignedIn(0x2119, 0x211A, &State::massStatus);
    // Deleting a contact or custom group: the account's own ones go, in place of the
    // plain acknowledgement.
    onSignedIn(0x1239, 0x1240, &State::deleteContact);
    onSignedIn(0x1241, 0x1242, &State::deleteGroup);
    // Search and add by number, in place of the plain "nobody found".
    onSignedIn(0x1207, 0x1208, &State::searchByNumber);
    onSignedIn(0x1209, 0x1210, &State::contactRequest);
    // The forums the seed gives, in place of the plain empty lists.
    for (int16_t code : DemoSchoolForums::requestCodes())
        onSignedIn(code, DemoSchoolForums::replyCode(code), [code](State& st, Account& a, const Request& request) {
            auto body = request.body();
            return st.forums->answer(a.userId, code, *body, st.now());
        });
    // A contact's remark name, kept for the account's later lists, and a parent's flowers,
    // in place of the plain answers.
    onSignedIn(0x1245, 0x1246, &State::aliasChange);
    onSignedIn(0x210B, 0x210C, &State::flowerCount);
    onSignedIn(0x210D, 0x210E, &State::flowerRecords);
    // Saving a conversation as a custom group keeps the group for the run.
    onSignedIn(0x1225, 0x1226, &State::quickGroup);
    // Accepting a contact request, and finding, following and unfollowing public accounts,
    // in place of the plain answers.
    onSignedIn(0x1213, 0x1214, &State::acceptRequest);
    onSignedIn(0x1277, 0x1278, &State::searchPubAccounts);
    onSignedIn(0x1279, 0x127A, [](State& st, Account& a, const Request& r) { return st.follow(a, r, 0x127A, true); });
    onSignedIn(0x121A, 0x121B, [](State& st, Account& a, const Request& r) { return st.follow(a, r, 0x121B, false); });
    messages.onOtherCommand([s](const Request& request) {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->say("error: not answered: " + describe(request.commandCode));
        return Packets{};
    });

    using HttpRequest = LoopbackHttpServer::Request;
    auto path = [s, &http](const std::string& name, std::function<State::Reply(State&, const HttpRequest&)> work) {
        http.onRequest(name, [s, work = std::move(work)](const HttpRequest& request) {
            std::lock_guard<std::mutex> lock(s->mutex);
            return work(*s, request);
        });
    };
    path("/user/login.do", &State::passwordLogin);
    path("/user/getVerifyCode.do", &State::requestCode);
    path("/user/checkVerifyCode.do", &State::checkCode);
    path("/sid/updateInfo.do", &State::sessionId);
    path("/sid/searchInfo.do", &State::webSessionId);
    path("/si/startoverImage.do", [](State& st, const HttpRequest&) { return st.splashReply(); });
    path("/api/ad.do", &State::popupAdReply);
    // The other servers of the app, all at this one address: the notice recipients, the
    // text-notice lists (empty), and the partner apps (the campus's two apps known, each
    // asking for the user's data authorised, a use of one recorded).
    path("/getContactList", &State::noticeContacts);
    for (const char* list : {"/querySendedSms", "/queryReceivedSms"}) {
        path(list, [list](State& st, const HttpRequest&) {
            st.say(std::string(list) + ": no text notices");
            return State::jsonReply({{"status", 0}, {"message", "ok"}, {"result", json::array()}});
        });
    }
    path("/thirdPartyApp/searchAppInfo.do", [](State& st, const HttpRequest& r) { return st.campus.appInfo(r); });
    path("/getAd2", [](State& st, const HttpRequest& r) { return st.campus.campusBanners(r, st.extraBanners); });
    path("/thirdPartyApp/authentication.do", [](State& st, const HttpRequest& r) {
        st.say("/thirdPartyApp/authentication.do " + State::param(r, "appId") + ": authorised");
        return State::jsonReply({{"status", 0}});
    });
    path("/thirdPartyAppIntegral/save.do", [](State& st, const HttpRequest& r) {
        st.say("/thirdPartyAppIntegral/save.do " + State::param(r, "userId") + ": use recorded");
        return State::jsonReply({{"status", 0}});
    });
    http.onOtherPath([s](const HttpRequest& request) {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (auto scene = s->scenePictures.find(request.path); scene != s->scenePictures.end()) {
            const auto& [picture, width, height] = scene->second;
            s->files[request.path] = {demoSceneJPEG(picture, width, height), "image/jpeg"};
            s->scenePictures.erase(scene);
        }
        if (auto file = s->files.find(request.path); file != s->files.end()) {
            s->say(request.method + " " + request.path + ": " + std::to_string(file->second.first.size()) + " bytes");
            return LoopbackHttpServer::Reply{200, file->second.first, file->second.second, {}};
        }
        if (auto page = s->campus.page(request)) return *page;
        std::string said;
        if (auto page = demoWebPage(request, said)) {
            s->say(said);
            return *page;
        }
        s->say("error: not answered: " + request.method + " " + request.path);
        return LoopbackHttpServer::Reply{404, "", "text/plain", {}};
    });
}

void DemoSchool::holdBack(int16_t requestCode) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->heldCodes.insert(requestCode);
}

void DemoSchool::release(int16_t requestCode) {
    std::vector<State::Held> due;
    FakeMessageServer* messages = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->heldCodes.erase(requestCode);
        auto& held = state_->held;
        for (auto it = held.begin(); it != held.end();) {
            if (it->code == requestCode) {
                due.push_back(std::move(*it));
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        messages = state_->messages;
    }
    if (!messages) return;
    for (const auto& h : due)
        for (const auto& packet : h.packets) messages->pushTo(h.connection, packet);
}

int64_t DemoSchool::sendText(int64_t senderId, int64_t userId, const std::string& text) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Account* to = state_->accountById(userId);
    if (!to || (!state_->person(senderId) && !state_->accountById(senderId))) return 0;
    const Message message = state_->newMessage(senderId, kPersonSession, senderId, kTextContent, text);
    state_->deliver(*to, message);
    // A long text is told by its size: the log is read line by line.
    constexpr size_t kToldWhole = 200;
    state_->say("a text from " + std::to_string(senderId) + " to " + std::to_string(userId) + ": " +
                (text.size() <= kToldWhole ? text : std::to_string(text.size()) + " bytes"));
    return message.id;
}

int64_t DemoSchool::sendNews(int64_t senderId, int64_t userId, const std::string& content) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Account* to = state_->accountById(userId);
    const bool publicAccount = std::any_of(state_->pubAccounts.begin(), state_->pubAccounts.end(),
                                           [&](const PubAccount& p) { return p.id == senderId; });
    if (!to || (!state_->person(senderId) && !state_->accountById(senderId) && !publicAccount)) return 0;
    const Message message = state_->newMessage(senderId, kPersonSession, senderId, kNewsContent, content);
    state_->deliver(*to, message);
    state_->say("a news item from " + std::to_string(senderId) + " to " + std::to_string(userId) + ": " +
                std::to_string(content.size()) + " bytes");
    return message.id;
}

void DemoSchool::setExtraBanners(size_t entries) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->extraBanners = entries;
}

int64_t DemoSchool::receiveNotice(int64_t userId, int32_t kind, const std::string& sender, const std::string& text,
                                  int32_t subject) {
    if (kind != 1 && kind != 2 && kind != 4) return 0;
    std::lock_guard<std::mutex> lock(state_->mutex);
    Account* to = state_->accountById(userId);
    if (!to) return 0;
    ReceivedItem item;
    item.kind = kind;
    item.subject = kind == 2 ? subject : 0;
    item.sender = sender;
    item.content = text;
    return state_->receiveItem(*to, std::move(item));
}

void DemoSchool::setExtraParents(size_t parents, size_t nameBytes) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->extraParents = parents;
    state_->extraParentNameBytes = nameBytes;
}

bool DemoSchool::updateContacts(int64_t userId) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const auto connections = state_->connectionsOf(userId);
    if (connections.empty() || !state_->messages) return false;
    for (int connection : connections) state_->messages->pushTo(connection, reply(0x1266));
    state_->say("0x1266 to " + std::to_string(userId) + ": the contact list changed");
    return true;
}

bool DemoSchool::signInElsewhere(int64_t userId) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const auto connections = state_->connectionsOf(userId);
    if (connections.empty() || !state_->messages) return false;
    for (int connection : connections) state_->messages->pushTo(connection, reply(0x0107));
    state_->say("0x0107 to " + std::to_string(userId) + ": signed in on another device");
    return true;
}

} // namespace testsupport
