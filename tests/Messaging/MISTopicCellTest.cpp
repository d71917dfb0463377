/*
 * Checks how one table cell class shows three kinds of content: a conversation, a notice and a
 * kept message. The fixture fills the shared contact caches and holds image loads, then host()
 * puts one row per filling function into a table, so cells are made and filled through the data
 * source. Cases read the cell's labels and images or fill the same cell again, which brings out
 * anything left over from earlier content. The caches have to be filled before a row is shown,
 * since member counts and avatar addresses are looked up there by id.
 */
#include "support/UIFixture.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/MISTopicMultiGroup.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"
#include "Core/Utils.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/Sessions/MISTopicCell.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

#include <functional>

using namespace platform::ui;
using testsupport::kStartTime;

namespace {
// The four ids are distinct, so a lookup by id can match in one of the three caches alone.
constexpr int64_t kTopicParent = 2001, kTopicPublic = 4001, kTopicClass = 501, kTopicGroup = 601;
const UIColor kTopicGray = UIColor::rgb(140, 140, 140);

} // namespace

// A plain table whose rows are topic cells filled by the test.
struct TopicCellRows : UITableViewDataSource {
    // One function per row; the row's index picks the function, so the list's size is also the row
    // count.
    std::vector<std::function<void(MISTopicCell&)>> fillings;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(fillings.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override {
        // A cell may come back from the reuse queue with its former content, so a filling has to
        // set whatever it wants shown.
        auto cell = std::dynamic_pointer_cast<MISTopicCell>(table.dequeueReusableCellWithIdentifier("topic"));
        if (!cell) cell = MISTopicCell::initWithStyle(UITableViewCellStyle::Default, "topic");
        fillings[size_t(ip.row)](*cell);
        return cell;
    }
};

namespace {
struct LongPressRecorder : MISTopicCellDeleage {
    std::vector<std::shared_ptr<MISTopic>> topics;
    void longPressCellWith(const std::shared_ptr<MISTopic>& topic) override { topics.push_back(topic); }
};

// Messages and conversations are stamped with kStartTime, which the rows show as 刚刚 in the cases
// below.
std::shared_ptr<MISMessage> topicMessage(int64_t type, const std::string& content) {
    auto m = MISMessage::create();
    m->mType = MISMessageContentType(type);
    m->mContent = content;
    m->mRecvTime = platform::Date{kStartTime};
    return m;
}

std::shared_ptr<MISTopic> contactTopic(const std::string& title, std::vector<std::shared_ptr<MISMessage>> msgs = {}) {
    auto t = MISTopic::initWithReceiverId(kTopicParent, MISTopicReceiverType::Contact);
    t->mTopicTilte = title;
    t->mLatestRecTime = platform::Date{kStartTime};
    t->mMsgs = std::move(msgs);
    return t;
}

// An empty name stands for a view without an image, which NoticeRowTest expects for an unknown
// kind.
std::string imageName(const std::shared_ptr<UIImageView>& v) { return v->image() ? v->image()->name() : ""; }
} // namespace

class MISTopicCellTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Held loads stay pending: the placeholder remains in the view, and pendingURLs() tells
        // which addresses were asked for, without a picture having to arrive.
        ImageLoader::setHoldsLoads(true);
        auto contacts = MISContactDataHandler::handler();
        auto parent = MISContactUser::create();
        parent->contactID = kTopicParent;
        parent->contactType = 2;
        parent->alias = "小明家长";
        // Two addresses are joined by #, the large picture first. The rows are expected to ask for
        // the second, small one.
        parent->avatarAdress = "http://pics.example/p-big.png#http://pics.example/p-small.png";
        contacts->contactCache[kTopicParent] = parent;
        auto pub = MISContactUser::create();
        pub->contactID = kTopicPublic;
        pub->contactType = 4;
        pub->alias = "学校公众号";
        contacts->contactCache[kTopicPublic] = pub;
        auto cls = MISContactGroupClass::create();
        cls->groupId = kTopicClass;
        cls->groupName = "三年级二班";
        // The list's length is what shows behind the name, here as (35人).
        for (int i = 0; i < 35; ++i) {
            auto u = MISContactUser::create();
            u->contactID = 7000 + i;
            cls->allUsers.push_back(u);
        }
        contacts->classCache[kTopicClass] = cls;
        auto group = MISContactGroupCustom::create();
        group->groupId = kTopicGroup;
        group->groupName = "家委会";
        group->avatarUrl = "http://pics.example/group.png";
        for (int i = 0; i < 3; ++i) {
            auto u = MISContactUser::create();
            u->contactID = 8000 + i;
            group->allUsers.push_back(u);
        }
        contacts->groupCache[kTopicGroup] = group;
    }

    // Hosts one row per filling in a plain table 375 wide, rows 60 high.
    std::shared_ptr<UITableView> host(std::vector<std::function<void(MISTopicCell&)>> fillings) {
        // Set before the table is shown, because the table asks the data source for the number of
        // rows and their cells.
        rows->fillings = std::move(fillings);
        auto vc = UIViewController::create();
        table = UITableView::initWithFrame(CGRectMake(0, 0, 375, 600), UITableViewStyle::Plain);
        table->setRowHeight(MISTopicCell::hightForCell());
        table->setDataSource(rows);
        vc->view()->addSubview(table);
        show(vc);
        return table;
    }
    std::shared_ptr<MISTopicCell> row(int64_t i) {
        return std::dynamic_pointer_cast<MISTopicCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(i, 0)));
    }
    // One row filled with the conversation.
    std::shared_ptr<MISTopicCell> topicRow(const std::shared_ptr<MISTopic>& topic) {
        host({[topic](MISTopicCell& c) { c.updateCellWithTopic(topic); }});
        return row(0);
    }

    std::shared_ptr<TopicCellRows> rows = std::make_shared<TopicCellRows>();
    std::shared_ptr<UITableView> table;
};

