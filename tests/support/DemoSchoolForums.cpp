/*
 * Keeps the school's class forums in memory and answers the forum commands of the fake message
 * server. The constructor reads and checks the seed, start() then turns ages into times and serves
 * the pictures, and after that answer() hands each request to the method for its code, which reads
 * the body, checks the rights, works on forums_ and returns the packets to send. Deleted topics
 * and comments leave their ids behind in the forum so that later lists can report them. Notices
 * from the seed wait per account in waiting_: pull() shows them, and received() removes them.
 */
#include "support/DemoSchoolForums.h"

#include "support/DemoWebPages.h"
#include "support/FakeMessageServer.h"

#include "Platform/ui/UIImage.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <ctime>
#include <stdexcept>

namespace testsupport {

namespace {

using json = nlohmann::json;

// Change codes of the records.
constexpr int8_t kForumChanged = 1;
// Marks a deleted topic in a list of changes, and a deleted comment inside a topic's record.
constexpr int8_t kForumDeleted = 2;
// The mode byte the app sends. Another value is treated as a load more.
constexpr int8_t kForumRefresh = 1;
// Topics a first refresh or a load more gives.
constexpr size_t kForumPage = 10;
// The most records one reply holds (the count is one signed byte).
constexpr size_t kForumMostRecords = 127;
// The wire's type byte: publish() turns it into a flag and writeFullTopic() turns the flag back.
constexpr int8_t kForumFlowerType = 2;
constexpr int8_t kForumOrdinaryType = 1;
// The cover of every homepage whose owner has not sent one.
constexpr const char* kDemoHomepageCover = "/media/homepage-cover.jpg";
// A value of a forum's commentLimit; the manager value below is one of its role. The two belong to
// different fields.
constexpr int32_t kForumReadOnly = 1;
constexpr int32_t kForumManager = 2;

// Marked as not returning, so the readers below can go on after a failed check as if it had
// passed. The exception leaves the constructor, so a bad seed gives no object.
[[noreturn]] void badForumSeed(const std::string& what) { throw std::invalid_argument("demo school seed: " + what); }

// A missing key throws when it is required and gives 0 otherwise, but a value of the wrong type
// throws in both cases. A fraction is accepted and cut: 2.5 gives 2.
int64_t forumNumber(const json& object, const char* key, const std::string& where, bool required = true) {
    if (!object.is_object() || !object.contains(key)) {
        if (required) badForumSeed(where + " has no \"" + key + "\"");
        return 0;
    }
    if (!object.at(key).is_number()) badForumSeed(where + ": \"" + key + "\" is not a number");
    return object.at(key).get<int64_t>();
}

// The text counterpart of forumNumber(): an optional key that is missing gives "", one that is not
// a text throws. An entry that is no object counts as lacking the key.
std::string forumText(const json& object, const char* key, const std::string& where, bool required = true) {
    if (!object.is_object() || !object.contains(key)) {
        if (required) badForumSeed(where + " has no \"" + key + "\"");
        return "";
    }
    if (!object.at(key).is_string()) badForumSeed(where + ": \"" + key + "\" is not a text");
    return object.at(key).get<std::string>();
}

// A missing key means no ids, while a value that is not a list, or an entry that is not a whole
// number, throws.
std::vector<int64_t> forumIds(const json& object, const char* key, const std::string& where) {
    std::vector<int64_t> out;
    if (!object.contains(key)) return out;
    if (!object.at(key).is_array()) badForumSeed(where + ": \"" + key + "\" is not a list");
    for (const auto& id : object.at(key)) {
        if (!id.is_number_integer()) badForumSeed(where + ": \"" + key + "\" holds something other than ids");
        out.push_back(id.get<int64_t>());
    }
    return out;
}

// More lenient than forumIds(): something that is not a list counts as empty. The static list lets
// the result be a reference in that case too; otherwise it points into the given object, which has
// to outlive the loop over it.
const json& seedListOf(const json& object, const char* key) {
    static const json empty = json::array();
    return object.is_object() && object.contains(key) && object.at(key).is_array() ? object.at(key) : empty;
}

DemoSchoolForums::Packet forumReply(int16_t code, int16_t resultCode = 0) {
    return FakeMessageServer::replyPacket(code, resultCode);
}

// The failure form the handlers share: result code 1 and then the reason as text, in place of the
// fields a success would carry.
DemoSchoolForums::Packets forumFailure(int16_t code, const std::string& why) {
    auto packet = forumReply(code, 1);
    packet->appendUTF8String(why);
    return {packet};
}

// A picture of the forums: a diagonal wash from one colour to another, shade by shade.
std::string forumPictureJPEG(int width, int height, int shade) {
    // A shade picks two neighbouring colours and wraps round: shade 3 runs from the fourth to the
    // first. Shades count up from 0; a negative one would index outside the table.
    static const uint8_t colours[][3] = {{0xF6, 0xB2, 0x6B}, {0x6B, 0xB7, 0xF6}, {0x8B, 0xD1, 0x6F}, {0xE5, 0x7B, 0xA6}};
    const uint8_t* from = colours[shade % 4];
    const uint8_t* to = colours[(shade + 1) % 4];
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 0 in the top left corner and 1 in the bottom right: at 160 × 160 the last pixel has
            // 318 / 318. The lower bound keeps a single pixel from dividing by zero.
            const double t = static_cast<double>(x + y) / std::max(1, width + height - 2);
            uint8_t* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(from[c] + (to[c] - from[c]) * t);
            px[3] = 255;
        }
    auto image = platform::ui::UIImage::imageWithBitmap(width, height, std::move(rgba));
    // An empty text stands for a picture that could not be made or encoded.
    return image ? platform::ui::UIImageJPEGRepresentation(image, 0.8).value_or("") : "";
}

// Reads a count and then the ids. At most 1000 are taken, and a zero or negative count gives an
// empty list.
std::vector<int64_t> readIdList(MISMessagePacket& body) {
    std::vector<int64_t> ids;
    const int32_t count = body.readInt();
    for (int32_t i = 0; i < count && i < 1000; ++i) ids.push_back(body.readLong());
    return ids;
}

// The length comes first on the wire; as the argument it is read before the bytes it measures.
std::vector<uint8_t> readBytes(MISMessagePacket& body) { return body.readData(body.readInt()); }

} // namespace

