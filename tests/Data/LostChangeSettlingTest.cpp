// A change or fetch asked in the background (or a change a page waits for) whose answer is
// lost after the server acted on it. On a live connection its deadline passes: nothing is
// taken for a refusal (what the teacher sees and the store hold what they held). Then the
// connection ends, and after the next sign-in what the teacher sees and the store agree
// with the server, with as few requests as that takes: a lost fetch is asked again once, a
// lost change settled once (sent again where asking twice does no harm, else the record
// read again). A background ask that cannot go out at all (no connection at the moment of
// asking) takes the same road: its asker hears it as lost. One table of the kinds, against
// a server that keeps what its requests change; then a late answer that
// names its change, two details of one notice answered out of order, an acceptance
// confirmed late, the privacy switches after the network was away, and the records' lost
// first load.
#include "Data/Notices/NoticeDataFixture.h"
#include "Notices/NoticeDetailWire.h"
#include "Protocol/ContactWire.h"
#include "support/LoopbackHttpServer.h"
#include "support/OverlayTexts.h"
#include "support/WaitProbe.h"

#include "Core/MISConfig.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNHEDModel.h"
#include "Data/Notices/MISNHEModel.h"
#include "Messaging/Favorites/MISFavoriteRenameViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Notices/MISSendMasterNoticeViewController.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Protocol/Account/MISUserGetAdInfoProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/Chat/MISChatMessageProtocol.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/Contacts/MISContactAddRequestProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Shell/Profile/MISModifyNameViewController.h"
#include "Shell/Profile/MISModifySignViewController.h"
#include "Shell/Settings/MISPrivateViewController.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lostchangetest {

using namespace sessiontest;
using namespace noticedatatest;
using Request = testsupport::FakeMessageServer::Request;
using Packets = std::vector<std::shared_ptr<MISMessagePacket>>;

constexpr int64_t kGroup = 7;
constexpr int64_t kColleague = 5; // a teacher of the contacts, relation id 1005
constexpr int64_t kFolder = 40;
constexpr int64_t kNewGroup = 8;      // the group a quick group save makes
constexpr int64_t kFollowed = 61;     // a public account followed
constexpr int64_t kNotFollowed = 60;  // one not followed
constexpr int64_t kRequester = 9;     // a parent whose contact request waits, relation id 1009

// What the server holds: its requests change it (on the server's thread).
struct Server {
    std::mutex lock;
    std::set<int64_t> sent{21, 22};        // the teacher's sent notices, of kind 1
    std::set<int64_t> received{31, 32};    // her received notices, of kind 1
    std::set<int64_t> groups{kGroup};      // her custom groups
    std::set<int64_t> colleagues{kColleague};
    std::map<int64_t, std::string> aliases; // by teacher id, where not the record's own
    std::set<int64_t> followed{kFollowed};   // the public accounts she follows
    std::vector<int8_t> privacy{1, 0, 1};    // her privacy switches, as 0x1235 sends them
    std::string name = "王老师";
    std::string signature = "教书育人";
    // Names it refuses to take.
    std::set<std::string> refusedNames;
    // Request codes it refuses (result 1), changing nothing.
    std::set<int16_t> refusing;
    std::string folderName = "作业";
    bool folder = true;
};

// The fields of a notice list request.
struct ListAsk {
    int8_t mode = 0;
    int64_t msgId = 0;
    int8_t count = 0;
    int32_t type = 0;
};
inline ListAsk listAskOf(const Request& r) {
    ListAsk ask;
    auto body = r.body();
    body->readLong();
    ask.mode = body->readByte();
    ask.msgId = body->readLong();
    ask.count = body->readByte();
    ask.type = body->readInt();
    return ask;
}

// The page of a list the server holds: newer than the id (every one for 0), or older.
inline std::vector<std::pair<int64_t, int32_t>> pageOf(const std::set<int64_t>& items, const ListAsk& ask) {
    std::vector<std::pair<int64_t, int32_t>> page;
    if (ask.type != 1) return page;
    for (auto it = items.rbegin(); it != items.rend() && static_cast<int>(page.size()) < ask.count; ++it)
        if (ask.mode == 2 ? *it < ask.msgId : (ask.msgId == 0 || *it > ask.msgId)) page.emplace_back(*it, 1);
    return page;
}

class LostChangeFixture;

// A kind of background change or fetch: what the device holds first, how it is asked, the
// request whose first answer the server keeps, what the teacher sees and the store hold
// (before the loss and after the next sign-in), and the requests the whole took.
struct LostChange {
    const char* name;
    std::function<void(Server&)> serverHolds; // none: as Server is made
    std::function<void(LostChangeFixture&)> ask; // none: the sign-in's own
    std::function<bool(const Request&)> lost;
    std::function<std::string(LostChangeFixture&)> shown;
    std::string before;
    std::string after;
    std::function<std::string(LostChangeFixture&)> requests;
    std::string requested;
    // Asked while there is no connection (the write refused): the asker hears it as lost,
    // and the next sign-in settles it as a lost answer is settled.
    bool refused = false;
    // Settled on the live connection once the loss is heard: its settling is of another
    // kind than the change lost (a list read again), which that connection may ask.
    bool settledLive = false;
};
void PrintTo(const LostChange& c, std::ostream* os) { *os << c.name; }

class LostChangeFixture : public NoticeDataFixture {
public:
    void SetUp() override {
        NoticeDataFixture::SetUp();
        serve();
    }

    // The server's scripts: each request changes what it holds and is answered, but the
    // one whose answer is lost (on the first connection).
    void serve() {
        std::map<int16_t, int16_t> replyCodes;
        for (const auto& [request, reply] : MISMessageHandler::requestCodes()) replyCodes[request] = reply;
        auto answer = [this, replyCodes](int16_t code, auto&& act) {
            server->onCommand(code, [this, act, code, reply = replyCodes.at(code)](const Request& r) -> Packets {
                std::lock_guard<std::mutex> hold(state.lock);
                Packets replies = state.refusing.contains(code) ? Packets{packetOf(reply, 1, errorText("稍后再试"))}
                                                                : act(r);
                if (!lost || r.connection != 1 || !lost(r)) return replies;
                held.insert(held.end(), replies.begin(), replies.end());
                return {};
            });
        };
        answer(0x6105, [this](const Request& r) -> Packets {
            const ListAsk ask = listAskOf(r);
            return {packetOf(0x6106, 0, receivedListBody(ask.mode, pageOf(state.received, ask), ask.type))};
        });
        answer(0x6109, [this](const Request& r) -> Packets {
            const ListAsk ask = listAskOf(r);
            return {packetOf(0x6110, 0, sentListBody(ask.mode, pageOf(state.sent, ask)))};
        });
        answer(0x6113, [this](const Request& r) -> Packets {
            auto body = r.body();
            body->readLong();
            std::vector<std::pair<int64_t, int8_t>> results[2];
            for (int side = 0; side < 2; ++side) {
                auto& held = side == 0 ? state.sent : state.received;
                for (int32_t n = body->readInt(); n > 0; --n) {
                    const int64_t id = body->readLong();
                    results[side].emplace_back(id, held.erase(id) ? 0 : 1);
                }
            }
            return {packetOf(0x6114, 0, deletionBody(results[0], results[1]))};
        });
        answer(0x1203, [this](const Request&) -> Packets { return {packetOf(0x1204, 0, contactList())}; });
        answer(0x1241, [this](const Request& r) -> Packets {
            const int64_t id = r.body()->readLong();
            if (!state.groups.erase(id)) return {packetOf(0x1242, 1, errorText("群组不存在"))};
            return {packetOf(0x1242, 0, i64(id))};
        });
        answer(0x1239, [this](const Request& r) -> Packets {
            const int64_t relaId = r.body()->readLong();
            if (!state.colleagues.erase(relaId - 1000)) return {packetOf(0x1240, 1, errorText("联系人不存在"))};
            return {packetOf(0x1240, 0, i64(relaId))};
        });
        answer(0x1261, [this](const Request& r) -> Packets {
            auto body = r.body();
            const int8_t type = body->readByte();
            if (type == MISUserInfoUpdateNewProtocol::Name) {
                const std::string name = body->readUTF8String().value_or("");
                if (state.refusedNames.contains(name)) return {packetOf(0x1262, 1, errorText("含有敏感词"))};
                state.name = name;
            }
            if (type == MISUserInfoUpdateNewProtocol::Signature) state.signature = body->readUTF8String().value_or("");
            return {packetOf(0x1262, 0, bytesOf([&](MISMessagePacket& p) { p.appendByte(type); }))};
        });
        answer(0x1245, [this](const Request& r) -> Packets {
            auto body = r.body();
            const int64_t relaId = body->readLong();
            const std::string alias = body->readUTF8String().value_or("");
            state.aliases[relaId - 1000] = alias;
            return {packetOf(0x1246, 0, bytesOf([&](MISMessagePacket& p) {
                                 p.appendUTF8String("");
                                 p.appendLong(relaId);
                                 p.appendUTF8String(alias);
                             }))};
        });
        answer(0x1225, [this](const Request&) -> Packets {
            state.groups.insert(kNewGroup);
            return {packetOf(0x1226, 0, i64(kNewGroup))};
        });
        answer(0x1279, [this](const Request& r) -> Packets {
            state.followed.insert(r.body()->readLong());
            return {packetOf(0x127A, 0)};
        });
        answer(0x121A, [this](const Request& r) -> Packets {
            state.followed.erase(r.body()->readLong());
            return {packetOf(0x121B, 0)};
        });
        answer(0x1213, [this](const Request& r) -> Packets {
            state.colleagues.insert(r.body()->readLong() - 1000);
            return {packetOf(0x1214, 0)};
        });
        answer(0x1235, [this](const Request& r) -> Packets {
            auto body = r.body();
            for (auto& value : state.privacy) value = body->readByte();
            return {packetOf(0x1236, 0)};
        });
        answer(0x1237, [this](const Request&) -> Packets {
            return {packetOf(0x1238, 0, bytesOf([&](MISMessagePacket& p) {
                                 p.appendLong(kMe);
                                 p.appendUTF8String(state.name);
                                 p.appendUTF8String("");
                                 p.appendUTF8String("");
                                 for (int8_t value : state.privacy) p.appendByte(value);
                                 p.appendByte(1); // a teacher
                                 p.appendInt(0);  // no teaching records
                             }))};
        });
        answer(0x1227, [this](const Request& r) -> Packets {
            auto body = r.body();
            const int8_t type = body->readByte();
            const int64_t folder = body->readLong();
            if (type == 4) state.folderName = body->readUTF8String().value_or("");
            if (type == 5) state.folder = false;
            return {packetOf(0x1228, 0, bytesOf([&](MISMessagePacket& p) {
                                 p.appendByte(type);
                                 p.appendLong(folder);
                             }))};
        });
    }