// The parts join up across 375: the avatar ends at 15 + 46 = 61, the texts begin 10 further at 71,
// the name ends at 71 + 206 = 277 where the time begins, and both time and message end at 365, ten
// from the edge. The avatar is centred in the height, (60 - 46) / 2 = 7.
TEST_F(MISTopicCellTest, TheRowIsLaidOutAt375) {
    auto topic = contactTopic("小明家长", {topicMessage(1, "明天见")});
    auto cell = topicRow(topic);
    ASSERT_TRUE(cell);
    EXPECT_EQ(MISTopicCell::hightForCell(), 60);
    EXPECT_EQ(cell->avatarImageView()->frame(), CGRectMake(15, 7, 46, 46));
    EXPECT_EQ(cell->nameLabel()->frame(), CGRectMake(71, 10, 206, 20));
    EXPECT_EQ(cell->timeLabel()->frame(), CGRectMake(277, 10, 88, 15));
    EXPECT_EQ(cell->messageLabel()->frame(), CGRectMake(71, 30, 294, 20));
    cell->unreadLabel()->setBadgeValue(2);
    driver.settle();
    // 20 square from x 47.5 to 67.5, so the badge sits across the avatar's right edge at 61.
    EXPECT_EQ(cell->unreadLabel()->frame(), CGRectMake(47.5, 5, 20, 20));
    EXPECT_EQ(cell->backgroundColor(), UIColor::whiteColor());
    EXPECT_EQ(cell->nameLabel()->font(), UIFont::boldSystemFontOfSize(15));
    EXPECT_EQ(cell->messageLabel()->font(), UIFont::systemFontOfSize(14));
    EXPECT_EQ(cell->timeLabel()->font(), UIFont::systemFontOfSize(12));
    EXPECT_EQ(cell->timeLabel()->textAlignment(), NSTextAlignment::Right);
    EXPECT_EQ(cell->avatarImageView()->layer().cornerRadius, 4);
}

// A name of 64 KB, and the line of it a row shows.
const std::string kLongTopicTitle = [] {
    std::string title;
    // 班 takes three bytes in UTF-8, so 65536 / 3 gives 21845 characters, or 65535 bytes.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) title += "班";
    return title;
}();
const std::string kLongTopicTitleLine = [] {
    std::string line;
    // 200 is the length the row is expected to cut a line at, counted in characters and not in
    // bytes.
    for (size_t i = 0; i < 200; ++i) line += "班";
    return line;
}();