// ---- The seed ---------------------------------------------------------------------------------

DemoSchoolForums::DemoSchoolForums(const json& forums) {
    // Each forum is built completely and checked before it is stored. The first bad entry ends the
    // construction with an exception that names its place.
    if (!forums.is_array()) badForumSeed("\"forums\" is not a list");
    // Shared by the forums, because deleteComment() finds a comment by its id alone: the same id
    // in two forums would leave it open which one is meant.
    std::set<int64_t> seenIds;
    for (const auto& f : forums) {
        Forum forum;
        // Read first so that the messages about the other fields can name the forum.
        forum.id = forumNumber(f, "id", "a forum");
        const std::string where = "forum " + std::to_string(forum.id);
        forum.name = forumText(f, "name", where);
        forum.role = static_cast<int32_t>(forumNumber(f, "role", where));
        // Without the key the limit is 0, which restricts nothing here: publish() and comment()
        // refuse only at kForumReadOnly.
        forum.commentLimit = static_cast<int32_t>(forumNumber(f, "commentLimit", where, false));
        forum.cover = forumText(f, "cover", where, false);
        forum.members = forumIds(f, "members", where);
        for (const auto& page : seedListOf(f, "pages"))
            pages_.push_back({forumText(page, "path", where + ": a page"), forumText(page, "title", where + ": a page"),
                              forumText(page, "text", where + ": a page")});
        for (const auto& t : seedListOf(f, "topics")) {
            Topic topic;
            topic.id = forumNumber(t, "id", where + ": a topic");
            const std::string topicWhere = where + ": topic " + std::to_string(topic.id);
            topic.author = forumNumber(t, "author", topicWhere);
            topic.text = forumText(t, "text", topicWhere, false);
            topic.flower = t.value("flower", false);
            // Only the age is kept for now. start() works out the time, since it is the one that
            // gets the school's clock.
            topic.minutesAgo = static_cast<double>(forumNumber(t, "minutesAgo", topicWhere, false));
            // The seed gives a count, not paths, and more than nine are ignored. Topic 12 with one
            // picture gets "/media/forum-12-1-thumb.jpg" and "/media/forum-12-1.jpg", the small
            // one first in the pair.
            const int64_t pictures = forumNumber(t, "pictures", topicWhere, false);
            for (int64_t i = 0; i < pictures && i < 9; ++i) {
                const std::string stem = "/media/forum-" + std::to_string(topic.id) + "-" + std::to_string(i + 1);
                topic.pictures.push_back({stem + "-thumb.jpg", stem + ".jpg"});
            }
            for (const auto& c : seedListOf(t, "comments")) {
                Comment comment;
                comment.id = forumNumber(c, "id", topicWhere + ": a comment");
                const std::string commentWhere = topicWhere + ": comment " + std::to_string(comment.id);
                comment.author = forumNumber(c, "author", commentWhere);
                comment.text = forumText(c, "text", commentWhere);
                comment.replyTo = forumNumber(c, "replyTo", commentWhere, false);
                comment.minutesAgo = static_cast<double>(forumNumber(c, "minutesAgo", commentWhere, false));
                if (!seenIds.insert(comment.id).second) badForumSeed(commentWhere + ": the id is taken");
                // New ids start above the highest one in the seed: with 57 as the highest comment,
                // the next is 58. nextTopicId_ follows the same rule below, so a newer topic has
                // the higher id, which the order of the lists relies on.
                nextCommentId_ = std::max(nextCommentId_, comment.id + 1);
                topic.comments.push_back(std::move(comment));
            }
            nextTopicId_ = std::max(nextTopicId_, topic.id + 1);
            forum.topics.push_back(std::move(topic));
        }
        // Topics stay in rising order of id. publish() appends with a growing id and deletions
        // keep the order, so the last topic is the latest one, which is what forumList() shows.
        std::sort(forum.topics.begin(), forum.topics.end(), [](const Topic& a, const Topic& b) { return a.id < b.id; });
        // The notices waiting for every member: the seed's unread comments and new topics.
        const json unread = f.value("unread", json::object());
        for (int64_t commentId : forumIds(unread, "comments", where + ": \"unread\"")) {
            // The search covers this forum's topics only, so an unread comment from another forum
            // is refused. The topic found is needed because a notice names both the topic and the
            // comment.
            const Topic* on = nullptr;
            for (const auto& topic : forum.topics)
                for (const auto& comment : topic.comments)
                    if (comment.id == commentId) on = &topic;
            if (!on) badForumSeed(where + ": unread comment " + std::to_string(commentId) + " is no comment of it");
            for (int64_t member : forum.members) waiting_[member].push_back({forum.id, on->id, commentId});
        }
        for (int64_t topicId : forumIds(unread, "topics", where + ": \"unread\"")) {
            const bool known = std::any_of(forum.topics.begin(), forum.topics.end(),
                                           [&](const Topic& t) { return t.id == topicId; });
            if (!known) badForumSeed(where + ": unread topic " + std::to_string(topicId) + " is no topic of it");
            // A comment id of 0 marks the notice of a new topic; received() and pull() tell the
            // two kinds apart by it.
            for (int64_t member : forum.members) waiting_[member].push_back({forum.id, topicId, 0});
        }
        // Moved only now, because the checks above still look through the forum's topics.
        forums_.push_back(std::move(forum));
    }
}