    // The teacher-side contact list the server holds (with state.lock held).
    std::vector<uint8_t> contactList() const {
        contactwire::ContactList list;
        for (int64_t id : state.groups) list.groups.push_back(contactwire::Group{id, 0, "篮球队", {}});
        for (int64_t id : state.colleagues) {
            auto teacher = contactwire::teacherRecord(id);
            if (auto alias = state.aliases.find(id); alias != state.aliases.end()) teacher.alias = alias->second;
            list.teachers.push_back(teacher);
        }
        for (int64_t id : state.followed) {
            contactwire::PubAccount account;
            account.relaId = id + 2000;
            account.accountId = id;
            account.name = "公众号" + std::to_string(id);
            account.pinyin = "gongzhonghao";
            list.pubAccounts.push_back(account);
        }
        return list.teacherBody();
    }

    // Signed in on the main page, with contacts, a custom group, a folder, sent and
    // received notices stored as the server holds them; the launch's fetches answered
    // (but the one the row loses).
    void signedIn(const LoginReply& login = {}) {
        auto contacts = MISContactDataHandler::handler();
        {
            std::lock_guard<std::mutex> hold(state.lock);
            auto body = MISContactTeacherProtocol::create();
            auto packet = std::make_shared<MISMessagePacket>(contactList());
            body->unpackFrom(*packet);
            contacts->saveContactToDBTeacherWithServerContactData(*body);
        }
        contacts->reloadContact();
        for (int64_t id : {21, 22}) storeSent(id, 1);
        for (int64_t id : {31, 32}) storeReceived(id, 1);
        store->insertFavoriteInfoWithFavoriteId(kFolder, "作业", false, 0);
        MISFavoriteManager::manager()->loadFavorite();
        setting->userName = "王老师";
        setting->updateTableUserValue(std::string("王老师"), "userName");
        setting->signature = "教书育人";
        setting->updateTableUserValue(std::string("教书育人"), "signature");
        this->contacts->available = true;
        sessions->stored = true;
        answerAllBut({0x6105, 0x6109, 0x6111, 0x6113, 0x1203, 0x1213, 0x1241, 0x1239, 0x1261, 0x1227, 0x1245, 0x1225,
                      0x1279, 0x121A, 0x1237, 0x1235},
                     login);
        connect();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x412B) >= 1 && server->requestCount(0x6105) >= 3; }));
        settleIO();
        driver.settle();
    }

    // The reconnect attempt, armed on a later turn than the close, and the sign-in on it.
    void reconnect() {
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }));
        driver.advance(session->tryTimer()->interval());
        ASSERT_TRUE(runUntil([&] { return session->isSignedIn(); }));
        driver.settle();
    }

    // The app is torn down and made again on the same data folder, as a new launch does
    // (the connection it had closed already): the current user is read back with the
    // store, the stand-ins are installed again before anything reaches the server, the
    // stored contacts load, and the notice lists open before are opened again.
    void relaunch() {
        std::vector<int8_t> sides;
        for (const auto& model : lists) sides.push_back(model->messageType);
        lists.clear();
        page.reset();
        // A new launch has a window of its own, with no page on it yet.
        window->setRootViewController(nullptr);
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        session.reset();
        setting.reset();
        restartApp();
        installApp();
        store = MISSQLiteHandler::handler();
        contacts->available = true;
        sessions->stored = true;
        MISContactDataHandler::handler()->reloadContact();
        for (int8_t side : sides) list(side);
    }
    // The launch's sign-in (auto-login) on a new connection, with the launch's fetches.
    void signInAfterTheLaunch() {
        connect();
        ASSERT_TRUE(runUntil([&] { return session->isSignedIn(); }));
        driver.settle();
    }
    // The server acts on what was asked, and its answer is lost with the connection,
    // which the server closes: the session hears of it, and is not signed in.
    void lostWithTheConnection() {
        ASSERT_TRUE(testsupport::requestsFlushed(*server));
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
        settleIO();
        driver.settle();
    }

    // Requests of that code asked on any connection, which `which` picks.
    size_t asked(int16_t code, const std::function<bool(const Request&)>& which = nullptr) const {
        size_t n = 0;
        for (const auto& r : server->requestsWithCode(code))
            if (!which || which(r)) ++n;
        return n;
    }

    // The reads of a notice list from an item down (mode 2), and the id each read below:
    // "1 read below 23".
    std::string readsBelow(int16_t code) const {
        std::string below;
        size_t n = 0;
        for (const auto& r : server->requestsWithCode(code)) {
            const ListAsk ask = listAskOf(r);
            if (ask.mode != 2) continue;
            ++n;
            below += " " + std::to_string(ask.msgId);
        }
        return std::to_string(n) + " read" + (n ? " below" + below : "");
    }

    std::shared_ptr<MISNHEModel> list(int8_t side) {
        auto model = MISNHEModel::initWithModelType(1, side);
        model->fetchRefreshNHEMessages();
        EXPECT_TRUE(runUntil([&] { return !model->isOperating(); }));
        lists.push_back(model);
        return model;
    }
    std::string storedSent() { return idsOf(store->queryMasterMessagesWithLimit(10, 1, kMe)); }
    std::string storedReceived() { return idsOf(store->queryReceivedMasterMessagesWithLimit(10, 1, kMe)); }
    static std::string shows(const MISNHEModel& model) {
        return std::visit([](const auto& items) { return idsOf(items); }, model.topicArray());
    }
    int64_t storeCount(const std::string& sql, const std::vector<MISSQLValue>& args) {
        auto rows = store->db()->executeQuery(sql, args);
        return rows && rows->next() ? rows->longLongIntForColumnIndex(0) : -1;
    }
    std::string folderShown() {
        auto folder = MISFavoriteManager::manager()->getFavoriteById(kFolder);
        auto rows = store->queryFavoriteWithFavoriteId(kFolder);
        std::string stored = "not stored";
        if (rows && rows->next())
            stored = rows->stringForColumn("favorite_name").value_or("") + " mark " +
                     std::to_string(rows->intForColumn("favorite_detail_upload_action"));
        if (rows) rows->close();
        return std::string(folder ? "shown " + folder->favoriteName : "not shown") + ", " + stored;
    }

    // The contact's alias in memory and in the store.
    std::string aliasShown(int64_t id) {
        auto contact = MISContactDataHandler::handler()->getContact(id);
        auto rows = store->db()->executeQuery("select contact_aliass from contact_table where contact_id = ?", {id});
        std::string stored = rows && rows->next() ? rows->stringForColumn("contact_aliass").value_or("") : "not stored";
        if (rows) rows->close();
        return (contact ? "shown " + contact->alias : std::string("not shown")) + ", stored " + stored;
    }
    static bool follows(int64_t id) {
        const auto& accounts = MISContactDataHandler::handler()->publicAccounts;
        return std::any_of(accounts.begin(), accounts.end(), [&](const auto& a) { return a && a->contactID == id; });
    }
    std::string switches() const {
        return std::to_string(setting->bTeacherPhoneShow) + " " + std::to_string(setting->bSearchPhoneCheck) + " " +
               std::to_string(setting->bAddFriendCheck);
    }
    // The server's switches, in the order switches() gives the account's.
    std::string serverSwitches() {
        std::lock_guard<std::mutex> hold(state.lock);
        return std::to_string(state.privacy[2]) + " " + std::to_string(state.privacy[1]) + " " +
               std::to_string(state.privacy[0]);
    }
    // Rows kept in the account's database of what is owed (or still out).
    int64_t keptRows() { return storeCount("select count(*) from owed_change_table", {}); }
    // The server acted on what was asked and holds its answers back.
    void answersHeld() {
        ASSERT_TRUE(testsupport::requestsFlushed(*server));
        ASSERT_TRUE(runUntil([&] {
            std::lock_guard<std::mutex> hold(state.lock);
            return !held.empty();
        }));
        settleIO();
        driver.settle();
    }
    // The losses of requests of that class its askers were told of.
    template <class Body>
    size_t lossesHeard() const {
        return static_cast<size_t>(std::count_if(posted.begin(), posted.end(), [](const platform::Notification& n) {
            const auto* lost = std::any_cast<std::shared_ptr<MISProtocol>>(&n.object);
            return n.name == MISNotifyRequestLost && lost && std::dynamic_pointer_cast<Body>(*lost);
        }));
    }
    // A change a page waits for, asked by the session on the page's behalf.
    void waitFor(const std::function<void(MISRequestWait&, std::function<void()>)>& ask) {
        ask(pageWait, [this] { ++pageLosses; });
    }
    // No connection: the server closed it, and the session waits to try again.
    void disconnected() {
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return !session->isConnected() && session->tryTimer() && session->tryTimer()->isValid(); }));
        driver.settle();
    }

    // The answers the server wrote and the test keeps from the app (with state.lock held).
    void pushHeld() {
        Packets late;
        {
            std::lock_guard<std::mutex> hold(state.lock);
            late = std::exchange(held, {});
        }
        for (const auto& packet : late) server->pushTo(1, packet);
        const size_t marks = postedCount(MISNotifyLogout);
        server->pushTo(1, packetOf(0x1104, 0));
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLogout) > marks; }));
        driver.settle();
    }
    // A name change lost at its deadline and a custom group deleted whose answer is still
    // out when a sign-in on another device ends the session: the account owes both. Gives
    // the name's owed key.
    std::string signedInElsewhereOwingANameAndADeletion() {
        lost = [](const Request& r) { return r.commandCode == 0x1261 || r.commandCode == 0x1241; };
        signedIn();
        if (testing::Test::HasFatalFailure()) return {};
        auto name = MISModifyNameViewController::create();
        name->textFieldCell()->textField()->setText("李老师");
        name->goSave();
        page = name;
        passTheDeadline();
        const std::string key = MISOwedChanges::profileKey(MISUserInfoUpdateNewProtocol::Name);
        EXPECT_TRUE(MISOwedChanges::manager()->owes(key));
        // The server deletes the group; its answer is still out when the session ends.
        session->deleteCustomGroup(MISContactDataHandler::handler()->getGroup(kGroup));
        answersHeld();
        if (testing::Test::HasFatalFailure()) return {};
        server->push(packetOf(0x0107, 0));
        EXPECT_TRUE(runUntil([&] { return setting->userId == 0; }));
        settleIO();
        driver.settle();
        return key;
    }
    // The deadline of what was asked passes on the live connection, and its loss is heard.
    // A change lost leaves the connection up (a slow server is not a dead one); a fetch
    // asked again at once ends it, its kind lost on it.
    void passTheDeadline() {
        ASSERT_TRUE(testsupport::requestsFlushed(*server));
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        // To the deadline and no further: an ended connection is not tried again yet.
        testsupport::passTimeConnected(*server, 1);
        settleIO();
        driver.settle();
    }

    Server state;
    Packets held;
    std::function<bool(const Request&)> lost;
    std::vector<std::shared_ptr<MISNHEModel>> lists;
    std::shared_ptr<platform::ui::UIViewController> page;
    MISRequestWait pageWait;
    int pageLosses = 0;
};