struct TopicNameCase {
    const char* name;
    // A function rather than a finished object, so the conversation is created while the case
    // runs, after SetUp, and not when the suite is registered.
    std::function<std::shared_ptr<MISTopic>()> make;
    std::string shown;
};
// GoogleTest finds this function by its argument type and prints the case's name instead of its
// raw bytes.
inline void PrintTo(const TopicNameCase& c, std::ostream* os) { *os << c.name; }

class TopicNameTest : public MISTopicCellTest, public ::testing::WithParamInterface<TopicNameCase> {};

TEST_P(TopicNameTest, TheNameFollowsTheReceiverType) {
    auto topic = GetParam().make();
    EXPECT_EQ(topicRow(topic)->nameLabel()->text(), GetParam().shown);
}

// The list's shortened copy of a custom group's title is the row's own: it shows with the
// ellipsis before the member count, and the conversation keeps its whole title.
TEST_F(MISTopicCellTest, AShortenedGroupTitleIsTheRowsOwnCopy) {
    auto topic = MISTopicGroup::initWithReceiverId(kTopicGroup, MISTopicReceiverType::Group);
    topic->mTopicTilte = "家委会家长代表";
    // The shortened title travels as an argument of its own, so nothing has to be written into the
    // conversation. The 3 comes from the group stored in SetUp, whose id the conversation carries.
    host({[topic](MISTopicCell& c) { c.updateCellWithTopic(topic, std::string("家委会")); }});
    EXPECT_EQ(row(0)->nameLabel()->text(), "家委会...(3人)");
    EXPECT_EQ(topic->mTopicTilte, "家委会家长代表");
}