// Finishes what the constructor could not do without the school: it needs the clock for the times
// and the callbacks for addresses and pictures. It must run before the first request, or topics
// would go out without their times and with the markers still in their texts.
void DemoSchoolForums::start(Host host, double now) {
    host_ = std::move(host);
    const std::string base = host_.address ? host_.address("/") : "/";
    // Goes up by one for each picture, so pictures drawn one after the other differ in colour.
    int shade = 0;
    for (const auto& page : pages_)
        if (host_.serve) host_.serve(page.path, demoHTMLPage(page.title, page.text), "text/html; charset=utf-8");
    if (host_.serve) host_.serve(kDemoHomepageCover, forumPictureJPEG(750, 380, shade++), "image/jpeg");
    for (auto& forum : forums_) {
        // Only a cover that is a path on this server is drawn; an empty one or one given another
        // way is left as it is.
        if (!forum.cover.empty() && forum.cover[0] == '/' && host_.serve)
            host_.serve(forum.cover, forumPictureJPEG(750, 380, shade++), "image/jpeg");
        for (auto& topic : forum.topics) {
            // Seconds and minutes become milliseconds: with now at 1,000,000 and an age of 5
            // minutes the time is 999,700,000.
            topic.timeMs = static_cast<int64_t>((now - topic.minutesAgo * 60) * 1000);
            // "$BASE" in a text stands for the HTTP server's address, "$SITE" for the school's
            // web site by its name.
            for (size_t at; (at = topic.text.find("$BASE")) != std::string::npos;)
                topic.text.replace(at, 5, base.substr(0, base.size() - 1));
            for (size_t at; (at = topic.text.find("$SITE")) != std::string::npos;)
                topic.text.replace(at, 5, "http://" + std::string(kDemoWebSiteHost));
            // Comments get their times here, but the markers are replaced in the topics' texts
            // only.
            for (auto& comment : topic.comments)
                comment.timeMs = static_cast<int64_t>((now - comment.minutesAgo * 60) * 1000);
            for (const auto& [thumb, picture] : topic.pictures)
                if (host_.serve) {
                    // The small and the large picture use the same shade, so they look alike; the
                    // counter moves on only after the second.
                    host_.serve(thumb, forumPictureJPEG(160, 160, shade), "image/jpeg");
                    host_.serve(picture, forumPictureJPEG(960, 960, shade++), "image/jpeg");
                }
        }
    }
}

// ---- Lookups and records ----------------------------------------------------------------------

DemoSchoolForums::Forum* DemoSchoolForums::forumById(int64_t id) {
    // Gives a pointer into forums_, or null. The methods here change a forum's contents but not
    // the list itself, so the pointer holds during a request.
    for (auto& forum : forums_)
        if (forum.id == id) return &forum;
    return nullptr;
}

// Looks through all the forums, since several requests name a topic without its forum. `in` may be
// null, and it is left untouched when nothing is found. The topic pointer goes stale as soon as a
// topic is added to or erased from the same forum.
DemoSchoolForums::Topic* DemoSchoolForums::topicById(int64_t id, Forum** in) {
    for (auto& forum : forums_)
        for (auto& topic : forum.topics)
            if (topic.id == id) {
                if (in) *in = &forum;
                return &topic;
            }
    return nullptr;
}

// Decides what an account may see. The handlers ask this before they show or change something in a
// forum.
bool DemoSchoolForums::isMember(const Forum& forum, int64_t userId) const {
    return std::find(forum.members.begin(), forum.members.end(), userId) != forum.members.end();
}