bool isKindOneFetch(const Request& r) {
    const ListAsk ask = listAskOf(r);
    return ask.type == 1 && ask.mode == 1 && ask.msgId == 0;
}

class LostChangeTest : public LostChangeFixture, public ::testing::WithParamInterface<LostChange> {};

std::string shownIf(bool shown) { return shown ? "shown" : "not shown"; }

// A change of the contacts a page waits for (`ask` asks it with the page's wait; its
// request has the code and is counted as `what`): the page hears its loss once, and the
// next sign-in reads the contacts once, after which what is shown is the server's.
LostChange waitedContactsChange(const char* name, int16_t code, const char* what,
                                std::function<void(MISRequestWait&, std::function<void()>)> ask,
                                std::function<std::string(LostChangeFixture&)> shown, const std::string& before,
                                const std::string& after) {
    const std::string heard = "; the page heard 1 loss";
    return {name,
            nullptr,
            [ask](LostChangeFixture& t) { t.waitFor(ask); },
            [code](const Request& r) { return r.commandCode == code; },
            [shown](LostChangeFixture& t) {
                return shown(t) + "; the page heard " + std::to_string(t.pageLosses) + " loss";
            },
            before + heard,
            after + heard,
            [code, what](LostChangeFixture& t) {
                return std::to_string(t.asked(code)) + " " + what + ", " + std::to_string(t.asked(0x1203)) +
                       " contact list";
            },
            std::string("1 ") + what + ", 1 contact list",
            false,
            true};
}

// An ask made with no connection that nothing on screen or in the store waits for: its
// asker hears of its loss (a MISNotifyRequestLost with a body of its class), and nothing
// is asked again.
template <class Body>
LostChange lossHeardOnly(const char* name, int16_t code, std::function<void()> ask) {
    return {name,
            nullptr,
            [ask](LostChangeFixture&) { ask(); },
            nullptr,
            [](LostChangeFixture& t) { return std::to_string(t.lossesHeard<Body>()) + " loss heard"; },
            "1 loss heard",
            "1 loss heard",
            [code](LostChangeFixture& t) { return std::to_string(t.asked(code)) + " asked"; },
            "0 asked",
            true};
}

const LostChange kChanges[] = {
    // A notice reached the server while the app was closed; the launch's fetch of the
    // notices is lost, and asked again once.
    {"LaunchReceivedNoticeFetch", [](Server& s) { s.received.insert(33); }, nullptr, isKindOneFetch,
     [](auto& t) {
         return "stored " + t.storedReceived() + "; the message tab " +
                idsOf(MISMasterNoticeHandler::handler()->receivedNotices);
     },
     "stored 32 31; the message tab 32 31", "stored 33 32 31; the message tab 33 32 31",
     [](auto& t) { return std::to_string(t.asked(0x6105, isKindOneFetch)) + " fetches of the notices"; },
     "2 fetches of the notices"},
    // 通知记录 lists what the store holds; the deletion is not asked again (the server
    // would refuse it), the list is read.
    {"SentNoticeDeletion", nullptr,
     [](auto& t) {
         auto records = t.list(MISNHEModel::kMessageTypeSent);
         auto deletion = MISDeleteNoticeProtocol::create();
         deletion->zuqid = kMe;
         deletion->originateMessageIDs = {22};
         records->deleteNoticesWithProtocol(deletion);
     },
     [](const Request& r) { return r.commandCode == 0x6113; },
     [](auto& t) { return "stored " + t.storedSent() + "; 通知记录 " + t.shows(*t.lists[0]); },
     "stored 22 21; 通知记录 22 21", "stored 21; 通知记录 21",
     [](auto& t) { return std::to_string(t.asked(0x6113)) + " deletion, " + t.readsBelow(0x6109); },
     "1 deletion, 1 read below 23", false, true},
    {"ReceivedNoticeDeletion", nullptr,
     [](auto& t) {
         auto received = t.list(MISNHEModel::kMessageTypeReceived);
         auto deletion = MISDeleteNoticeProtocol::create();
         deletion->zuqid = kMe;
         deletion->terminateMessageIDs = {32};
         received->deleteNoticesWithProtocol(deletion);
     },
     [](const Request& r) { return r.commandCode == 0x6113; },
     [](auto& t) {
         return "stored " + t.storedReceived() + "; the list " + t.shows(*t.lists[0]) + "; the message tab " +
                idsOf(MISMasterNoticeHandler::handler()->receivedNotices);
     },
     "stored 32 31; the list 32 31; the message tab 32 31", "stored 31; the list 31; the message tab 31",
     [](auto& t) { return std::to_string(t.asked(0x6113)) + " deletion, " + t.readsBelow(0x6105); },
     "1 deletion, 1 read below 33", false, true},
    // 群通知 lists the contacts' custom groups.
    {"CustomGroupDeletion", nullptr,
     [](auto&) { MISMessageHandler::handler()->deleteCustomGroup(MISContactDataHandler::handler()->getGroup(kGroup)); },
     [](const Request& r) { return r.commandCode == 0x1241; },
     [](auto& t) {
         return std::string(MISContactDataHandler::handler()->getGroup(kGroup) ? "shown" : "not shown") + ", " +
                std::to_string(t.storeCount("select count(*) from group_table where group_id = ? and logic_delete = 0",
                                            {kGroup})) +
                " stored";
     },
     "shown, 1 stored", "not shown, 0 stored",
     [](auto& t) {
         return std::to_string(t.asked(0x1241)) + " deletion, " + std::to_string(t.asked(0x1203)) + " contact list";
     },
     "1 deletion, 1 contact list", false, true},
    {"ContactDeletionFromTheList", nullptr,
     [](auto&) {
         auto contacts = MISContactDataHandler::handler();
         MISMessageHandler::handler()->deleteContact(contacts->getContact(kColleague));
     },
     [](const Request& r) { return r.commandCode == 0x1239; },
     [](auto&) { return std::string(MISContactDataHandler::handler()->getContact(kColleague) ? "shown" : "not shown"); },
     "shown", "not shown",
     [](auto& t) {
         return std::to_string(t.asked(0x1239)) + " deletion, " + std::to_string(t.asked(0x1203)) + " contact list";
     },
     "1 deletion, 1 contact list", false, true},
    // The page stays with the name typed; the account takes the name once it is confirmed.
    {"NameChange", nullptr,
     [](auto& t) {
         auto name = MISModifyNameViewController::create();
         name->textFieldCell()->textField()->setText("李老师");
         name->goSave();
         t.page = name;
     },
     [](const Request& r) { return r.commandCode == 0x1261; },
     [](auto& t) {
         std::lock_guard<std::mutex> hold(t.state.lock);
         return "the account " + MISSetting::sharedSetting()->userName.get() + "; the server " + t.state.name;
     },
     "the account 王老师; the server 李老师", "the account 李老师; the server 李老师",
     [](auto& t) { return std::to_string(t.asked(0x1261)) + " updates"; }, "2 updates"},
    {"SignatureChange", nullptr,
     [](auto& t) {
         auto sign = MISModifySignViewController::create();
         sign->contentTextView()->setText("明天交作业");
         sign->goSave();
         t.page = sign;
     },
     [](const Request& r) { return r.commandCode == 0x1261; },
     [](auto& t) {
         std::lock_guard<std::mutex> hold(t.state.lock);
         return "the account " + MISSetting::sharedSetting()->signature.get() + "; the server " + t.state.signature;
     },
     "the account 教书育人; the server 明天交作业", "the account 明天交作业; the server 明天交作业",
     [](auto& t) { return std::to_string(t.asked(0x1261)) + " updates"; }, "2 updates"},
    // 隐私: lost, the page reads the account again at once (a read of another kind), and
    // shows what the server holds; the next sign-in has nothing left to read.
    {"PrivacySwitch", nullptr,
     [](auto& t) {
         auto privacy = MISPrivateViewController::create();
         privacy->view();
         privacy->toggleSearchPhoneCheck();
         t.page = privacy;
     },
     [](const Request& r) { return r.commandCode == 0x1235; },
     [](auto& t) { return "the account " + t.switches() + "; the server " + t.serverSwitches(); },
     "the account 0 0 0; the server 0 1 0", "the account 0 1 0; the server 0 1 0",
     [](auto& t) {
         return std::to_string(t.asked(0x1235)) + " change, " + std::to_string(t.asked(0x1237)) + " profile read";
     },
     "1 change, 1 profile read", false, true},
    // The folder pages send their renames and deletions through the favourites manager,
    // which sends them again at the next sign-in.
    {"FavouritesFolderRename", nullptr,
     [](auto& t) {
         auto manager = MISFavoriteManager::manager();
         manager->setCurFavorite(manager->getFavoriteById(kFolder));
         auto rename = MISFavoriteRenameViewController::create();
         rename->fieldCell()->textField()->setText("班务");
         rename->clickSave();
         t.page = rename;
     },
     [](const Request& r) { return r.commandCode == 0x1227; },
     [](auto& t) { return t.folderShown(); }, "shown 班务, 班务 mark 4", "shown 班务, 班务 mark 0",
     [](auto& t) { return std::to_string(t.asked(0x1227)) + " renames"; }, "2 renames"},
    {"FavouritesFolderDeletion", nullptr,
     [](auto& t) {
         auto folders = MISFavoriteViewController::create();
         folders->view();
         folders->delFavorite(MISFavoriteManager::manager()->getFavoriteById(kFolder));
         t.page = folders;
     },
     [](const Request& r) { return r.commandCode == 0x1227; },
     [](auto& t) { return t.folderShown(); }, "not shown, 作业 mark 5", "not shown, not stored",
     [](auto& t) { return std::to_string(t.asked(0x1227)) + " deletions"; }, "2 deletions"},

    // Changes a page waits for: lost, the page hears it (and says it failed), and the
    // next sign-in reads the contacts again, where the server's outcome shows.
    waitedContactsChange(
        "ContactDeletionFromTheProfile", 0x1239, "deletion",
        [](MISRequestWait& wait, std::function<void()> lost) {
            MISMessageHandler::handler()->deleteContact(MISContactDataHandler::handler()->getContact(kColleague), wait,
                                                        std::move(lost));
        },
        [](auto&) { return shownIf(MISContactDataHandler::handler()->getContact(kColleague) != nullptr); }, "shown",
        "not shown"),
    waitedContactsChange(
        "ContactAlias", 0x1245, "alias",
        [](MISRequestWait& wait, std::function<void()> lost) {
            MISMessageHandler::handler()->modifyContactWithRelaId(kColleague + 1000, "小王", wait, std::move(lost));
        },
        [](auto& t) { return t.aliasShown(kColleague); }, "shown 别名5, stored 别名5", "shown 小王, stored 小王"),
    waitedContactsChange(
        "QuickGroup", 0x1225, "save",
        [](MISRequestWait& wait, std::function<void()> lost) {
            MISMessageHandler::handler()->quickCreateGroup("教研组", {kColleague + 1000}, nullptr, nullptr, wait,
                                                           std::move(lost));
        },
        [](auto&) { return shownIf(MISContactDataHandler::handler()->getGroup(kNewGroup) != nullptr); }, "not shown",
        "shown"),
    waitedContactsChange(
        "PublicAccountFollowed", 0x1279, "follow",
        [](MISRequestWait& wait, std::function<void()> lost) {
            MISMessageHandler::handler()->payAttentionToPubAccountWithPubAccountID(kNotFollowed, wait, std::move(lost));
        },
        [](auto& t) { return shownIf(t.follows(kNotFollowed)); }, "not shown", "shown"),
    waitedContactsChange(
        "PublicAccountUnfollowed", 0x121A, "unfollow",
        [](MISRequestWait& wait, std::function<void()> lost) {
            MISMessageHandler::handler()->cancelAttentionPubAccountWithPubAccountID(kFollowed, wait, std::move(lost));
        },
        [](auto& t) { return shownIf(t.follows(kFollowed)); }, "shown", "not shown"),
    waitedContactsChange(
        "RequestAccepted", 0x1213, "acceptance",
        [](MISRequestWait& wait, std::function<void()> lost) {
            MISMessageHandler::handler()->addContactConfirm(kRequester + 1000, wait, std::move(lost));
        },
        [](auto&) { return shownIf(MISContactDataHandler::handler()->getContact(kRequester) != nullptr); }, "not shown",
        "shown"),

    // Background asks made with no connection: never sent, each is heard as lost, and the
    // next sign-in settles it as a lost answer (the server acted on nothing).
    {"OwnProfileFetchNeverSent", nullptr, [](auto&) { MISSetting::sharedSetting()->getUserInfo(); }, nullptr,
     [](auto& t) { return "switches " + t.switches(); }, "switches 0 0 0", "switches 1 0 1",
     [](auto& t) { return std::to_string(t.asked(0x1237)) + " profile read"; }, "1 profile read", true},
    // A notice reached the server since the launch's fetch.
    {"ReceivedNoticeFetchNeverSent", nullptr,
     [](auto& t) {
         {
             std::lock_guard<std::mutex> hold(t.state.lock);
             t.state.received.insert(33);
         }
         MISMasterNoticeHandler::handler()->requestNoticeMessageListWithMessageType(1);
     },
     nullptr,
     [](auto& t) {
         return "stored " + t.storedReceived() + "; the message tab " +
                idsOf(MISMasterNoticeHandler::handler()->receivedNotices);
     },
     "stored 32 31; the message tab 32 31", "stored 33 32 31; the message tab 33 32 31",
     [](auto& t) { return std::to_string(t.asked(0x6105, isKindOneFetch)) + " fetches of the notices"; },
     "2 fetches of the notices", true},
    {"SentNoticeDeletionNeverSent", nullptr,
     [](auto&) {
         auto deletion = MISDeleteNoticeProtocol::create();
         deletion->zuqid = kMe;
         deletion->originateMessageIDs = {22};
         MISMessageHandler::handler()->deleteNoticeWithProtocol(deletion);
     },
     nullptr, [](auto& t) { return "stored " + t.storedSent(); }, "stored 22 21", "stored 22 21",
     [](auto& t) { return std::to_string(t.asked(0x6113)) + " deletion, " + t.readsBelow(0x6109); },
     "0 deletion, 1 read below 23", true},
    {"ContactDeletionNeverSent", nullptr,
     [](auto&) {
         MISMessageHandler::handler()->deleteContact(MISContactDataHandler::handler()->getContact(kColleague));
     },
     nullptr,
     [](auto&) { return std::string(MISContactDataHandler::handler()->getContact(kColleague) ? "shown" : "not shown"); },
     "shown", "shown",
     [](auto& t) {
         return std::to_string(t.asked(0x1239)) + " deletion, " + std::to_string(t.asked(0x1203)) + " contact list";
     },
     "0 deletion, 1 contact list", true},
    {"CustomGroupDeletionNeverSent", nullptr,
     [](auto&) { MISMessageHandler::handler()->deleteCustomGroup(MISContactDataHandler::handler()->getGroup(kGroup)); },
     nullptr,
     [](auto&) { return std::string(MISContactDataHandler::handler()->getGroup(kGroup) ? "shown" : "not shown"); },
     "shown", "shown",
     [](auto& t) {
         return std::to_string(t.asked(0x1241)) + " deletion, " + std::to_string(t.asked(0x1203)) + " contact list";
     },
     "0 deletion, 1 contact list", true},
    {"FavouritesFolderRenameNeverSent", nullptr,
     [](auto& t) {
         auto manager = MISFavoriteManager::manager();
         manager->setCurFavorite(manager->getFavoriteById(kFolder));
         auto rename = MISFavoriteRenameViewController::create();
         rename->fieldCell()->textField()->setText("班务");
         rename->clickSave();
         t.page = rename;
     },
     nullptr, [](auto& t) { return t.folderShown(); }, "shown 班务, 班务 mark 4", "shown 班务, 班务 mark 0",
     [](auto& t) { return std::to_string(t.asked(0x1227)) + " renames"; }, "1 renames", true},
    // Asks nothing on screen or in the store waits for: their askers hear of the loss,
    // and nothing is asked again.
    lossHeardOnly<MISUserGetAdInfoProtocol>("AdRecordNeverSent", 0x121C,
                                            [] { MISMessageHandler::handler()->requestUserGetAdInfo(); }),
    lossHeardOnly<MISMassMessageStatusProtocol>(
        "MessageStateNeverSent", 0x2119, [] { MISMessageHandler::handler()->requestMessageState(MISMessage::create()); }),
    lossHeardOnly<MISChatMessageProtocol>("ChatMessageNeverSent", 0x2128, [] {
        MISMessageHandler::handler()->sendChatMessageWithProtocol(MISChatMessageProtocol::create());
    }),
    lossHeardOnly<MISMasterContactProtocol>("NoticeRecipientsNeverSent", 0x6101,
                                            [] { MISMessageHandler::handler()->getMasterContactsWithZuqId(kMe, 1); }),
    lossHeardOnly<MISContactAddRequestProtocol>("ContactRequestFromAChatNeverSent", 0x1209,
                                                [] { MISMessageHandler::handler()->addContact(kRequester, "你好"); }),
};