INSTANTIATE_TEST_SUITE_P(
    ReceiverTypes, TopicNameTest,
    ::testing::Values(
        TopicNameCase{"OneContact", [] { return contactTopic("小明家长"); }, "小明家长"},
        TopicNameCase{"ClassOf35",
                      [] {
                          // The count comes from the class in the cache, found by the
                          // conversation's id; the 35 appears nowhere in the conversation.
                          auto t = MISTopicGroup::initWithReceiverId(kTopicClass, MISTopicReceiverType::Class);
                          t->mTopicTilte = "三年级二班";
                          return std::shared_ptr<MISTopic>(t);
                      },
                      "三年级二班(35人)"},
        TopicNameCase{"SeveralContacts",
                      [] {
                          // Here the four receivers themselves are counted, and the ellipsis
                          // stands even though the title is short.
                          auto t = MISTopicMulti::initWithReceiverId(9, {1, 2, 3, 4});
                          t->mTopicTilte = "小明家长、小红家长";
                          return std::shared_ptr<MISTopic>(t);
                      },
                      "小明家长、小红家长...(4人)"},
        TopicNameCase{"ShortCustomGroup",
                      [] {
                          // Same type and id as the shortened title above, but without a second
                          // argument, so no ellipsis comes before the count.
                          auto t = MISTopicGroup::initWithReceiverId(kTopicGroup, MISTopicReceiverType::Group);
                          t->mTopicTilte = "家委会";
                          return std::shared_ptr<MISTopic>(t);
                      },
                      "家委会(3人)"},
        TopicNameCase{"SeveralGroups",
                      [] {
                          // Counts the two groups, not the 35 + 3 people in them.
                          auto t = MISTopicMultiGroup::initWithReceiverId(9, {kTopicClass, kTopicGroup});
                          t->mTopicTilte = "两个群";
                          return std::shared_ptr<MISTopic>(t);
                      },
                      "两个群(2人)"},
        // Names as long as they come: one line of them, marked as cut, the count kept.
        TopicNameCase{"LongContactName", [] { return contactTopic(kLongTopicTitle); }, kLongTopicTitleLine + "..."},
        TopicNameCase{"LongCustomGroupName",
                      [] {
                          // Cut at 200 characters with the mark put before the count, so the count
                          // survives however long the title is.
                          auto t = MISTopicGroup::initWithReceiverId(kTopicGroup, MISTopicReceiverType::Group);
                          t->mTopicTilte = kLongTopicTitle;
                          return std::shared_ptr<MISTopic>(t);
                      },
                      kLongTopicTitleLine + "...(3人)"},
        TopicNameCase{"LongClassName",
                      [] {
                          auto t = MISTopicGroup::initWithReceiverId(kTopicClass, MISTopicReceiverType::Class);
                          t->mTopicTilte = kLongTopicTitle;
                          return std::shared_ptr<MISTopic>(t);
                      },
                      kLongTopicTitleLine + "...(35人)"},
        TopicNameCase{"LongNamesOfSeveralContacts",
                      [] {
                          // Cutting and the ellipsis for several contacts meet here, and the
                          // result still has one ellipsis, not two.
                          auto t = MISTopicMulti::initWithReceiverId(9, {1, 2, 3, 4});
                          t->mTopicTilte = kLongTopicTitle;
                          return std::shared_ptr<MISTopic>(t);
                      },
                      kLongTopicTitleLine + "...(4人)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TopicPreviewCase {
    const char* name;
    std::vector<std::pair<int64_t, std::string>> messages; // newest first
    std::string preview;
};
inline void PrintTo(const TopicPreviewCase& c, std::ostream* os) { *os << c.name; }

class TopicPreviewTest : public MISTopicCellTest, public ::testing::WithParamInterface<TopicPreviewCase> {};

// Each case fills a row that showed an earlier text, so a kept stale text shows.
TEST_P(TopicPreviewTest, ThePreviewFollowsTheNewestMessage) {
    std::vector<std::shared_ptr<MISMessage>> msgs;
    for (auto& [type, content] : GetParam().messages) msgs.push_back(topicMessage(type, content));
    // The earlier text is a plain message, so a case expecting an empty preview fails if the label
    // is merely left alone.
    auto earlier = contactTopic("早先", {topicMessage(1, "早先的话")});
    auto topic = contactTopic("小明家长", msgs);
    auto cell = topicRow(earlier);
    cell->updateCellWithTopic(topic);
    EXPECT_EQ(cell->messageLabel()->text(), GetParam().preview);
}

// The first message decides: in Text the older picture is passed over. News reads the title of its
// first article from JSON. Content that is no JSON, no object, has no article list, an empty one,
// or a first article without a text title gives an empty preview, so none of these may raise an
// error or leave the earlier text.
INSTANTIATE_TEST_SUITE_P(
    ContentTypes, TopicPreviewTest,
    ::testing::Values(
        TopicPreviewCase{"Text", {{1, "明天见"}, {2, "x.webp"}}, "明天见"},
        TopicPreviewCase{"Picture", {{2, "x.webp"}}, "图片"},
        TopicPreviewCase{"Voice", {{4, "v.amr"}}, "录音"},
        TopicPreviewCase{"Flower", {{8, ""}}, "小红花"},
        TopicPreviewCase{"News",
                         {{32, R"({"template":1,"articles":[{"title":"春游通知"},{"title":"第二篇"}]})"}},
                         "春游通知"},
        TopicPreviewCase{"Note", {{200, "本地提示"}}, ""},
        TopicPreviewCase{"NoMessages", {}, ""},
        TopicPreviewCase{"NewsWithoutArticles", {{32, R"({"articles":[]})"}}, ""},
        TopicPreviewCase{"NewsArticlesNoList", {{32, R"({"articles":{"title":"x"}})"}}, ""},
        TopicPreviewCase{"NewsTitleNoText", {{32, R"({"articles":[{"title":5}]})"}}, ""},
        TopicPreviewCase{"NewsFirstArticleNoObject", {{32, R"({"articles":["x"]})"}}, ""},
        TopicPreviewCase{"NewsNotJSON", {{32, "春游通知"}}, ""},
        TopicPreviewCase{"NewsJSONList", {{32, "[1,2]"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISTopicCellTest, UnreadMessagesShowTheBadgeAndARedPreviewUntilRead) {
    auto topic = contactTopic("小明家长", {topicMessage(2, "x.webp")});
    // One count on the conversation drives both signs, the badge with 3 and the red preview.
    topic->setUnReadMsg(3);
    auto cell = topicRow(topic);
    EXPECT_FALSE(cell->unreadLabel()->isHidden());
    EXPECT_EQ(cell->unreadLabel()->label()->text(), "3");
    EXPECT_EQ(cell->messageLabel()->text(), "图片");
    EXPECT_EQ(cell->messageLabel()->textColor(), UIColor::redColor());
    EXPECT_EQ(cell->timeLabel()->text(), "刚刚");

    // The same cell is filled again, so both signs have to be taken back, not just left unset.
    topic->setUnReadMsg(0);
    cell->updateCellWithTopic(topic);
    EXPECT_TRUE(cell->unreadLabel()->isHidden());
    EXPECT_EQ(cell->messageLabel()->textColor(), kTopicGray);
}

TEST_F(MISTopicCellTest, TheAvatarFollowsTheKindOfConversation) {
    auto one = contactTopic("小明家长");
    auto cell = topicRow(one);
    EXPECT_EQ(imageName(cell->avatarImageView()), "Avatar_default_medium.png");
    // Only the small address is asked for, and the default picture stands in until it arrives.
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/p-small.png"});

    auto pub = MISTopic::initWithReceiverId(kTopicPublic, MISTopicReceiverType::Contact);
    pub->isSendToPublicAcount = true;
    cell->updateCellWithTopic(pub);
    EXPECT_EQ(imageName(cell->avatarImageView()), "Public");

    auto multi = MISTopicMulti::initWithReceiverId(9, {1, 2});
    cell->updateCellWithTopic(multi);
    EXPECT_EQ(imageName(cell->avatarImageView()), "Avatar_group_small.png");
    // topic() gives the conversation of the last filling, which matters because a long press
    // reports it.
    EXPECT_EQ(cell->topic(), multi);
}

struct NoticeRowCase {
    const char* name;
    int32_t type;
    std::string title;
    std::string image;
};
inline void PrintTo(const NoticeRowCase& c, std::ostream* os) { *os << c.name; }

class NoticeRowTest : public MISTopicCellTest, public ::testing::WithParamInterface<NoticeRowCase> {};

TEST_P(NoticeRowTest, ANoticeShowsItsKindTimeAndGrayText) {
    // The row first shows a notice of a known kind, so UnknownKind proves that title and picture
    // are cleared and not carried over.
    auto earlier = MISNoticeMessage::create();
    earlier->type = 1;
    earlier->content = "早先";
    auto notice = MISNoticeMessage::create();
    notice->type = GetParam().type;
    notice->content = "明天春游";
    // The time arrives as text. It shows as 昨天 18:13 because the tests' clock stands on the day
    // after, and the seconds are dropped.
    notice->createtime = "2023-11-14 18:13:20";
    host({[earlier](MISTopicCell& c) { c.updateCellWithNHEDMessage(*earlier, false); }});
    auto cell = row(0);
    cell->updateCellWithNHEDMessage(*notice, false);
    EXPECT_EQ(cell->nameLabel()->text(), GetParam().title);
    EXPECT_EQ(imageName(cell->avatarImageView()), GetParam().image);
    EXPECT_EQ(cell->messageLabel()->text(), "明天春游");
    EXPECT_EQ(cell->messageLabel()->textColor(), kTopicGray);
    EXPECT_EQ(cell->timeLabel()->text(), "昨天 18:13");
    EXPECT_TRUE(cell->unreadLabel()->isHidden());
    // A notice row holds no conversation, so there is nothing for a long press to hand over.
    EXPECT_FALSE(cell->topic());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoticeRowTest,
                         ::testing::Values(NoticeRowCase{"Notice", 1, "通知", "MISNotification.bundle/SendNotification"},
                                           NoticeRowCase{"Homework", 2, "作业", "MISNotification.bundle/SendHomeWork"},
                                           NoticeRowCase{"Evaluation", 4, "评语",
                                                         "MISNotification.bundle/SendEvalutaion"},
                                           NoticeRowCase{"UnknownKind", 9, "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISTopicCellTest, AnUnreadNoticeWithTheFlagIsRed) {
    auto notice = MISNoticeMessage::create();
    notice->type = 2;
    host({[notice](MISTopicCell& c) { c.updateCellWithNHEDMessage(*notice, true); }});
    EXPECT_EQ(row(0)->messageLabel()->textColor(), UIColor::redColor());
}

TEST_F(MISTopicCellTest, AKeptMessageOfAContactShowsItsAliasAndAvatar) {
    auto kept = MISFavoriteMessage::create();
    // Identity 1 marks a message received from someone else, whose name is looked up by contact
    // id; the teacher's own carry 0.
    kept->favoriteMsgUserIdentity = 1;
    kept->favoriteMsgContactId = kTopicParent;
    kept->favoriteMsgContentType = 4;
    kept->favoriteMsgTime = platform::Date{kStartTime};
    host({[kept](MISTopicCell& c) { c.updateCellWithFavoriteMessage(*kept); }});
    auto cell = row(0);
    EXPECT_EQ(cell->nameLabel()->text(), "小明家长");
    EXPECT_EQ(cell->messageLabel()->text(), "录音");
    EXPECT_EQ(cell->timeLabel()->text(), "刚刚");
    EXPECT_EQ(imageName(cell->avatarImageView()), "Avatar_default_medium.png");
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/p-small.png"});

    // No flag is set here, so the picture has to follow from the cached contact, whose contactType
    // is 4.
    kept->favoriteMsgContactId = kTopicPublic;
    kept->favoriteMsgContentType = 1;
    kept->favoriteMsgContent = "收到";
    cell->updateCellWithFavoriteMessage(*kept);
    EXPECT_EQ(cell->nameLabel()->text(), "学校公众号");
    EXPECT_EQ(cell->messageLabel()->text(), "收到");
    EXPECT_EQ(imageName(cell->avatarImageView()), "Public");
}

TEST_F(MISTopicCellTest, AKeptMessageOfAGroupShowsTheGroupAndAnotherTypeNoPreview) {
    auto kept = MISFavoriteMessage::create();
    kept->favoriteMsgUserIdentity = 1;
    // The id is in the group cache and not among the contacts, so name and picture come from the
    // group.
    kept->favoriteMsgContactId = kTopicGroup;
    kept->favoriteMsgContentType = 1;
    kept->favoriteMsgContent = "开会";
    host({[kept](MISTopicCell& c) { c.updateCellWithFavoriteMessage(*kept); }});
    auto cell = row(0);
    EXPECT_EQ(cell->nameLabel()->text(), "家委会");
    EXPECT_EQ(cell->messageLabel()->text(), "开会");
    EXPECT_EQ(imageName(cell->avatarImageView()), "Avatar_group_small.png");
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/group.png"});

    // The content is still 开会, so the empty preview follows from the type and replaces the text
    // shown before.
    kept->favoriteMsgContentType = 32;
    cell->updateCellWithFavoriteMessage(*kept);
    EXPECT_EQ(cell->messageLabel()->text(), "");
}

// A kept message of the teacher's own shows her name and face, whoever it went to: the
// parent it was sent to (its contact), a group, or several receivers (no contact). The
// same row filled again with the parent's own message shows the parent.
TEST_F(MISTopicCellTest, AKeptMessageOfTheTeachersOwnShowsHerNameAndAvatar) {
    auto setting = MISSetting::sharedSetting();
    setting->userName = std::string("王芳");
    setting->avatarURL = std::string("http://pics.example/me-big.png#http://pics.example/me-small.png");
    auto kept = MISFavoriteMessage::create();
    kept->favoriteMsgUserIdentity = 0;
    kept->favoriteMsgContentType = 1;
    kept->favoriteMsgContent = "小雨这周的作业完成得很好。";
    host({[kept](MISTopicCell& c) { c.updateCellWithFavoriteMessage(*kept); }});
    auto cell = row(0);
    // The parent, the group and no receiver at all must make no difference, since identity 0 makes
    // the row go by the settings instead.
    for (int64_t contact : {kTopicParent, kTopicGroup, int64_t{0}}) {
        SCOPED_TRACE(contact);
        kept->favoriteMsgContactId = contact;
        cell->updateCellWithFavoriteMessage(*kept);
        EXPECT_EQ(cell->nameLabel()->text(), "王芳");
        EXPECT_EQ(cell->messageLabel()->text(), "小雨这周的作业完成得很好。");
        EXPECT_EQ(imageName(cell->avatarImageView()), "Avatar_default_medium.png");
        // The row is filled several times with the same address, yet it stands in the list once.
        EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/me-small.png"});
    }
    // Her name of 64 KB, as the server may send one: one line of it.
    setting->userName = kLongTopicTitle;
    cell->updateCellWithFavoriteMessage(*kept);
    // The expected text comes from the shared helper with its own line length, so it follows a
    // change of that length, unlike the fixed 200 characters above.
    EXPECT_EQ(cell->nameLabel()->text(), Utils::shownText(kLongTopicTitle, Utils::kShownLineLength));

    kept->favoriteMsgUserIdentity = 1;
    kept->favoriteMsgContactId = kTopicParent;
    cell->updateCellWithFavoriteMessage(*kept);
    EXPECT_EQ(cell->nameLabel()->text(), "小明家长");
    // Pending loads are listed in the order asked for; the earlier one stays there although the
    // row has moved on.
    EXPECT_EQ(ImageLoader::pendingURLs(),
              (std::vector<std::string>{"http://pics.example/me-small.png", "http://pics.example/p-small.png"}));
}

TEST_F(MISTopicCellTest, EditingHidesTheTimeAndBringsItBack) {
    auto cell = topicRow(contactTopic("小明家长"));
    cell->setEditing(true, false);
    EXPECT_TRUE(cell->timeLabel()->isHidden());
    EXPECT_TRUE(cell->isEditing());
    cell->setEditing(false, false);
    EXPECT_FALSE(cell->timeLabel()->isHidden());
}

TEST_F(MISTopicCellTest, ALongPressOnAConversationRowGoesToTheDelegateOnce) {
    auto topic = contactTopic("小明家长");
    auto cell = topicRow(topic);
    auto recorder = std::make_shared<LongPressRecorder>();
    cell->delegate = recorder;
    driver.longPress(cell);
    ASSERT_EQ(recorder->topics.size(), 1u); // began only, not ended
    EXPECT_EQ(recorder->topics[0], topic);

    auto g = cell->contentView()->gestureRecognizers().front();
    // A further Changed state, as when the finger moves during the press, must not report the
    // conversation a second time.
    g->simulate(UIGestureRecognizerState::Changed, CGPointMake(100, 30));
    EXPECT_EQ(recorder->topics.size(), 1u);
}

TEST_F(MISTopicCellTest, ALongPressOnANoticeOrKeptRowDoesNothing) {
    auto notice = MISNoticeMessage::create();
    notice->type = 1;
    auto kept = MISFavoriteMessage::create();
    host({[notice](MISTopicCell& c) { c.updateCellWithNHEDMessage(*notice, false); },
          [kept](MISTopicCell& c) { c.updateCellWithFavoriteMessage(*kept); }});
    auto recorder = std::make_shared<LongPressRecorder>();
    for (int64_t i : {0, 1}) {
        // The delegate is set on both rows, so the silence comes from the rows and not from a
        // missing receiver.
        row(i)->delegate = recorder;
        driver.longPress(row(i));
    }
    EXPECT_TRUE(recorder->topics.empty());
}

TEST_F(MISTopicCellTest, TheRowKeepsItsConversationWeakly) {
    auto topic = contactTopic("小明家长");
    auto cell = topicRow(topic);
    // The filling holds a shared pointer to the conversation. It has to go along with the local
    // one, or the conversation would live on and the check would fail.
    rows->fillings.clear();
    topic.reset();
    EXPECT_FALSE(cell->topic());
}
