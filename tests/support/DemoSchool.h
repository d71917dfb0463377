#pragma once
// One seeded school on the two fakes: the main API's sign-in paths on the loopback HTTP
// server and the session's commands on the fake message server, answered from a JSON
// seed (DemoSchool.json, built into the program) and from what happened since, all kept
// in memory. The walk test and the demo server (tools/demo-server) serve the same school,
// so what a person tries in the demo is what the walk checks.
//
// The seed holds the accounts that sign in (number, password, an SMS code for those
// asked for one, identities, profile, classes, colleagues, custom groups, messages waiting for them,
// their cloud chat history, the pop-up ad an account is shown and the schools whose
// teacher groups and classes it sends notices to), the classes, the
// parents and students, and the splash's reply. Addresses in the seed that start with
// "/" are on the HTTP server, which also serves the seed's pictures and the avatars sent
// in. An account's favourites folders, the states of its group sends and its privacy
// switches are kept for the run. The commands whose data the school does not keep
// (forum, notices, phone books, …) get empty lists and acknowledgements
// (DemoPlainAnswers). A request the school has no answer for is logged as an error
// ("error: not answered: …") and left unanswered (the HTTP server's 404).
//
// Scripts run on the fakes' threads; every method is thread-safe.
//
//   FakeMessageServer messages;
//   LoopbackHttpServer http;
//   DemoSchool school;
//   school.serve(messages, http);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testsupport {

class FakeMessageServer;
class LoopbackHttpServer;

class DemoSchool {
public:
    // The seed built into the program.
    static const std::string& seedText();

    // A school from a seed (JSON text). std::invalid_argument for a seed it cannot read:
    // not JSON, or an account, class or person without the fields it needs.
    explicit DemoSchool(const std::string& seed = seedText());
    ~DemoSchool();
    DemoSchool(const DemoSchool&) = delete;
    DemoSchool& operator=(const DemoSchool&) = delete;

    // Scripts both fakes; the school must outlive them or their scripts.
    void serve(FakeMessageServer& messages, LoopbackHttpServer& http);

    // Where a line about each thing the school did, and about each request it left
    // unanswered, goes; none by default.
    void setLog(std::function<void(const std::string&)> log);
    // The school's clock, seconds since 1970: the times of the seeded messages count back
    // from it, new messages take it. The system clock by default.
    void setClock(std::function<double()> now);

    // Requests with this command code are taken in as usual but their answers wait
    // until release(), which sends them to the connections they came from and stops
    // holding that code back.
    void holdBack(int16_t requestCode);
    void release(int16_t requestCode);

    // A contact of the account `userId` writes to it: the text is kept for the account's
    // pulls and cloud history and pushed (0x2103) to its session when it is signed in.
    // Returns the message's server id; 0 when there is no such account or sender.
    int64_t sendText(int64_t senderId, int64_t userId, const std::string& text);
    // A news item (content type 32, its JSON content as given) from a contact, account or
    // public account `senderId` to the account `userId`, kept and pushed as a text is.
    // Returns the message's server id; 0 when there is no such account or sender.
    int64_t sendNews(int64_t senderId, int64_t userId, const std::string& content);
    // The campus tab's banner reply ("/getAd2") carries this many more entries after its
    // banners, the cheapest there are ("{}"): a reply of millions, as a broken or hostile
    // server might send. None by default.
    void setExtraBanners(size_t entries);
    // A school notice (kind 1), homework (2, with its subject's code) or evaluation (4)
    // reaches the account `userId`: it is kept, newest, for the account's received
    // lists and detail and pushed (0x6107) to its session when it is signed in.
    // Returns the item's received id; 0 for another kind or no such account.
    int64_t receiveNotice(int64_t userId, int32_t kind, const std::string& sender, const std::string& text,
                          int32_t subject = 0);
    // Every contact list carries this many more parents, in the account's first class,
    // each named with that many bytes (a name of 64 KB, as a broken or hostile server
    // might send). None by default.
    void setExtraParents(size_t parents, size_t nameBytes);
    // The server's word that the account's contact list changed (0x1266), pushed to its
    // session, which then asks for the whole list; false when it is not signed in.
    bool updateContacts(int64_t userId);
    // The server's notice that the account signed in on another device (0x0107), pushed
    // to its session; false when it is not signed in.
    bool signInElsewhere(int64_t userId);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace testsupport