TEST_P(LostChangeTest, TheServerActedAndItsAnswerWasLostAfterTheNextSignInTheTeacherSeesWhatTheServerHolds) {
    const LostChange& c = GetParam();
    lost = c.lost;
    if (c.serverHolds) c.serverHolds(state);
    ASSERT_NO_FATAL_FAILURE(signedIn());
    if (c.refused) {
        ASSERT_NO_FATAL_FAILURE(disconnected());
        c.ask(*this);
        driver.settle();
    } else {
        if (c.ask) c.ask(*this);
        ASSERT_NO_FATAL_FAILURE(passTheDeadline());
        if (c.ask) {
            EXPECT_TRUE(session->isConnected()) << "a slow server is not a dead one";
        }
    }
    if (c.settledLive) {
        // The settling may go out on the live connection: it does, as soon as the loss is
        // heard, and the server's outcome shows without a new connection.
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return c.shown(*this) == c.after && MISOwedChanges::manager()->owed().empty();
        })) << c.shown(*this);
        EXPECT_EQ(server->connectionsAccepted(), 1);
    } else {
        // Lost is not refused: what was shown and stored stays until the server is asked.
        EXPECT_EQ(c.shown(*this), c.before);
    }

    if (!c.refused) server->closeConnections();
    ASSERT_NO_FATAL_FAILURE(reconnect());
    // Once what settles it was answered: the screen and the store are the server's then.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == c.after && MISOwedChanges::manager()->owed().empty();
    })) << c.shown(*this);
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(c.shown(*this), c.after);
    EXPECT_EQ(c.requests(*this), c.requested);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
    EXPECT_EQ(keptRows(), 0) << "settled, nothing is kept";
}

// The same kinds, their answers lost with the connection, and the app ended before the next
// sign-in: torn down and made again on the same data folder, as a new launch does. What was
// owed was kept with the account's data, and the launch's sign-in settles it.
TEST_P(LostChangeTest, LostAndTheAppEndedBeforeTheNextSignInAfterTheLaunchTheTeacherSeesWhatTheServerHolds) {
    const LostChange& c = GetParam();
    lost = c.lost;
    if (c.serverHolds) c.serverHolds(state);
    ASSERT_NO_FATAL_FAILURE(signedIn());
    if (c.refused) {
        ASSERT_NO_FATAL_FAILURE(disconnected());
        c.ask(*this);
        driver.settle();
    } else {
        if (c.ask) c.ask(*this);
        ASSERT_NO_FATAL_FAILURE(lostWithTheConnection());
    }
    EXPECT_EQ(c.shown(*this), c.before);

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == c.after && MISOwedChanges::manager()->owed().empty();
    })) << c.shown(*this);
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(c.shown(*this), c.after);
    EXPECT_EQ(c.requests(*this), c.requested);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
    EXPECT_EQ(storeCount("select count(*) from owed_change_table", {}), 0) << "settled, nothing is kept";
}

INSTANTIATE_TEST_SUITE_P(Kinds, LostChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<LostChange>& info) { return std::string(info.param.name); });

// The same changes, their answers late on the live connection: each names its change, and
// the change is taken (the store and the screen agree with the server) without a new
// connection, and nothing of it stays owed. A change whose kind the loss closed on the
// connection waits for that late answer (its kind reopens then, and nothing is left to
// send); one settled by a read of another kind was read already, and its late answer
// changes nothing more.
struct LateAnswer {
    const char* change;
    const char* requested;
};
void PrintTo(const LateAnswer& a, std::ostream* os) { *os << a.change; }

class LateAnswerTest : public LostChangeFixture, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(LateAnswerTest, ALateAnswerThatNamesItsChangeIsApplied) {
    const LateAnswer& a = GetParam();
    const LostChange* found = nullptr;
    for (const auto& c : kChanges)
        if (std::string_view(c.name) == a.change) found = &c;
    ASSERT_NE(found, nullptr);
    const LostChange& c = *found;
    lost = c.lost;
    if (c.serverHolds) c.serverHolds(state);
    ASSERT_NO_FATAL_FAILURE(signedIn());
    c.ask(*this);
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    ASSERT_TRUE(session->isConnected());
    if (!c.settledLive) {
        EXPECT_EQ(c.shown(*this), c.before);
    }
    ASSERT_NO_FATAL_FAILURE(pushHeld());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == c.after && MISOwedChanges::manager()->owed().empty();
    })) << c.shown(*this);
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(c.shown(*this), c.after);
    EXPECT_EQ(c.requests(*this), a.requested);
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, LateAnswerTest,
                         ::testing::Values(LateAnswer{"SentNoticeDeletion", "1 deletion, 1 read below 23"},
                                           LateAnswer{"ReceivedNoticeDeletion", "1 deletion, 1 read below 33"},
                                           LateAnswer{"CustomGroupDeletion", "1 deletion, 1 contact list"},
                                           LateAnswer{"NameChange", "1 updates"},
                                           // The pending changes are sent again: none is left.
                                           LateAnswer{"FavouritesFolderRename", "1 renames"}),
                         [](const ::testing::TestParamInfo<LateAnswer>& info) { return std::string(info.param.change); });