// Formats the time in the machine's own time zone and drops the milliseconds, so 1500 gives the
// first second. localtime_r fills a local struct, which avoids the shared buffer of localtime.
std::string DemoSchoolForums::timeText(int64_t ms) const {
    const std::time_t when = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string DemoSchoolForums::name(int64_t userId) const { return host_.nameOf ? host_.nameOf(userId) : ""; }

void DemoSchoolForums::writeComment(MISMessagePacket& p, const Topic& topic, const Comment& comment) const {
    // Stays 0 when the comment answers the topic itself, and also when the comment it answered was
    // deleted since: replyTo is then still sent, but with no author and an empty name.
    int64_t replier = 0;
    for (const auto& other : topic.comments)
        if (other.id == comment.replyTo) replier = other.author;
    p.appendLong(comment.id);
    p.appendLong(comment.author);
    p.appendUTF8String(name(comment.author));
    p.appendLong(comment.replyTo);
    p.appendLong(replier);
    p.appendUTF8String(replier ? name(replier) : "");
    p.appendUTF8String(comment.text);
    p.appendUTF8String(timeText(comment.timeMs));
}

void DemoSchoolForums::writeFullTopic(MISMessagePacket& p, const Forum& forum, const Topic& topic) const {
    // The fields are told apart by their position alone, so their order, their widths and the
    // empty text after the author's name must stay as the app reads them.
    p.appendLong(topic.id);
    p.appendByte(topic.flower ? kForumFlowerType : kForumOrdinaryType);
    p.appendLong(topic.author);
    p.appendUTF8String(name(topic.author));
    p.appendUTF8String("");
    p.appendUTF8String(topic.text);
    // One signed byte holds the count, which fits because both the seed and publish() stop at nine
    // pictures.
    p.appendByte(static_cast<int8_t>(topic.pictures.size()));
    for (const auto& [thumb, picture] : topic.pictures) {
        p.appendUTF8String(host_.address ? host_.address(thumb) : thumb);
        p.appendUTF8String(host_.address ? host_.address(picture) : picture);
    }
    p.appendUTF8String(timeText(topic.timeMs));
    p.appendInt(static_cast<int32_t>(topic.comments.size()));
    for (const auto& comment : topic.comments) writeComment(p, topic, comment);
    // The topic's forum comes last, after the comments, because getTopics() may mix topics of
    // several forums in one reply.
    p.appendLong(forum.id);
}

// The app stores the comment a notice tells of under `commentID` (or `replyID` when
// that is 0) with `commentAuthor` as its author: so the notice names the new comment
// there, and the comment it answers is left as it is.
void DemoSchoolForums::writeCommentNotice(MISMessagePacket& p, const Forum& forum, const Topic& topic,
                                          const Comment& comment) const {
    // The notice previews the topic: by the address of its first small picture when it has one,
    // otherwise by its text.
    const bool withPicture = !topic.pictures.empty();
    p.appendLong(comment.author);
    p.appendUTF8String(name(comment.author));
    p.appendUTF8String("");
    p.appendLong(forum.id);
    p.appendLong(topic.id);
    p.appendByte(withPicture ? 1 : 0);
    p.appendUTF8String(withPicture && host_.address ? host_.address(topic.pictures.front().first) : topic.text);
    p.appendLong(0);
    p.appendLong(comment.author);
    p.appendUTF8String(name(comment.author));
    p.appendLong(comment.id);
    p.appendUTF8String(comment.text);
    // Sent as plain milliseconds, whereas writeComment() sends the same time as text.
    p.appendLong(comment.timeMs);
}

// Sends ids and change codes, not contents; those go out through getTopics(). `topics` is the page
// to report, `forums` the ones whose deleted topics a refresh adds.
void DemoSchoolForums::writeChanges(MISMessagePacket& p, int8_t mode,
                                    const std::vector<std::pair<const Forum*, const Topic*>>& topics,
                                    const std::vector<const Forum*>& forums) const {
    struct Record {
        int64_t id;
        int8_t oper;
        std::vector<int64_t> deletedComments;
    };
    std::vector<Record> records;
    for (const auto& [forum, topic] : topics) {
        Record r{topic->id, kForumChanged, {}};
        // A topic that lost comments carries their ids in its record, in both modes, so the app
        // can drop them from its copy.
        if (auto found = forum->deletedComments.find(topic->id); found != forum->deletedComments.end())
            r.deletedComments = found->second;
        records.push_back(std::move(r));
    }
    // A load more reaches further back and leaves deleted topics out. A refresh lists all those
    // the forums remember, whatever topic the app asked from.
    if (mode == kForumRefresh)
        for (const Forum* forum : forums)
            for (int64_t id : forum->deletedTopics) records.push_back({id, kForumDeleted, {}});
    // The count below is a signed byte, so 128 would arrive as -128. The deletions were added last
    // and are therefore cut first.
    if (records.size() > kForumMostRecords) records.resize(kForumMostRecords);
    p.appendByte(mode);
    p.appendByte(static_cast<int8_t>(records.size()));
    for (const auto& r : records) {
        p.appendLong(r.id);
        p.appendByte(r.oper);
        p.appendInt(static_cast<int32_t>(r.deletedComments.size()));
        for (int64_t id : r.deletedComments) {
            p.appendLong(id);
            p.appendByte(kForumDeleted);
        }
    }
}

// ---- Answers ----------------------------------------------------------------------------------

std::vector<int16_t> DemoSchoolForums::requestCodes() {
    // Must list the same codes as the switch in answer(): a code without a case there gets no
    // packets at all. 0x4127 is missing because the server pushes it and no request carries it.
    return {0x4101, 0x4103, 0x4105, 0x4107, 0x4111, 0x4113, 0x4115, 0x4117, 0x4121, 0x4125, 0x4129, 0x412B};
}

// A reply's code is the request's plus one: 0x4105 is answered with 0x4106. The two named cases
// follow the same rule.
int16_t DemoSchoolForums::replyCode(int16_t requestCode) {
    switch (requestCode) {
    case 0x4129: return 0x412A;
    case 0x412B: return 0x412C;
    default: return static_cast<int16_t>(requestCode + 1);
    }
}

DemoSchoolForums::Packets DemoSchoolForums::answer(int64_t userId, int16_t code, MISMessagePacket& body, double now) {
    Packets out;
    // Every answer reads its whole request before it changes anything.
    const bool whole = MISMessagePacket::readGuarded([&] {
        // The guard around this switch reports false when the body ends before a handler has read
        // its fields; what the handler produced is then dropped. A new handler has to read its
        // whole body before it changes something, or a request cut short would leave half a change
        // behind.
        switch (code) {
        case 0x4101: out = forumList(userId); break;
        case 0x4103: out = browse(userId, body); break;
        case 0x4115: out = homepage(userId, body); break;
        case 0x4121: out = getTopics(userId, body); break;
        case 0x4105: out = publish(userId, body, now); break;
        case 0x4107: out = comment(userId, body, now); break;
        case 0x4111: out = deleteTopic(userId, body); break;
        case 0x4113: out = deleteComment(userId, body); break;
        case 0x4117: out = forumCover(userId, body); break;
        case 0x4125: out = homepageCover(userId, body); break;
        case 0x4129: out = received(userId, body); break;
        case 0x412B: out = pull(userId, body); break;
        default: break;
        }
    });
    if (whole) return out;
    // Room for "0x4105", its six characters and the closing zero.
    char name[8];
    // The code is signed, so it goes through the unsigned 16-bit type first; a negative one would
    // otherwise print with eight digits.
    std::snprintf(name, sizeof name, "0x%04X", static_cast<unsigned>(static_cast<uint16_t>(code)));
    if (host_.say) host_.say(std::string(name) + " " + std::to_string(userId) + ": cut short");
    // A request cut short still gets an answer under its own reply code, so the app is not left
    // waiting for one.
    return forumFailure(replyCode(code), "请求不完整");
}

// Lists the forums the account is a member of, each with its latest topic as a preview.
DemoSchoolForums::Packets DemoSchoolForums::forumList(int64_t userId) {
    auto packet = forumReply(0x4102);
    std::vector<const Forum*> shown;
    for (const auto& forum : forums_)
        if (isMember(forum, userId)) shown.push_back(&forum);
    packet->appendInt(static_cast<int32_t>(shown.size()));
    for (const Forum* forum : shown) {
        // The last topic is the newest because the list is kept in rising order of id. A forum
        // without topics still writes each field, as 0 or an empty text, since the app reads them
        // by position.
        const Topic* latest = forum->topics.empty() ? nullptr : &forum->topics.back();
        packet->appendLong(forum->id);
        packet->appendUTF8String(forum->name);
        packet->appendLong(latest ? latest->author : 0);
        packet->appendUTF8String(latest ? name(latest->author) : "");
        packet->appendUTF8String("");
        packet->appendUTF8String(latest ? latest->text : "");
        // An empty cover is sent as it is; turned into an address it would look like a picture
        // that exists.
        packet->appendUTF8String(forum->cover.empty() || !host_.address ? forum->cover : host_.address(forum->cover));
        // The role belongs to the forum in this seed, so its members all get the same one.
        packet->appendInt(forum->role);
        packet->appendInt(forum->commentLimit);
    }
    if (host_.say) host_.say("0x4101 " + std::to_string(userId) + ": " + std::to_string(shown.size()) + " forums");
    return {packet};
}

namespace {

// A page of topics, newest first: for a refresh every topic from `topicId` on (the
// newest page for 0), for a load more the page below `topicId`.
template <class Topics>
Topics forumPageOf(Topics candidates, int8_t mode, int64_t topicId) {
    // The candidates are a copy, so sorting them leaves the forum's own order alone. With ids 1 to
    // 25, a refresh from 0 gives 25 down to 16, a refresh from 20 gives 25 down to 20, and a load
    // more from 16 gives 15 down to 6.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.second->id > b.second->id; });
    Topics page;
    for (const auto& c : candidates) {
        if (mode == kForumRefresh) {
            // The named topic itself is included, and the page size does not limit this case: the
            // app gets everything since the topic it named.
            if (topicId != 0 && c.second->id < topicId) continue;
            if (topicId == 0 && page.size() >= kForumPage) break;
        } else {
            // Strictly below the named topic, which the app already has.
            if (c.second->id >= topicId) continue;
            if (page.size() >= kForumPage) break;
        }
        page.push_back(c);
    }
    return page;
}

} // namespace

DemoSchoolForums::Packets DemoSchoolForums::browse(int64_t userId, MISMessagePacket& body) {
    const int64_t forumId = body.readLong();
    const int8_t mode = body.readByte();
    const int64_t topicId = body.readLong();
    Forum* forum = forumById(forumId);
    // An unknown forum and one the account does not belong to get the same failure.
    if (!forum || !isMember(*forum, userId)) return forumFailure(0x4104, "班级圈不存在");
    std::vector<std::pair<const Forum*, const Topic*>> candidates;
    for (const auto& topic : forum->topics) candidates.push_back({forum, &topic});
    const auto page = forumPageOf(candidates, mode, topicId);
    auto packet = forumReply(0x4104);
    // A single forum is passed on, so a refresh reports only that forum's deleted topics.
    writeChanges(*packet, mode, page, {forum});
    if (host_.say)
        host_.say("0x4103 " + std::to_string(forumId) + " mode " + std::to_string(mode) + " from " +
                  std::to_string(topicId) + ": " + std::to_string(page.size()) + " topics");
    return {packet};
}

// The topics one owner published in the forums the viewer belongs to. The owner is read last,
// after the forums, the mode and the topic to start from.
DemoSchoolForums::Packets DemoSchoolForums::homepage(int64_t userId, MISMessagePacket& body) {
    const auto ids = readIdList(body);
    const int8_t mode = body.readByte();
    const int64_t topicId = body.readLong();
    const int64_t owner = body.readLong();
    std::vector<std::pair<const Forum*, const Topic*>> candidates;
    std::vector<const Forum*> forums;
    // An app that has not listed its forums yet (a fresh sign-in) names none: then every
    // forum the viewer belongs to, so the homepage shows what the owner published there.
    for (const auto& forum : forums_) {
        if (!isMember(forum, userId) || (!ids.empty() && std::find(ids.begin(), ids.end(), forum.id) == ids.end()))
            continue;
        // Collected for the deletions of a refresh. A forum remembers only the ids of deleted
        // topics, so the homepage reports them whoever the author was.
        forums.push_back(&forum);
        for (const auto& topic : forum.topics)
            if (topic.author == owner) candidates.push_back({&forum, &topic});
    }
    const auto page = forumPageOf(candidates, mode, topicId);
    auto packet = forumReply(0x4116);
    writeChanges(*packet, mode, page, forums);
    if (host_.say)
        host_.say("0x4115 " + std::to_string(owner) + " mode " + std::to_string(mode) + ": " +
                  std::to_string(page.size()) + " topics");
    return {packet};
}

DemoSchoolForums::Packets DemoSchoolForums::getTopics(int64_t userId, MISMessagePacket& body) {
    const int8_t count = body.readByte();
    int8_t mode = 0;
    std::vector<int64_t> ids;
    // The mode byte is on the wire only when there are ids to follow, and the reply keeps the same
    // rule below. A negative count is treated as none.
    if (count > 0) {
        mode = body.readByte();
        for (int i = 0; i < count; ++i) ids.push_back(body.readLong());
    }
    std::vector<std::pair<const Forum*, const Topic*>> found;
    for (int64_t id : ids) {
        Forum* forum = nullptr;
        // Topics that are gone or belong to a forum the account is not in are left out without an
        // error, so the reply may hold fewer than were asked for.
        if (const Topic* topic = topicById(id, &forum); topic && isMember(*forum, userId)) found.push_back({forum, topic});
    }
    auto packet = forumReply(0x4122);
    // There is at most one topic for each id asked for, and that count was itself a signed byte,
    // so this one fits.
    packet->appendByte(static_cast<int8_t>(found.size()));
    if (!found.empty()) {
        packet->appendByte(mode);
        for (const auto& [forum, topic] : found) writeFullTopic(*packet, *forum, *topic);
    }
    if (host_.say) host_.say("0x4121 " + std::to_string(userId) + ": " + std::to_string(found.size()) + " topics");
    return {packet};
}

DemoSchoolForums::Packets DemoSchoolForums::publish(int64_t userId, MISMessagePacket& body, double now) {
    const int8_t type = body.readByte();
    const int64_t forumId = body.readLong();
    const std::string text = body.readUTF8String().value_or("");
    std::vector<std::string> suffixes;
    const int32_t suffixCount = body.readInt();
    // At most nine suffixes are read, the same bound as for the pictures below.
    for (int32_t i = 0; i < suffixCount && i < 9; ++i) suffixes.push_back(body.readUTF8String().value_or(""));
    std::vector<std::vector<uint8_t>> pictures;
    const int32_t pictureCount = body.readInt();
    for (int32_t i = 0; i < pictureCount && i < 9; ++i) pictures.push_back(readBytes(body));
    Forum* forum = forumById(forumId);
    if (!forum || !isMember(*forum, userId)) return forumFailure(0x4106, "班级圈不存在");
    // Holds for each member, whatever the forum's role is.
    if (forum->commentLimit == kForumReadOnly) return forumFailure(0x4106, "该班级圈不能发布话题");
    Topic topic;
    topic.id = nextTopicId_++;
    topic.author = userId;
    topic.flower = type == kForumFlowerType;
    topic.text = text;
    topic.timeMs = static_cast<int64_t>(now * 1000);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A picture without a suffix, or with an empty one, counts as webp. The second picture of
        // topic 31 with "png" goes to "/media/forum-31-2.png"; the fresh topic id keeps the path
        // apart from those of the seed.
        const std::string suffix = i < suffixes.size() && !suffixes[i].empty() ? suffixes[i] : "webp";
        const std::string path =
            "/media/forum-" + std::to_string(topic.id) + "-" + std::to_string(i + 1) + "." + suffix;
        if (host_.serve) host_.serve(path, std::string(pictures[i].begin(), pictures[i].end()), "image/" + suffix);
        // No smaller copy is made, so the one picture stands for both the small and the large one.
        topic.pictures.push_back({path, path});
    }
    // Appending keeps the rising order, as the new id is the highest. The topic is moved away
    // here, so the log line below reads its id from the list. The other members get no waiting
    // notice and see the topic at their next refresh.
    forum->topics.push_back(std::move(topic));
    if (host_.say)
        host_.say("0x4105 " + std::to_string(userId) + ": topic " + std::to_string(forum->topics.back().id) + " in " +
                  std::to_string(forumId) + " with " + std::to_string(pictures.size()) + " pictures");
    return {forumReply(0x4106)};
}

