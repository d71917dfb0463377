#pragma once
// The chat screen on the message tab's stack of the main page, over the real session
// and store and the fake message server: contacts to chat with, conversations to open
// and the bytes of the messages that went out.
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactParent.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Chat/MISInputBarView.h"
#include "Protocol/MISMessagePacket.h"
#include "Shell/MISMainViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/UINavigationController.h"

namespace chatscreentest {

// 张小雨妈妈 was put there by the school; 李爸爸 was added by the teacher.
inline constexpr int64_t kPresetParent = 5;
inline constexpr int64_t kOwnParent = 6;
inline constexpr int64_t kClassId = 30;
// 王老师 teaches the class; the school put her there too.
inline constexpr int64_t kPresetTeacher = 40;

class ChatScreenFixture : public sessiontest::SessionFixture {
public:
    void SetUp() override {
        SessionFixture::SetUp();
        addParent(kPresetParent, "张小雨妈妈", true);
        addParent(kOwnParent, "李爸爸", false);
        connectedTeacher();
        chat = MISMessageDataHandler::handler();
        store = MISSQLiteHandler::handler();
        main = MISMainViewController::create();
        show(main);
        stack = std::dynamic_pointer_cast<platform::ui::UINavigationController>(main->viewControllers().at(1));
        ASSERT_NE(stack, nullptr);
    }

    std::shared_ptr<MISContactParent> addParent(int64_t id, const std::string& alias, bool preset) {
        auto parent = MISContactParent::create();
        parent->contactID = id;
        parent->contactType = 2;
        parent->alias = alias;
        parent->isPreset = preset;
        contacts->contactCache[id] = parent;
        contacts->contacts.push_back(parent);
        return parent;
    }

    std::shared_ptr<MISContactUser> addPresetTeacher(int64_t id, const std::string& alias) {
        auto teacher = MISContactUser::create();
        teacher->contactID = id;
        teacher->contactType = 1;
        teacher->alias = alias;
        teacher->isPreset = true;
        contacts->contactCache[id] = teacher;
        contacts->contacts.push_back(teacher);
        return teacher;
    }

    // A class of the teacher with the given members.
    void addClass(const std::vector<int64_t>& members) {
        auto cls = MISContactGroupClass::create();
        cls->groupId = kClassId;
        for (int64_t id : members) {
            auto user = contacts->contactCache[id];
            if (!user) {
                auto parent = MISContactParent::create();
                parent->contactID = id;
                parent->contactType = 2;
                parent->alias = "家长" + std::to_string(id);
                contacts->contactCache[id] = parent;
                user = parent;
            }
            cls->users.push_back(user);
        }
        cls->allUsers = cls->users;
        contacts->classCache[kClassId] = cls;
    }

    // Pushes the screen as the conversation list does, and lets it settle.
    std::shared_ptr<MISChatViewController> push(std::shared_ptr<MISChatViewController> screen) {
        screen->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(screen, false);
        driver.settle();
        this->screen = screen;
        return screen;
    }
    std::shared_ptr<MISChatViewController> openTopic(const std::shared_ptr<MISTopic>& topic) {
        chat->topic = topic;
        return push(MISChatViewController::create());
    }
    std::shared_ptr<MISChatViewController> openContact(int64_t id) {
        return push(MISChatViewController::initWithUser(contacts->contactCache[id]));
    }
    std::shared_ptr<platform::ui::GrowingTextView> field() const { return screen->inputBarView()->textView(); }
    std::shared_ptr<platform::ui::UITextView> fieldInput() const { return field()->internalTextView(); }

    // Puts the text into the field at once and presses return.
    void sendText(const std::string& text) {
        driver.paste(fieldInput(), text);
        driver.pressReturn();
    }

    // The body of the last 0x2101 after its client message id; waits for `count` of them.
    std::vector<uint8_t> sentBody(size_t count = 1) {
        EXPECT_TRUE(runUntil([&] { return server->requestCount(0x2101) >= count; }));
        const auto requests = server->requestsWithCode(0x2101);
        if (requests.empty()) return {};
        const auto& bytes = requests.back().bytes;
        // The command code, the version (8 bytes) and the client message id (8 bytes).
        constexpr size_t prefix = 2 + 8 + 8;
        return bytes.size() > prefix ? std::vector<uint8_t>(bytes.begin() + static_cast<long>(prefix), bytes.end())
                                     : std::vector<uint8_t>{};
    }
    // What a message to one contact carries after the client id.
    static std::vector<uint8_t> oneContactBody(int64_t receiver, int32_t contentType, const std::string& content,
                                               int32_t msgtype) {
        MISMessagePacket p;
        p.appendByte(0);
        p.appendShort(1);
        p.appendLong(receiver);
        p.appendInt(contentType);
        p.appendInt(static_cast<int32_t>(content.size()));
        p.appendData(std::vector<uint8_t>(content.begin(), content.end()));
        p.appendInt(msgtype);
        p.appendShort(0);
        return p.data();
    }

    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = store->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
    int64_t insertTopicRow(const std::string& name, int64_t receiverId, int type) {
        store->db()->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                                   "topic_create_time, topic_is_top, topic_unread_count) values (?,?,?,?,0,0)",
                                   {name, receiverId, type, 1000.0});
        return store->db()->lastInsertRowId();
    }
    void insertMessageRow(int64_t topicId, int64_t sender, int64_t serverId, double time, const std::string& content) {
        store->db()->executeUpdate("insert into message_table (message_originate_id, message_sender_id, "
                                   "message_topic_id, message_content, message_content_type, message_receive_time, "
                                   "message_audio_len, message_reply_state, message_reply_content, message_uid) "
                                   "values (?,?,?,?,1,?,0,2,'','u')",
                                   {serverId, sender, topicId, content, time});
    }

    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<MISMainViewController> main;
    std::shared_ptr<platform::ui::UINavigationController> stack;
    std::shared_ptr<MISChatViewController> screen;
    using UIFixture::driver;
};

} // namespace chatscreentest