const LostChange& changeNamed(std::string_view name) {
    for (const auto& c : kChanges)
        if (name == c.name) return c;
    throw std::invalid_argument(std::string(name) + " is no kind of the table");
}

// A change a page waited for, the page gone (or asking no more) before the answer is lost:
// what the loss owes does not hang on the page. The live connection settles it as soon as
// the deadline passes, no new connection, and nothing stays kept.
class PageGoneTest : public LostChangeFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageGoneTest, ALossAfterThePageLeftIsSettledOnTheLiveConnection) {
    const LostChange& c = changeNamed(GetParam());
    lost = c.lost;
    ASSERT_NO_FATAL_FAILURE(signedIn());
    c.ask(*this);
    // The teacher leaves the page: its wait ends with it.
    pageWait.end();
    page.reset();
    driver.settle();
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    EXPECT_TRUE(session->isConnected());
    std::string after = c.after;
    if (const auto heard = after.find("; the page heard 1 loss"); heard != std::string::npos)
        after.replace(heard, std::string::npos, "; the page heard 0 loss");
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == after && MISOwedChanges::manager()->owed().empty() && keptRows() == 0;
    })) << c.shown(*this) << "; kept " << keptRows();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(c.requests(*this), c.requested);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageGoneTest,
                         ::testing::Values("ContactDeletionFromTheProfile", "ContactAlias", "QuickGroup",
                                           "PublicAccountFollowed", "PublicAccountUnfollowed", "RequestAccepted",
                                           "PrivacySwitch"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The same changes, and the app ended while the answer was still out (killed, or ended by
// the phone): the server acted and holds the answer, the connection is up, and the app is
// torn down and made again on the same data folder, as a new launch does. Nothing owed the
// answer to anything but the change's row, kept from its ask: the launch's sign-in settles
// it as a lost one is, and the teacher sees what the server holds. While the app ran,
// nothing was settled early (its answer might still have come). A page that waited heard
// nothing: the app ended first.
struct AppEnded {
    const char* change;
    const char* before; // shown when the app ends
    const char* after;  // once the launch's sign-in settled it
    const char* requested;
};
void PrintTo(const AppEnded& e, std::ostream* os) { *os << e.change; }

class AppEndedTest : public LostChangeFixture, public ::testing::WithParamInterface<AppEnded> {};

TEST_P(AppEndedTest, TheAppEndedWhileTheAnswerWasOutAfterTheLaunchTheTeacherSeesWhatTheServerHolds) {
    const AppEnded& e = GetParam();
    const LostChange& c = changeNamed(e.change);
    lost = c.lost;
    if (c.serverHolds) c.serverHolds(state);
    ASSERT_NO_FATAL_FAILURE(signedIn());
    c.ask(*this);
    ASSERT_NO_FATAL_FAILURE(answersHeld());
    EXPECT_EQ(c.shown(*this), e.before);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty()) << "its answer may still come: nothing is settled yet";
    EXPECT_EQ(keptRows(), 1) << "kept from the ask";
    EXPECT_EQ(asked(0x1203) + asked(0x1237) + asked(0x6109, [](const Request& r) { return listAskOf(r).mode == 2; }) +
                  asked(0x6105, [](const Request& r) { return listAskOf(r).mode == 2; }),
              0u)
        << "nothing is read to settle it while its answer is out";

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == e.after && MISOwedChanges::manager()->owed().empty();
    })) << c.shown(*this);
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(c.shown(*this), e.after);
    EXPECT_EQ(c.requests(*this), e.requested);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
    EXPECT_EQ(keptRows(), 0) << "settled, nothing is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AppEndedTest,
    ::testing::Values(
        AppEnded{"SentNoticeDeletion", "stored 22 21; 通知记录 22 21", "stored 21; 通知记录 21",
                 "1 deletion, 1 read below 23"},
        AppEnded{"ReceivedNoticeDeletion", "stored 32 31; the list 32 31; the message tab 32 31",
                 "stored 31; the list 31; the message tab 31", "1 deletion, 1 read below 33"},
        AppEnded{"CustomGroupDeletion", "shown, 1 stored", "not shown, 0 stored", "1 deletion, 1 contact list"},
        AppEnded{"ContactDeletionFromTheList", "shown", "not shown", "1 deletion, 1 contact list"},
        AppEnded{"ContactDeletionFromTheProfile", "shown; the page heard 0 loss", "not shown; the page heard 0 loss",
                 "1 deletion, 1 contact list"},
        AppEnded{"ContactAlias", "shown 别名5, stored 别名5; the page heard 0 loss",
                 "shown 小王, stored 小王; the page heard 0 loss", "1 alias, 1 contact list"},
        AppEnded{"QuickGroup", "not shown; the page heard 0 loss", "shown; the page heard 0 loss",
                 "1 save, 1 contact list"},
        AppEnded{"PublicAccountFollowed", "not shown; the page heard 0 loss", "shown; the page heard 0 loss",
                 "1 follow, 1 contact list"},
        AppEnded{"RequestAccepted", "not shown; the page heard 0 loss", "shown; the page heard 0 loss",
                 "1 acceptance, 1 contact list"},
        // Sent again: asking twice does no harm.
        AppEnded{"NameChange", "the account 王老师; the server 李老师", "the account 李老师; the server 李老师",
                 "2 updates"},
        AppEnded{"SignatureChange", "the account 教书育人; the server 明天交作业",
                 "the account 明天交作业; the server 明天交作业", "2 updates"},
        AppEnded{"PrivacySwitch", "the account 0 0 0; the server 0 1 0", "the account 0 1 0; the server 0 1 0",
                 "1 change, 1 profile read"},
        AppEnded{"FavouritesFolderRename", "shown 班务, 班务 mark 4", "shown 班务, 班务 mark 0", "2 renames"},
        AppEnded{"FavouritesFolderDeletion", "not shown, 作业 mark 5", "not shown, not stored", "2 deletions"}),
    [](const ::testing::TestParamInfo<AppEnded>& info) { return std::string(info.param.change); });

// The same changes answered while the app runs, in time or refused: the server has spoken,
// so nothing of them is kept, and the next launch's sign-in settles nothing (no read, no
// change sent again).
struct Answered {
    const char* name;
    const char* change;
    int16_t refused; // the request code the server refuses; 0: it answers in time
    const char* shown;
    const char* requested;
};
void PrintTo(const Answered& a, std::ostream* os) { *os << a.name; }

class AnsweredTest : public LostChangeFixture, public ::testing::WithParamInterface<Answered> {};

TEST_P(AnsweredTest, AChangeAnsweredInTimeOrRefusedLeavesNothingKeptAndTheNextLaunchSettlesNothing) {
    const Answered& a = GetParam();
    const LostChange& c = changeNamed(a.change);
    if (a.refused) state.refusing.insert(a.refused);
    ASSERT_NO_FATAL_FAILURE(signedIn());
    c.ask(*this);
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == a.shown && keptRows() == 0;
    })) << c.shown(*this) << ", " << keptRows() << " kept";
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(keptRows(), 0);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(c.shown(*this), a.shown);
    EXPECT_EQ(c.requests(*this), a.requested);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
    EXPECT_EQ(keptRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnsweredTest,
    ::testing::Values(
        Answered{"SentNoticeDeletionInTime", "SentNoticeDeletion", 0, "stored 21; 通知记录 21",
                 "1 deletion, 0 read"},
        Answered{"SentNoticeDeletionRefused", "SentNoticeDeletion", 0x6113, "stored 22 21; 通知记录 22 21",
                 "1 deletion, 0 read"},
        Answered{"ReceivedNoticeDeletionInTime", "ReceivedNoticeDeletion", 0,
                 "stored 31; the list 31; the message tab 31", "1 deletion, 0 read"},
        Answered{"ReceivedNoticeDeletionRefused", "ReceivedNoticeDeletion", 0x6113,
                 "stored 32 31; the list 32 31; the message tab 32 31", "1 deletion, 0 read"},
        Answered{"CustomGroupDeletionInTime", "CustomGroupDeletion", 0, "not shown, 0 stored",
                 "1 deletion, 0 contact list"},
        Answered{"CustomGroupDeletionRefused", "CustomGroupDeletion", 0x1241, "shown, 1 stored",
                 "1 deletion, 0 contact list"},
        Answered{"ContactDeletionRefused", "ContactDeletionFromTheList", 0x1239, "shown",
                 "1 deletion, 0 contact list"},
        Answered{"NameChangeInTime", "NameChange", 0, "the account 李老师; the server 李老师", "1 updates"},
        Answered{"NameChangeRefused", "NameChange", 0x1261, "the account 王老师; the server 王老师", "1 updates"},
        Answered{"SignatureChangeInTime", "SignatureChange", 0, "the account 明天交作业; the server 明天交作业",
                 "1 updates"},
        Answered{"PrivacySwitchInTime", "PrivacySwitch", 0, "the account 0 1 0; the server 0 1 0",
                 "1 change, 0 profile read"},
        Answered{"PrivacySwitchRefused", "PrivacySwitch", 0x1235, "the account 0 0 0; the server 1 0 1",
                 "1 change, 0 profile read"},
        Answered{"FavouritesFolderRenameInTime", "FavouritesFolderRename", 0, "shown 班务, 班务 mark 0", "1 renames"},
        // The mark stays for the favourites' own replay; the server has spoken on this one.
        Answered{"FavouritesFolderRenameRefused", "FavouritesFolderRename", 0x1227, "shown 班务, 班务 mark 4",
                 "1 renames"}),
    [](const ::testing::TestParamInfo<Answered>& info) { return std::string(info.param.name); });