DemoSchoolForums::Packets DemoSchoolForums::comment(int64_t userId, MISMessagePacket& body, double now) {
    const int64_t forumId = body.readLong();
    const int64_t topicId = body.readLong();
    const int64_t answered = body.readLong();
    const std::string text = body.readUTF8String().value_or("");
    Forum* forum = nullptr;
    Topic* topic = topicById(topicId, &forum);
    // A homepage and the topic detail know no forum and send 0: the topic's own forum.
    if (!topic || (forumId != 0 && forum->id != forumId) || !isMember(*forum, userId))
        return forumFailure(0x4108, "话题不存在");
    // Checked after the membership, so an outsider learns only that the topic does not exist.
    if (forum->commentLimit == kForumReadOnly) return forumFailure(0x4108, "该班级圈不能评论");
    // 0 means a comment on the topic itself. Another id must be a comment that is still there and
    // belongs to this same topic.
    if (answered != 0 && std::none_of(topic->comments.begin(), topic->comments.end(),
                                      [&](const Comment& c) { return c.id == answered; }))
        return forumFailure(0x4108, "评论不存在");
    // The 0 after the text is the seed's age in minutes, which is not needed here because the time
    // is set directly.
    Comment mine{nextCommentId_++, userId, answered, text, 0, static_cast<int64_t>(now * 1000)};
    topic->comments.push_back(mine);
    auto packet = forumReply(0x4108);
    // The app gets the id its comment was given, which it needs to delete the comment or to
    // recognise an answer to it.
    packet->appendLong(mine.id);
    if (host_.say) host_.say("0x4107 " + std::to_string(userId) + ": comment " + std::to_string(mine.id) + " on " +
                             std::to_string(topicId));
    // A parent answers the account's comment on her topic, and the account is told.
    const std::string reply = host_.replyOf ? host_.replyOf(topic->author) : "";
    // No answer comes when the host has no reply for the topic's author, or when the account
    // comments on its own topic and would be answering itself.
    if (!reply.empty() && topic->author != userId) {
        // The answer refers to the comment just stored: if that one got 58, this one gets 59 with
        // 58 as the comment it answers. `mine` is a copy, so it stays usable when the list grows.
        Comment hers{nextCommentId_++, topic->author, mine.id, reply, 0, static_cast<int64_t>(now * 1000)};
        topic->comments.push_back(hers);
        auto push = forumReply(0x4127);
        writeCommentNotice(*push, *forum, *topic, hers);
        if (host_.say) host_.say("0x4127 to " + std::to_string(userId) + ": " + name(topic->author) + " answers");
        // The reply stands before the push, so the app has the id of its own comment before the
        // answer to it arrives. The answer is not added to waiting_, so pull() will not report it
        // again.
        return {packet, push};
    }
    return {packet};
}

