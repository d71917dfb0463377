#pragma once
// The demo school's class-circle forums, read from the seed's "forums" list and kept in
// memory for the run: each forum with its members (the accounts that see it), the role
// they have in it, whether it is read-only, its cover, its topics with their pictures
// and comments, and the comment and topic notices waiting for its members.
//
// It answers the forum commands of a signed-in account: the forum list (0x4101), the
// feed and homepage change records (0x4103, 0x4115), topics in full (0x4121), new
// topics (0x4105, kept for the next browse), comments and answers (0x4107; a comment of
// the account on a parent's topic is answered by that parent, pushed (0x4127) right
// behind the reply),
// deletions (0x4111, 0x4113), the covers (0x4117, 0x4125), and the notices pulled
// (0x412B) and acknowledged (0x4129). Its "pages" are web pages the topics link to.
//
// Addresses in the seed that start with "/" are on the school's HTTP server, which
// serves the covers and pictures made when the school starts. The owner calls every
// method under its own lock.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class MISMessagePacket;

namespace testsupport {

class DemoSchoolForums {
public:
    using Packet = std::shared_ptr<MISMessagePacket>;
    using Packets = std::vector<Packet>;

    // What the forums ask of the school.
    struct Host {
        // A seed address ("/media/…") as a whole URL.
        std::function<std::string(const std::string&)> address;
        std::function<void(const std::string&)> say;
        // The name of an account or a person of the school; "" for nobody.
        std::function<std::string(int64_t)> nameOf;
        // The reply a parent gives; "" for anybody else.
        std::function<std::string(int64_t)> replyOf;
        // Serves bytes at a path of the HTTP server with a content type.
        std::function<void(const std::string&, std::string, const std::string&)> serve;
    };

    // std::invalid_argument for forums, topics or comments without the fields they need.
    explicit DemoSchoolForums(const nlohmann::json& forums);

    // Gives the topics and comments their times, counted back from `now` (seconds since
    // 1970), and serves the covers and pictures.
    void start(Host host, double now);

    // The request codes answered, and the reply code of each.
    static std::vector<int16_t> requestCodes();
    static int16_t replyCode(int16_t requestCode);

    // The address of a user's homepage cover: the last one the user sent (0x4125), else
    // the school's common cover; both under "/media/".
    std::string homepageCoverOf(int64_t userId) const;

    // How many topics the user has in the forums, as the personal page counts them.
    int32_t topicCountOf(int64_t userId) const;

    // The answer to a request of the signed-in account; `now` in seconds since 1970.
    Packets answer(int64_t userId, int16_t code, MISMessagePacket& body, double now);

    struct Comment {
        int64_t id = 0, author = 0, replyTo = 0;
        std::string text;
        double minutesAgo = 0;
        int64_t timeMs = 0;
    };
    struct Topic {
        int64_t id = 0, author = 0;
        bool flower = false;
        std::string text;
        // (thumbnail, picture) paths on the HTTP server.
        std::vector<std::pair<std::string, std::string>> pictures;
        double minutesAgo = 0;
        int64_t timeMs = 0;
        std::vector<Comment> comments; // oldest first
    };
    struct Forum {
        int64_t id = 0;
        std::string name, cover;
        int32_t role = 0, commentLimit = 0;
        std::vector<int64_t> members;
        std::vector<Topic> topics; // by rising id
        // Ids of topics and comments deleted in the run, for the next change records.
        std::vector<int64_t> deletedTopics;
        std::map<int64_t, std::vector<int64_t>> deletedComments; // topic → comment ids
    };
    // A notice waiting for an account: a comment (its id) or a new topic.
    struct Waiting {
        int64_t forumId = 0, topicId = 0, commentId = 0;
    };

private:
    Forum* forumById(int64_t id);
    Topic* topicById(int64_t id, Forum** forum = nullptr);
    bool isMember(const Forum& forum, int64_t userId) const;
    std::string timeText(int64_t ms) const;
    std::string name(int64_t userId) const;
    void writeFullTopic(MISMessagePacket& p, const Forum& forum, const Topic& topic) const;
    void writeComment(MISMessagePacket& p, const Topic& topic, const Comment& comment) const;
    void writeCommentNotice(MISMessagePacket& p, const Forum& forum, const Topic& topic, const Comment& comment) const;
    // Change records of the topics given, newest first, with the forum's deletions.
    void writeChanges(MISMessagePacket& p, int8_t mode, const std::vector<std::pair<const Forum*, const Topic*>>& topics,
                      const std::vector<const Forum*>& forums) const;

    Packets forumList(int64_t userId);
    Packets browse(int64_t userId, MISMessagePacket& body);
    Packets homepage(int64_t userId, MISMessagePacket& body);
    Packets getTopics(int64_t userId, MISMessagePacket& body);
    Packets publish(int64_t userId, MISMessagePacket& body, double now);
    Packets comment(int64_t userId, MISMessagePacket& body, double now);
    Packets deleteTopic(int64_t userId, MISMessagePacket& body);
    Packets deleteComment(int64_t userId, MISMessagePacket& body);
    Packets forumCover(int64_t userId, MISMessagePacket& body);
    Packets homepageCover(int64_t userId, MISMessagePacket& body);
    Packets received(int64_t userId, MISMessagePacket& body);
    Packets pull(int64_t userId, MISMessagePacket& body);

    struct Page {
        std::string path, title, text;
    };

    Host host_;
    // Web pages the topics link to, served as they are.
    std::vector<Page> pages_;
    std::vector<Forum> forums_;
    std::map<int64_t, std::vector<Waiting>> waiting_; // account → its notices, oldest first
    std::map<int64_t, std::string> homepageCovers_;
    int64_t nextTopicId_ = 1, nextCommentId_ = 1;
    int coverCount_ = 0;
};

} // namespace testsupport