// The changes of the contacts a page waits for, their answers still out when the connection
// ends (the server acted on them): lost with the connection, not at a deadline. The page
// hears its loss, what the change owes is kept, and the next connection reads the contacts
// again, where the server's outcome shows; nothing stays kept.
class ConnectionEndedTest : public LostChangeFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConnectionEndedTest, AChangeStillOutWhenItsConnectionEndsHasTheNextConnectionReadTheContacts) {
    const LostChange& c = changeNamed(GetParam());
    lost = c.lost;
    ASSERT_NO_FATAL_FAILURE(signedIn());
    c.ask(*this);
    ASSERT_NO_FATAL_FAILURE(answersHeld());
    ASSERT_NO_FATAL_FAILURE(lostWithTheConnection());
    EXPECT_EQ(c.shown(*this), c.before);
    EXPECT_TRUE(MISOwedChanges::manager()->owes(MISOwedChanges::kContactsKey));
    EXPECT_EQ(keptRows(), 1);

    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == c.after && MISOwedChanges::manager()->owed().empty() && keptRows() == 0;
    })) << c.shown(*this) << "; kept " << keptRows();
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(c.requests(*this), c.requested);
    EXPECT_EQ(asked(0x1203, [](const Request& r) { return r.connection == 2; }), 1u) << "read on the next connection";
    EXPECT_EQ(keptRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionEndedTest,
                         ::testing::Values("ContactDeletionFromTheProfile", "ContactAlias", "QuickGroup",
                                           "PublicAccountFollowed", "PublicAccountUnfollowed", "RequestAccepted"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A change lost at its deadline is settled on the live connection by a read; that read's
// own answer is lost too (at its deadline, or with the connection). The change is still
// owed, and the next connection asks the read again, once: the teacher then sees what the
// server holds, and nothing stays kept.
struct LostSettling {
    const char* change;
    int16_t read; // the request code of the read that settles it
    bool withTheConnection; // else at its deadline
};
void PrintTo(const LostSettling& s, std::ostream* os) {
    *os << s.change << (s.withTheConnection ? " with the connection" : " at its deadline");
}

// A read that settles a change: the contact list, or a notice list's page from an item down.
bool isSettlingRead(int16_t read, const Request& r) {
    return r.commandCode == read && (read == 0x1203 || listAskOf(r).mode == 2);
}

class LostSettlingTest : public LostChangeFixture, public ::testing::WithParamInterface<LostSettling> {};

TEST_P(LostSettlingTest, ASettlingReadWhoseAnswerIsLostIsAskedAgainAtTheNextConnection) {
    const LostSettling& s = GetParam();
    const LostChange& c = changeNamed(s.change);
    // The change's answer and the first read's, both on the first connection.
    lost = [&c, read = s.read](const Request& r) { return c.lost(r) || isSettlingRead(read, r); };
    auto reads = [&](int connection) {
        return asked(s.read, [&](const Request& r) { return r.connection == connection && isSettlingRead(s.read, r); });
    };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    c.ask(*this);
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return reads(1) == 1;
    })) << "the read goes out on the live connection";
    if (s.withTheConnection) {
        ASSERT_NO_FATAL_FAILURE(lostWithTheConnection());
    } else {
        ASSERT_NO_FATAL_FAILURE(passTheDeadline());
        EXPECT_TRUE(session->isConnected());
        EXPECT_EQ(reads(1), 1u) << "its kind lost, the read is not asked on this connection again";
        server->closeConnections();
    }
    EXPECT_EQ(c.shown(*this), c.before);
    EXPECT_FALSE(MISOwedChanges::manager()->owed().empty()) << "still owed";

    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return c.shown(*this) == c.after && MISOwedChanges::manager()->owed().empty() && keptRows() == 0;
    })) << c.shown(*this) << "; kept " << keptRows();
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(reads(1), 1u);
    EXPECT_EQ(reads(2), 1u) << "asked again at the next connection, once";
    EXPECT_EQ(keptRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LostSettlingTest,
    ::testing::Values(LostSettling{"CustomGroupDeletion", 0x1203, false},
                      LostSettling{"CustomGroupDeletion", 0x1203, true},
                      LostSettling{"SentNoticeDeletion", 0x6109, false},
                      LostSettling{"SentNoticeDeletion", 0x6109, true},
                      LostSettling{"ReceivedNoticeDeletion", 0x6105, false},
                      LostSettling{"ReceivedNoticeDeletion", 0x6105, true}),
    [](const ::testing::TestParamInfo<LostSettling>& info) {
        return std::string(info.param.change) + (info.param.withTheConnection ? "WithTheConnection" : "AtItsDeadline");
    });

// A waited change that never went out, given up unsent: queued behind one of its kind when
// the connection ended; or carried to the next connection (the road ended the first to ask
// its kind again) and there given up by its page, or lost as the next connection ended
// before its sign-in. Its row, kept from its ask, does not stay behind: the contacts are
// read again, as for any change whose outcome is not known, and the row goes with them.
enum class GivenUp { QueuedWhenTheConnectionEnded, CarriedAndItsPageGaveUp, CarriedAndTheNextConnectionEndedUnsigned };
std::string nameOf(GivenUp way) {
    const char* names[] = {"QueuedWhenTheConnectionEnded", "CarriedAndItsPageGaveUp",
                           "CarriedAndTheNextConnectionEndedUnsigned"};
    return names[static_cast<int>(way)];
}
void PrintTo(GivenUp way, std::ostream* os) { *os << nameOf(way); }

class GivenUpUnsentTest : public LostChangeFixture, public ::testing::WithParamInterface<GivenUp> {
protected:
    // A second alias of the colleague, from a page of its own.
    void askSecondAlias() {
        MISMessageHandler::handler()->modifyContactWithRelaId(kColleague + 1000, "小李", secondWait,
                                                              [this] { ++secondLosses; });
        driver.settle();
    }

    MISRequestWait secondWait;
    int secondLosses = 0;
};

TEST_P(GivenUpUnsentTest, AWaitedChangeGivenUpUnsentLeavesNoRowBehind) {
    const GivenUp way = GetParam();
    const LostChange& alias = changeNamed("ContactAlias");
    lost = alias.lost;
    ASSERT_NO_FATAL_FAILURE(signedIn());
    alias.ask(*this);
    if (way == GivenUp::QueuedWhenTheConnectionEnded) {
        // Its answers name nothing: the second waits behind the first's.
        askSecondAlias();
        ASSERT_NO_FATAL_FAILURE(answersHeld());
        ASSERT_NO_FATAL_FAILURE(lostWithTheConnection());
        EXPECT_EQ(secondLosses, 1);
    } else {
        // The first's answer lost at its deadline, the contacts are read on the live
        // connection; the second, of the lost kind, ends it and is carried.
        ASSERT_NO_FATAL_FAILURE(passTheDeadline());
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return asked(0x1203) == 1 && MISOwedChanges::manager()->owed().empty() && keptRows() == 0;
        }));
        askSecondAlias();
        ASSERT_TRUE(runUntil([&] { return !session->isConnected(); })) << "the connection ends for the second";
        settleIO();
        driver.settle();
        EXPECT_TRUE(secondWait.isWaiting()) << "carried to the next connection";
        EXPECT_EQ(keptRows(), 1) << "kept from its ask";
        if (way == GivenUp::CarriedAndItsPageGaveUp) {
            secondWait.end();
        } else {
            // The next connection ends before its sign-in is answered.
            server->onCommand(0x1101, [](const Request&) { return Packets{}; });
            ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }));
            driver.advance(session->tryTimer()->interval());
            ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 2; }));
            server->closeConnections();
            ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
            settleIO();
            driver.settle();
            EXPECT_EQ(secondLosses, 1) << "its page hears the loss";
            server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        }
    }

    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return MISOwedChanges::manager()->owed().empty() && keptRows() == 0;
    })) << "kept " << keptRows();
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(keptRows(), 0);
    EXPECT_EQ(asked(0x1245), 1u) << "the second was never sent";
    EXPECT_EQ(aliasShown(kColleague), "shown 小王, stored 小王");
    EXPECT_EQ(secondLosses, way == GivenUp::CarriedAndItsPageGaveUp ? 0 : 1);
}

std::string givenUpName(const ::testing::TestParamInfo<GivenUp>& info) { return nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Ways, GivenUpUnsentTest,
                         ::testing::Values(GivenUp::QueuedWhenTheConnectionEnded, GivenUp::CarriedAndItsPageGaveUp,
                                           GivenUp::CarriedAndTheNextConnectionEndedUnsigned),
                         givenUpName);

// What was asked first is settled first, across a restart too: a name change whose answer
// was lost (owed, its kind closed on the live connection) and then a folder rename still
// out when the app ended. Owed where it was kept, the name goes out first after the launch.
// A change of a key asked while an earlier one of it is owed keeps the key's row once the
// earlier is settled: a custom group deleted, its answer lost, and a contact deleted just
// before the loss is heard, its answer still out. The contacts read again live settle the
// group, and the contact's row stays (its answer may still come), so that the app ending
// then has the contacts read once more after the launch.
TEST_F(LostChangeFixture, AChangeStillOutKeepsItsRowWhenAnEarlierOneOfItsKindIsSettled) {
    lost = [](const Request& r) { return r.commandCode == 0x1241 || r.commandCode == 0x1239; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    changeNamed("CustomGroupDeletion").ask(*this);
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 2));
    changeNamed("ContactDeletionFromTheList").ask(*this);
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    // The group's deadline passes; the contact's does not.
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 2));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return asked(0x1203) == 1 && MISOwedChanges::manager()->owed().empty();
    }));
    settleIO(0.3);
    driver.settle();
    EXPECT_FALSE(MISContactDataHandler::handler()->getGroup(kGroup));
    EXPECT_EQ(keptRows(), 1) << "the contact's deletion is still out";

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return !MISContactDataHandler::handler()->getContact(kColleague) && keptRows() == 0;
    }));
    EXPECT_EQ(asked(0x1203), 2u);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
}

// A check of the privacy switches answered while a change of them is merely out (another
// page asked it) settles nothing of that change: its row stays until its answer comes.
TEST_F(LostChangeFixture, APrivacyCheckAnsweredWhileAChangeIsOutLeavesItKept) {
    lost = [](const Request& r) { return r.commandCode == 0x1235; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    changeNamed("PrivacySwitch").ask(*this);
    ASSERT_NO_FATAL_FAILURE(answersHeld());
    bool checked = false;
    setting->confirmPrivacy([&] { checked = true; });
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return checked;
    }));
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(asked(0x1237), 1u);
    EXPECT_EQ(keptRows(), 1) << "the change is still out";
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
}

TEST_F(LostChangeFixture, WhatWasAskedFirstIsSettledFirstAfterTheLaunch) {
    lost = [](const Request& r) { return r.commandCode == 0x1261 || r.commandCode == 0x1227; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    changeNamed("NameChange").ask(*this);
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 2));
    changeNamed("FavouritesFolderRename").ask(*this);
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    // The name's deadline passes; the rename's does not.
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 2));
    settleIO();
    driver.settle();
    ASSERT_EQ(MISOwedChanges::manager()->owed(),
              std::vector<std::string>{MISOwedChanges::profileKey(MISUserInfoUpdateNewProtocol::Name)});
    ASSERT_EQ(keptRows(), 2);

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return MISOwedChanges::manager()->owed().empty() && keptRows() == 0;
    }));
    std::vector<int16_t> settling;
    for (const auto& r : server->requests())
        if (r.connection == 2 && (r.commandCode == 0x1261 || r.commandCode == 0x1227)) settling.push_back(r.commandCode);
    EXPECT_EQ(settling, (std::vector<int16_t>{0x1261, 0x1227}));
    EXPECT_EQ(changeNamed("NameChange").shown(*this), "the account 李老师; the server 李老师");
    EXPECT_EQ(folderShown(), "shown 班务, 班务 mark 0");
}