DemoSchoolForums::Packets DemoSchoolForums::deleteTopic(int64_t userId, MISMessagePacket& body) {
    const int64_t topicId = body.readLong();
    Forum* forum = nullptr;
    Topic* topic = topicById(topicId, &forum);
    if (!topic || !isMember(*forum, userId)) return forumFailure(0x4112, "话题不存在");
    // Authors may delete their own topics; in a forum with the manager role the members may delete
    // those of others too.
    if (topic->author != userId && forum->role != kForumManager) return forumFailure(0x4112, "不能删除别人的话题");
    // Erasing needs an iterator, hence the second search by id. `topic` must not be used after
    // this, as it then points to a neighbour or past the end.
    forum->topics.erase(std::find_if(forum->topics.begin(), forum->topics.end(),
                                     [&](const Topic& t) { return t.id == topicId; }));
    // Without this entry an app that already holds the topic would keep showing it, for a refresh
    // otherwise lists only what still exists. Notices still waiting for the topic need no
    // clearing, because pull() skips them.
    forum->deletedTopics.push_back(topicId);
    if (host_.say) host_.say("0x4111 " + std::to_string(userId) + ": topic " + std::to_string(topicId) + " deleted");
    return {forumReply(0x4112)};
}

DemoSchoolForums::Packets DemoSchoolForums::deleteComment(int64_t userId, MISMessagePacket& body) {
    const int64_t commentId = body.readLong();
    // The request names only the comment, so the forums are searched in turn. Ids are unique
    // across them, which is why the first hit settles the matter, even when it ends in a refusal.
    for (auto& forum : forums_)
        for (auto& topic : forum.topics) {
            auto it = std::find_if(topic.comments.begin(), topic.comments.end(),
                                   [&](const Comment& c) { return c.id == commentId; });
            if (it == topic.comments.end()) continue;
            if (!isMember(forum, userId) || (it->author != userId && forum.role != kForumManager))
                return forumFailure(0x4114, "不能删除别人的评论");
            // Comments that answered this one stay; writeComment() then finds no author to name
            // for them.
            topic.comments.erase(it);
            // Kept under the topic's id, so the topic's next change record carries it. The
            // iterator is invalid by now, which is why the id comes from the request.
            forum.deletedComments[topic.id].push_back(commentId);
            if (host_.say)
                host_.say("0x4113 " + std::to_string(userId) + ": comment " + std::to_string(commentId) + " deleted");
            return {forumReply(0x4114)};
        }
    return forumFailure(0x4114, "评论不存在");
}