// Two details of one notice open at once: the teacher's own sent notice 21, which she
// received too (her copy 31). The server answers the received copy's first, naming both
// ids, then the sent notice's: each page shows its own answer.
TEST_F(LostChangeFixture, TwoDetailsOfOneNoticeAnsweredOutOfOrderEachShowItsOwn) {
    ASSERT_NO_FATAL_FAILURE(signedIn());
    server->onCommand(0x6111, [](const Request&) { return Packets{}; });
    auto sentPage = MISSendNotificationDetailViewController::initWithModelType(1, 1, -1, 1, 21);
    auto receivedPage = MISSendNotificationDetailViewController::initWithModelType(1, 2, -1, 1, 31);
    sentPage->view();
    receivedPage->view();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 2; }));
    ASSERT_TRUE(sentPage->isRequestOut() && receivedPage->isRequestOut());

    noticedetailwire::DetailReply received;
    received.sendId = 21;
    received.recvId = 31;
    received.content = "收到的通知";
    received.createMs = 1457136540000;
    noticedetailwire::DetailReply sent;
    sent.sendId = 21;
    sent.content = "发出的通知";
    sent.createMs = 1457140140000;
    sent.receipts = {{"张小雨妈妈", "", 1457140200000}, {"刘子涵爸爸", "", 0}};
    sent.isReceiptNum = 1;
    reply(0x6112, 0, received.body());
    reply(0x6112, 0, sent.body());

    ASSERT_TRUE(receivedPage->model() && sentPage->model());
    EXPECT_EQ(receivedPage->model()->content, "收到的通知");
    EXPECT_TRUE(receivedPage->receiptArr().empty());
    EXPECT_EQ(sentPage->model()->content, "发出的通知");
    EXPECT_EQ(sentPage->receiptArr().size(), 2u) << "the sent notice's page offers its receipts";
    EXPECT_FALSE(sentPage->isRequestOut());
    EXPECT_FALSE(receivedPage->isRequestOut());
}

// An acceptance confirmed after its deadline. Its loss reads the contacts again at once on
// the live connection (the server may have made it: here it has not yet); its late
// confirmation makes the parent a contact, and the contacts alone are read again, once
// more; the sign-in's loading (its pulls, its alert about the last sign-in on another
// device) is not run again.
TEST_F(LostChangeFixture, AnAcceptanceConfirmedLateReloadsTheContactsOnlyAndOnce) {
    LoginReply login;
    login.lastDeviceId = "another-device";
    ASSERT_NO_FATAL_FAILURE(signedIn(login));
    ASSERT_NE(driver.topAlert(), nullptr) << "the sign-in says where the account was used last";
    driver.pickButton("确定");
    server->onCommand(0x1213, [](const Request&) { return Packets{}; });
    MISRequestWait acceptance;
    bool lostHeard = false;
    session->addContactConfirm(1009, acceptance, [&] { lostHeard = true; });
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    EXPECT_TRUE(lostHeard);
    const size_t pulls = server->requestCount(0x2107), noticePulls = server->requestCount(0x412B);
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return server->requestCount(0x1203) == 1 && MISOwedChanges::manager()->owed().empty();
    }));
    EXPECT_EQ(MISContactDataHandler::handler()->getContact(9), nullptr);

    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.colleagues.insert(9); // accepted now: she is a contact
    }
    server->pushTo(1, packetOf(0x1214, 0));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return MISContactDataHandler::handler()->getContact(9) != nullptr;
    }));
    settleIO(0.3);
    driver.settle();
    EXPECT_EQ(server->requestCount(0x1203), 2u);
    EXPECT_EQ(server->requestCount(0x2107), pulls);
    EXPECT_EQ(server->requestCount(0x412B), noticePulls);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
}

// 通知记录 opened with nothing stored: its first load is lost. The page says the load
// failed (not that there is nothing), and a pull asks again.
TEST_F(LostChangeFixture, TheRecordsLostFirstLoadSaysSoAndAPullAsksAgain) {
    state.sent.clear();
    lost = [](const Request& r) { return r.commandCode == 0x6109; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    for (int64_t id : {21, 22}) store->deleteSendedNoticeMessageWithSendedMessageId(id, false, kMe);
    auto records = MISSendMasterNoticeViewController::initWithControllerType(2);
    auto nav = platform::ui::UINavigationController::initWithRootViewController(records);
    show(nav);
    driver.selectSegment(records->segmentControl(), 1);
    driver.settle();
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    EXPECT_TRUE(records->isRecordsLoadFailed());
    EXPECT_FALSE(records->table()->isHidden()) << "the table stays, to be pulled";
    EXPECT_TRUE(records->noNoticeMessagespromptView()->isHidden());
    EXPECT_NE(driver.snapshot().find(MISSendMasterNoticeViewController::kLoadFailedText), std::string::npos)
        << driver.snapshot();

    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.sent.insert(23);
    }
    driver.advance(2); // the toast goes
    driver.pullToRefresh(records->table());
    driver.settle();
    // Its kind lost on this connection, the pull goes on the next one once signed in.
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return records->sendedNoticeMessages().size() == 1;
    }));
    show(nav);
    EXPECT_FALSE(records->isRecordsLoadFailed());
    EXPECT_EQ(driver.snapshot().find(MISSendMasterNoticeViewController::kLoadFailedText), std::string::npos)
        << driver.snapshot();
    EXPECT_EQ(server->requestCount(0x6109), 2u);
}

// A name change's answer lost (the server took 王芳A), then, with the network gone, a
// second name saved: the page says it is saved once the network is back, the first is no
// longer what is owed of the name, and once the session signs in again the device shows
// the name the server holds. The first is kept until the second is answered: should the
// server refuse the second, it may hold the first, which is sent again. So too when the
// app ended before the network came back.
struct SecondName {
    const char* name;
    bool refused;    // the server refuses 王芳B
    bool relaunched; // the app ends while the network is away
    const char* holds; // the name on the server and on the device at the end
    const char* updates;
};
void PrintTo(const SecondName& n, std::ostream* os) { *os << n.name; }

class SecondNameTest : public LostChangeFixture, public ::testing::WithParamInterface<SecondName> {
protected:
    std::string names() {
        std::lock_guard<std::mutex> hold(state.lock);
        return "the device " + MISSetting::sharedSetting()->userName.get() + ", the server " + state.name;
    }
    std::shared_ptr<MISModifyNameViewController> saveName(const std::string& name) {
        auto page = MISModifyNameViewController::create();
        auto nav = platform::ui::UINavigationController::initWithRootViewController(page);
        show(nav);
        page->textFieldCell()->textField()->setText(name);
        page->goSave();
        driver.settle();
        this->page = nav;
        return page;
    }
};

TEST_P(SecondNameTest, ANameSavedWithNoConnectionAfterALostOneEndsAsTheServerHoldsIt) {
    const SecondName& n = GetParam();
    if (n.refused) state.refusedNames.insert("王芳B");
    lost = [](const Request& r) { return r.commandCode == 0x1261; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    saveName("王芳A");
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    EXPECT_EQ(names(), "the device 王老师, the server 王芳A");
    ASSERT_TRUE(MISOwedChanges::manager()->owes(MISOwedChanges::profileKey(MISUserInfoUpdateNewProtocol::Name)));

    platform::net::Reachability::setNetworkOn(false);
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    driver.settle();
    auto second = saveName("王芳B");
    EXPECT_FALSE(second->awaitsUpdate());
    const auto toasts = testsupport::toastTexts(*window);
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), MISModifyNameViewController::kSaveOwedText), toasts.end())
        << "the page says the name is saved once the network is back";
    auto owedName = MISOwedChanges::manager()->owedProfileUpdate(MISUserInfoUpdateNewProtocol::Name);
    ASSERT_NE(owedName, nullptr);
    EXPECT_EQ(owedName->userName, "王芳B");
    EXPECT_EQ(names(), "the device 王老师, the server 王芳A");

    if (n.relaunched) {
        // Ended while the network is away; started again once it is back, the launch
        // signs in.
        ASSERT_NO_FATAL_FAILURE(relaunch());
        platform::net::Reachability::setNetworkOn(true);
        ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    } else {
        platform::net::Reachability::setNetworkOn(true);
        ASSERT_NO_FATAL_FAILURE(reconnect());
    }
    const std::string holds = n.holds;
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return names() == "the device " + holds + ", the server " + holds && MISOwedChanges::manager()->owed().empty();
    })) << names();
    settleIO(0.3);
    EXPECT_EQ(names(), "the device " + holds + ", the server " + holds);
    EXPECT_EQ(std::to_string(asked(0x1261)) + " updates", n.updates);
    EXPECT_EQ(storeCount("select count(*) from owed_change_table", {}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SecondNameTest,
    ::testing::Values(
        // 王芳A on the first connection, 王芳B once on the next.
        SecondName{"TheSecondIsTaken", false, false, "王芳B", "2 updates"},
        // 王芳B refused: 王芳A, which the server holds, is sent again and confirmed.
        SecondName{"TheSecondIsRefused", true, false, "王芳A", "3 updates"},
        SecondName{"TheSecondIsTakenAfterALaunch", false, true, "王芳B", "2 updates"},
        SecondName{"TheSecondIsRefusedAfterALaunch", true, true, "王芳A", "3 updates"}),
    [](const ::testing::TestParamInfo<SecondName>& info) { return std::string(info.param.name); });

// A second name saved while the first is out waits unsent behind it (their answers could
// not be told apart). The first's answer lost (the server took it), the connection ends
// for the second, and the app ends before the next sign-in: both were kept, and after the
// launch the second goes out (not the first again), and the device shows what the server
// holds.
TEST_F(SecondNameTest, ANameWaitingBehindALostOneWhenTheAppEndedGoesOutAfterTheLaunch) {
    lost = [](const Request& r) { return r.commandCode == 0x1261; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    saveName("王芳A");
    auto second = saveName("王芳B");
    EXPECT_TRUE(second->awaitsUpdate());
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); })) << "the connection ends for the second";
    settleIO();
    driver.settle();
    EXPECT_EQ(names(), "the device 王老师, the server 王芳A");
    EXPECT_EQ(asked(0x1261), 1u);

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return names() == "the device 王芳B, the server 王芳B" && MISOwedChanges::manager()->owed().empty();
    })) << names();
    settleIO(0.3);
    EXPECT_EQ(asked(0x1261), 2u);
    EXPECT_EQ(storeCount("select count(*) from owed_change_table", {}), 0);
}