DemoSchoolForums::Packets DemoSchoolForums::forumCover(int64_t userId, MISMessagePacket& body) {
    const int64_t forumId = body.readLong();
    const std::string suffix = body.readUTF8String().value_or("webp");
    const auto bytes = readBytes(body);
    Forum* forum = forumById(forumId);
    // Stricter than publishing: besides membership it takes the manager role, and an unknown forum
    // gives the same failure.
    if (!forum || !isMember(*forum, userId) || forum->role != kForumManager) return forumFailure(0x4118, "不能更换封面");
    // The counter gives each new cover a path of its own, such as "/media/forum-cover-5-1.png" and
    // then "/media/forum-cover-5-2.png". Under an unchanged address an app that caches pictures
    // could go on showing the old one.
    forum->cover = "/media/forum-cover-" + std::to_string(forumId) + "-" + std::to_string(++coverCount_) + "." + suffix;
    if (host_.serve) host_.serve(forum->cover, std::string(bytes.begin(), bytes.end()), "image/" + suffix);
    if (host_.say) host_.say("0x4117 " + std::to_string(forumId) + ": cover of " + std::to_string(bytes.size()) + " bytes");
    return {forumReply(0x4118)};
}

// Counts over all the forums, including those the asking account may not see. Deleted topics are
// erased from the lists and so no longer count.
int32_t DemoSchoolForums::topicCountOf(int64_t userId) const {
    int32_t count = 0;
    for (const auto& forum : forums_)
        for (const auto& topic : forum.topics)
            if (topic.author == userId) ++count;
    return count;
}