// The same, with the second name waiting unsent behind the first, whose answer is still
// out when the app ends (the server took the first): the item was kept with both values,
// and after the launch the second goes out (not the first again).
TEST_F(SecondNameTest, ANameWaitingBehindOneStillOutWhenTheAppEndedGoesOutAfterTheLaunch) {
    lost = [](const Request& r) { return r.commandCode == 0x1261; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    saveName("王芳A");
    auto second = saveName("王芳B");
    EXPECT_TRUE(second->awaitsUpdate());
    ASSERT_NO_FATAL_FAILURE(answersHeld());
    EXPECT_EQ(names(), "the device 王老师, the server 王芳A");
    EXPECT_EQ(asked(0x1261), 1u);
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
    EXPECT_EQ(keptRows(), 1);

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return names() == "the device 王芳B, the server 王芳B" && MISOwedChanges::manager()->owed().empty();
    })) << names();
    settleIO(0.3);
    EXPECT_EQ(asked(0x1261), 2u);
    EXPECT_EQ(keptRows(), 0);
}

// Two names saved with no connection: neither went out, so the server holds neither. Once
// the session signs in, the newer goes out in place of the older; refused, the older is not
// sent in its place (the server cannot hold what it was never sent), and the name stays as
// it was, on the device and on the server, with nothing kept.
TEST_F(SecondNameTest, TwoNamesSavedWithNoConnectionTheNewerRefusedTheOlderIsNotSent) {
    state.refusedNames.insert("王芳B");
    ASSERT_NO_FATAL_FAILURE(signedIn());
    platform::net::Reachability::setNetworkOn(false);
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    driver.settle();
    saveName("王芳A");
    saveName("王芳B");
    auto owedName = MISOwedChanges::manager()->owedProfileUpdate(MISUserInfoUpdateNewProtocol::Name);
    ASSERT_NE(owedName, nullptr);
    EXPECT_EQ(owedName->userName, "王芳B");

    platform::net::Reachability::setNetworkOn(true);
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return asked(0x1261) >= 1 && MISOwedChanges::manager()->owed().empty() && keptRows() == 0;
    })) << names() << "; kept " << keptRows();
    settleIO(0.3);
    driver.settle();
    std::vector<std::string> sentNames;
    for (const auto& r : server->requestsWithCode(0x1261)) {
        auto body = r.body();
        body->readByte();
        sentNames.push_back(body->readUTF8String().value_or(""));
    }
    EXPECT_EQ(sentNames, std::vector<std::string>{"王芳B"});
    EXPECT_EQ(names(), "the device 王老师, the server 王老师");
    EXPECT_EQ(keptRows(), 0);
}

// What the launch reads back of the owed changes kept is only what the app writes: rows it
// cannot read (a key of no kind, an id that is no number, a profile item whose value is no
// update of its kind, or nests too deep, or is larger than any the app writes) are passed
// over and left as they are; the others are settled.
TEST_F(LostChangeFixture, KeptOwedChangesThatCannotBeReadArePassedOverAndTheOthersSettled) {
    ASSERT_NO_FATAL_FAILURE(signedIn());
    ASSERT_NO_FATAL_FAILURE(lostWithTheConnection());
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.sent.erase(22); // deleted on the server; its answer never came
    }
    const std::vector<std::pair<std::string, std::string>> unreadable = {
        {"notice sent 2x", ""},
        {"notice kept 22", ""},
        {"cloud", ""},
        {"profile 2", "{\"newest\": {\"type\": 5, \"signature\": \"x\"}}"},
        {"profile 5", "not json"},
        {"profile 3", std::string(100000, '[') + std::string(100000, ']')},
        {"profile 4", "{\"newest\": {\"type\": 4, \"sex\": 1}, \"pad\": \"" +
                          std::string(MISOwedChanges::kMaxKeptBytes, 'a') + "\"}"},
    };
    for (const auto& [key, value] : unreadable) store->replaceOwedChangeWithKey(key, value);
    store->replaceOwedChangeWithKey(MISOwedChanges::noticeKey(true, 22), "");

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_NO_FATAL_FAILURE(signInAfterTheLaunch());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return storedSent() == "21" && MISOwedChanges::manager()->owed().empty();
    })) << storedSent();
    settleIO(0.3);
    EXPECT_EQ(server->requestCount(0x1261), 0u);
    EXPECT_EQ(storeCount("select count(*) from owed_change_table", {}), static_cast<int64_t>(unreadable.size()));
}

// A sign-out forgets what the account owed, in memory and in its database: another account
// signing in on the device is sent none of it, nor is the same account when it signs in
// again; nor is a change whose answer the sign-out itself lost.
TEST_F(LostChangeFixture, ASignOutForgetsWhatTheAccountOwedNoAccountSigningInLaterIsSentIt) {
    lost = [](const Request& r) { return r.commandCode == 0x1261 || r.commandCode == 0x6113; };
    ASSERT_NO_FATAL_FAILURE(signedIn());
    auto name = MISModifyNameViewController::create();
    name->textFieldCell()->textField()->setText("李老师");
    name->goSave();
    page = name;
    ASSERT_NO_FATAL_FAILURE(passTheDeadline());
    ASSERT_TRUE(MISOwedChanges::manager()->owes(MISOwedChanges::profileKey(MISUserInfoUpdateNewProtocol::Name)));
    // A deletion out when the teacher signs out: its answer is lost with the sign-out.
    auto deletion = MISDeleteNoticeProtocol::create();
    deletion->zuqid = kMe;
    deletion->originateMessageIDs = {22};
    session->deleteNoticeWithProtocol(deletion);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6113) == 1; }));

    setting->logout();
    settleIO();
    driver.settle();
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
    auto kept = MISDatabase::databaseWithPath(Utils::usersFilePath(std::to_string(kTeacherId) + ".sqlite"));
    ASSERT_TRUE(kept->open());
    auto rows = kept->executeQuery("select count(*) from owed_change_table", {});
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongIntForColumnIndex(0), 0) << "nothing of it is kept";
    rows->close();
    kept->close();

    // Another account signs in on the device, then the first one again.
    for (int64_t account : {kTeacherId + 1, kTeacherId}) {
        SCOPED_TRACE(account);
        if (account == kTeacherId) {
            setting->logout();
            settleIO();
            driver.settle();
        }
        server->answer(0x1201, 0x1202, 0, activationBody(account));
        ASSERT_NO_FATAL_FAILURE(connect());
        ASSERT_TRUE(runUntil([&] { return session->isSignedIn() && setting->userId == account; }));
        settleIO(0.3);
        driver.settle();
        EXPECT_EQ(server->requestCount(0x1261), 1u) << "the first account's name is sent no more";
        EXPECT_EQ(server->requestCount(0x6113), 1u);
        EXPECT_EQ(asked(0x6109, [](const Request& r) { return listAskOf(r).mode == 2; }), 0u);
        EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
    }
}

// A sign-out the teacher did not choose (a sign-in on another device) keeps what the
// account owes in its database, a change whose answer it cut off among it: the same account
// signing in again settles it.
TEST_F(LostChangeFixture, ASignInElsewhereKeepsWhatTheAccountOwedForItsNextSignIn) {
    std::string key;
    ASSERT_NO_FATAL_FAILURE(key = signedInElsewhereOwingANameAndADeletion());
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty()) << "nothing is asked for an account signed out";
    auto kept = MISDatabase::databaseWithPath(Utils::usersFilePath(std::to_string(kTeacherId) + ".sqlite"));
    ASSERT_TRUE(kept->open());
    auto rows = kept->executeQuery("select owed_key from owed_change_table order by rowid", {});
    std::vector<std::string> keys;
    while (rows && rows->next()) keys.push_back(rows->stringForColumnIndex(0).value_or(""));
    if (rows) rows->close();
    kept->close();
    EXPECT_EQ(keys, (std::vector<std::string>{key, std::string(MISOwedChanges::kContactsKey)}))
        << "the name and the contacts are kept in the account's database";

    server->answer(0x1201, 0x1202, 0, activationBody(kTeacherId));
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(runUntil([&] { return session->isSignedIn() && setting->userId == kTeacherId; }));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1261) == 2; })) << "the name is sent again";
    ASSERT_TRUE(runUntil([&] { return MISOwedChanges::manager()->owed().empty() && keptRows() == 0; }));
    EXPECT_EQ(state.name, "李老师");
    EXPECT_EQ(setting->userName.get(), "李老师");
    EXPECT_EQ(asked(0x1203), 1u) << "the contacts are read again";
}

// After a sign-in elsewhere the app ends; the next launch reads that account back (its
// database open, auto-login off) and shows the sign-in page. The teacher's press of 登录
// signs the account out before signing in, and keeps what it owes in its database: the
// sign-in the press makes settles it.
TEST_F(LostChangeFixture, ASignInPressedOverTheAccountReadBackAtLaunchKeepsWhatItOwed) {
    testsupport::LoopbackHttpServer http;
    MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
    http.answer("/user/login.do", 200,
                R"({"error_code":0,"error_msg":"","isCode":false,"ticket":"TK","result":[{"schoolname":"实验小学",)"
                R"("mobile":"13800000001","name":"王老师","zuq_userid":880001,"isadmin":0}]})");
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S","zuq_userid":"880001"})");
    std::string key;
    ASSERT_NO_FATAL_FAILURE(key = signedInElsewhereOwingANameAndADeletion());
    ASSERT_FALSE(HasFailure());
    driver.pickButton("确定");

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_EQ(setting->userId, kTeacherId) << "the account is read back at the launch";
    ASSERT_FALSE(setting->isAutoLogin);
    ASSERT_EQ(keptRows(), 2);
    // The launch shows its window, the sign-in page on it (auto-login is off).
    window->makeKeyAndVisible();
    app->loadLoginPage();
    driver.settle();
    // The page shows the account's number; the teacher types the password.
    EXPECT_EQ(driver.get<platform::ui::UITextField>(platform::ui::Driver::byPlaceholder("手机号"))->text(),
              kTeacherPhone);
    driver.type(driver.get<platform::ui::UITextField>(platform::ui::Driver::byPlaceholder("请输入密码")), kPassword);
    server->answer(0x1201, 0x1202, 0, activationBody(kTeacherId));
    driver.tap(platform::ui::Driver::byText("登录"));

    ASSERT_TRUE(runUntil([&] { return session->isSignedIn() && setting->userId == kTeacherId; }));
    EXPECT_EQ(http.requestCount("/user/login.do"), 1u);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1261) == 2; })) << "the name is sent again";
    ASSERT_TRUE(runUntil([&] { return MISOwedChanges::manager()->owed().empty() && keptRows() == 0; }));
    EXPECT_EQ(state.name, "李老师");
    EXPECT_EQ(setting->userName.get(), "李老师");
    EXPECT_EQ(asked(0x1203), 1u) << "the contacts are read again";
}

} // namespace lostchangetest