// Falls back to the common cover that start() serves, so an owner who has sent none still has a
// picture.
std::string DemoSchoolForums::homepageCoverOf(int64_t userId) const {
    const auto it = homepageCovers_.find(userId);
    const std::string path = it == homepageCovers_.end() ? std::string(kDemoHomepageCover) : it->second;
    return host_.address ? host_.address(path) : path;
}

DemoSchoolForums::Packets DemoSchoolForums::homepageCover(int64_t userId, MISMessagePacket& body) {
    const std::string suffix = body.readUTF8String().value_or("webp");
    const auto bytes = readBytes(body);
    const std::string path =
        "/media/homepage-cover-" + std::to_string(userId) + "-" + std::to_string(++coverCount_) + "." + suffix;
    if (host_.serve) host_.serve(path, std::string(bytes.begin(), bytes.end()), "image/" + suffix);
    homepageCovers_[userId] = path;
    if (host_.say) host_.say("0x4125 " + std::to_string(userId) + ": cover of " + std::to_string(bytes.size()) + " bytes");
    return {forumReply(0x4126)};
}

DemoSchoolForums::Packets DemoSchoolForums::received(int64_t userId, MISMessagePacket& body) {
    const auto topics = readIdList(body);
    const auto comments = readIdList(body);
    auto& list = waiting_[userId];
    const size_t before = list.size();
    // A comment notice goes only when its comment is listed; naming its topic is not enough. Ids
    // that match nothing are ignored, so confirming the same notices twice does no harm.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Waiting& w) {
                                  return w.commentId != 0
                                             ? std::find(comments.begin(), comments.end(), w.commentId) != comments.end()
                                             : std::find(topics.begin(), topics.end(), w.topicId) != topics.end();
                              }),
               list.end());
    if (host_.say)
        host_.say("0x4129 " + std::to_string(userId) + ": " + std::to_string(before - list.size()) + " notices received");
    return {forumReply(0x412A)};
}

DemoSchoolForums::Packets DemoSchoolForums::pull(int64_t userId, MISMessagePacket& body) {
    // The most notices of each kind the app wants now. Nothing is removed here: the same notices
    // come again with the next pull until received() confirms them.
    const int8_t topicCount = body.readByte();
    const int8_t commentCount = body.readByte();
    std::vector<std::pair<const Forum*, const Topic*>> topics;
    std::vector<std::tuple<const Forum*, const Topic*, const Comment*>> comments;
    size_t topicsWaiting = 0, commentsWaiting = 0;
    for (const auto& w : waiting_[userId]) {
        Forum* forum = nullptr;
        const Topic* topic = topicById(w.topicId, &forum);
        // A topic deleted since is passed over and not counted as waiting, and the same goes for a
        // deleted comment below. The app is therefore not told of something it could not fetch.
        if (!topic) continue;
        if (w.commentId == 0) {
            ++topicsWaiting;
            // A negative limit is raised to 0 first; cast to an unsigned size, -1 would become a
            // huge number and lift the limit.
            if (topics.size() < static_cast<size_t>(std::max<int8_t>(topicCount, 0))) topics.push_back({forum, topic});
            continue;
        }
        const auto c = std::find_if(topic->comments.begin(), topic->comments.end(),
                                    [&](const Comment& x) { return x.id == w.commentId; });
        if (c == topic->comments.end()) continue;
        ++commentsWaiting;
        if (comments.size() < static_cast<size_t>(std::max<int8_t>(commentCount, 0)))
            comments.emplace_back(forum, topic, &*c);
    }
    auto packet = forumReply(0x412C);
    // How many more are waiting beyond those in this reply: with 12 waiting and 10 asked for it is
    // 2, followed by the count 10 and the notices. The comments follow in the same form.
    packet->appendInt(static_cast<int32_t>(topicsWaiting - topics.size()));
    packet->appendByte(static_cast<int8_t>(topics.size()));
    for (const auto& [forum, topic] : topics) {
        packet->appendLong(forum->id);
        packet->appendLong(topic->id);
    }
    packet->appendInt(static_cast<int32_t>(commentsWaiting - comments.size()));
    packet->appendByte(static_cast<int8_t>(comments.size()));
    for (const auto& [forum, topic, c] : comments) writeCommentNotice(*packet, *forum, *topic, *c);
    if (host_.say)
        host_.say("0x412B " + std::to_string(userId) + ": " + std::to_string(topics.size()) + " topic and " +
                  std::to_string(comments.size()) + " comment notices");
    return {packet};
}

} // namespace testsupport
