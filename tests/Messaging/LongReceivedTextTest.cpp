// A received text of a megabyte is kept whole where it is kept (the store, the pasteboard,
// the favourites) and shown, on every screen that shows a received text, as its start
// with the mark of the cut, the links of that start still found: a screen never lays out,
// measures or searches the whole of it.
#include "Messaging/MessageListTestSupport.h"
#include "Protocol/ChatWire.h"
#include "support/OverlayTexts.h"

#include "Data/Chat/MISMessageStatus.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Forum/MISCommentLabel.h"
#include "Forum/MISCommentView.h"
#include "Forum/MISTopicListCell.h"
#include "Forum/MISTopicMsgListCell.h"
#include "Forum/MISUserPageListCell.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISGroupMessageStatusViewController.h"
#include "Messaging/Chat/MISMessageLable.h"
#include "Messaging/Favorites/MISFavoriteMessageDetailViewController.h"
#include "Messaging/Favorites/MISFavoriteMessageViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Messaging/Widgets/MISShowContentViewController.h"
#include "Notices/MISNoticeDetailContentCell.h"
#include "Notices/NoticeDetailWire.h"
#include "Notices/MISNoticeMessageCell.h"
#include "Notices/MISNoticeMessageDetailCell.h"
#include "Notices/MISReceivedNotificationRecordCell.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Notices/MISSendNotificationRecordCell.h"
#include "Shell/MISSignView.h"
#include "Shell/XButton.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"

#include <nlohmann/json.hpp>

#include <functional>

using namespace messagelisttest;
using namespace platform::ui;
using testsupport::kStartTime;

namespace {

// Its start holds a number and an address, which the linking screens make links of.
const std::string kTextStart = "13800138000 请看 http://school.example/notice 的通知：";
// Taken from the constant the screens themselves use, so the expected texts follow the mark if it
// changes.
const std::string kMark(Utils::kShownTextCutMark);
constexpr size_t kMegabyte = 1024 * 1024;

// A text of `bytes` bytes: the start above, then "ab " again and again.
std::string longText(size_t bytes = kMegabyte) {
    // kTextStart is 60 bytes but 48 UTF-16 units, as its six Chinese characters take three bytes
    // and one unit each. For a megabyte the loop adds "ab " 349506 times and ends at 1048578
    // bytes, two too many.
    std::string text = kTextStart;
    text.reserve(bytes + 3);
    while (text.size() < bytes) text += "ab ";
    // Cuts the overshoot of at most two bytes. Only one-byte characters follow the start, so no
    // character is split as long as `bytes` is at least 60, the length of the start.
    text.resize(bytes);
    return text;
}

// The first `units` UTF-16 units of a long text (after its start, one byte is one unit).
std::string startOf(const std::string& text, size_t units) {
    // Turns units into bytes: 60 + units - 48, so 100 units are 112 bytes. It holds only for a
    // text made by longText and for at least 48 units; a smaller number would fall among the
    // three-byte characters and count wrongly.
    return text.substr(0, kTextStart.size() + units - Utils::utf16Length(kTextStart));
}

// The size is compared first because the subtraction is unsigned: with an `end` longer than the
// text it would wrap to a huge position.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> linkTargets(const RichTextLabel& label) {
    std::vector<std::string> targets;
    for (const auto& link : label.links()) targets.push_back(link.target);
    return targets;
}

// Walks the view tree depth first, a view before its subviews, and appends each view that is a T,
// the root included. `out` is not cleared, and `root` must not be null.
template <class T>
void collect(const std::shared_ptr<UIView>& root, std::vector<std::shared_ptr<T>>& out) {
    if (auto t = std::dynamic_pointer_cast<T>(root)) out.push_back(t);
    for (const auto& sub : root->subviews()) collect(sub, out);
}

// What a screen shows of the text: the text of its label, the label's links where it
// makes links, and the text it keeps for copying where it keeps one.
struct Shown {
    std::string text;
    // Unset means the screen makes no links and the check is skipped. An empty list is different:
    // the screen should make links and found none, which fails the test.
    std::optional<std::vector<std::string>> links;
    // Unset skips the check; when set it has to equal the whole received text, not the shown
    // start.
    std::optional<std::string> kept;
};

// For a label without links or a copy of its own: only the shown text is then checked.
Shown plain(std::string text) { return Shown{std::move(text), std::nullopt, std::nullopt}; }

// Reads the text as laid out in the inner label, after the cut, and not the holder's own text.
// `kept` stays unset here; ofBubble and ofForumRow fill it in afterwards.
Shown ofRichLabel(const MISRichTextLabelHolder& holder) {
    return Shown{holder.label()->plainText(), linkTargets(*holder.label()), std::nullopt};
}

// Built in memory only, nothing is stored. The time lies 100 seconds before the test's clock, so
// the message is in the past. The news cases start from this too and then change mType, since the
// type set here is Text.
std::shared_ptr<MISMessage> receivedText(const std::string& text, int64_t serverId = 9001) {
    auto m = MISMessage::create();
    m->mType = MISMessageContentType::Text;
    m->mSenderId = kPresetParent;
    m->mContent = text;
    m->mRecvTime = platform::Date{kStartTime - 100};
    m->setMOriginateMessageID(serverId);
    return m;
}

// An ordinary topic by the preset parent. The content goes in through setContent and not straight
// into a field, so whatever the topic does on receiving a text is part of what the forum cases
// test.
std::shared_ptr<MISForumTopic> forumTopic(const std::string& text) {
    auto topic = MISForumTopic::create();
    topic->aId = 7;
    topic->forumId = 30;
    topic->author = kPresetParent;
    topic->authorName = "张小雨妈妈";
    topic->type = MISForumTopic::kOrdinary;
    topic->setContent(text);
    return topic;
}

} // namespace

// Shared by the single tests below and by the table of screens. The two static readers tell apart
// what a label shows and what its holder keeps; the two counters ask the database whether the
// whole text arrived there.
class LongReceivedTextTest : public MessageListFixture {
protected:
    void SetUp() override {
        MessageListFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
    }

    // A screen's label: the bubble of a chat or of a kept message.
    static Shown ofBubble(const std::shared_ptr<MISChatMessageView>& bubble) {
        // Two different texts of one bubble: plainText() of the inner label is the cut start with
        // the mark, while text() of the holder is expected to be the received text in full.
        Shown shown = ofRichLabel(*bubble->contentLabel());
        shown.kept = bubble->contentLabel()->text();
        return shown;
    }
    // The same pair as for a bubble, read from a forum row: the shown start from the inner label,
    // the whole from the holder.
    static Shown ofForumRow(const MISForumRowCell& row) {
        Shown shown = ofRichLabel(*row.contentLabel());
        shown.kept = row.contentLabel()->text();
        return shown;
    }
    // The conversation list's row of the parent's conversation.
    std::shared_ptr<MISTopicCell> conversationRow() {
        // The driver settles before the visible cells are read, so that a row changed by a message
        // just received is not looked up too early.
        driver.settle();
        // Cells of other classes are passed over by the cast, and the row is recognised by the
        // parent's name, not by its place in the list.
        for (const auto& cell : page->table()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<MISTopicCell>(cell))
                if (row->nameLabel()->text() == "张小雨妈妈") return row;
        // This records a failure without ending the test, so a caller has to check the result for
        // null before using it.
        ADD_FAILURE() << "no row of the conversation";
        return nullptr;
    }
    // Matches on the full content, so a row holding only the cut start is not counted. A result of
    // 1 therefore proves both that the text is whole and that it was stored once.
    int64_t storedTexts(const std::string& text) {
        return count("select count(*) from message_table where message_content = ?", {text});
    }
    // The same exact match in the table of favourites.
    int64_t keptTexts(const std::string& text) {
        return count("select count(*) from favorite_msg_table where favorite_msg_content = ?", {text});
    }
};

// ---- Every screen that shows a received text ----------------------------------------------------------------

class ReceivedTextScreenTest;
// One row of the table of screens. `show` builds the screen with the text and reads back what it
// displays; the test body then applies the same checks to every row. The fixture is declared ahead
// of this struct because `show` takes a reference to it.
struct ScreenCase {
    const char* name;
    size_t bound; // the units of the text the screen shows
    std::function<Shown(ReceivedTextScreenTest&, const std::string& text)> show;
};
// googletest finds this by overload and prints a case by its name in messages, instead of the
// bytes of the struct.
inline void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// The lambdas of the table are not members of the fixture, so they could not reach what the base
// classes keep protected. The using declarations make public just the helpers and fields those
// lambdas need.
class ReceivedTextScreenTest : public LongReceivedTextTest, public ::testing::WithParamInterface<ScreenCase> {
public:
    using LongReceivedTextTest::ofBubble;
    using LongReceivedTextTest::ofForumRow;
    using UIFixture::driver;
    using testsupport::AppFixture::runUntil;
    using ChatScreenFixture::stack;
    using sessiontest::SessionFixture::reply;
    using sessiontest::SessionFixture::server;
};

TEST_P(ReceivedTextScreenTest, ShowsTheStartOfAMegabyteWithTheMarkAndItsLinks) {
    const auto& c = GetParam();
    const std::string text = longText();
    const Shown shown = c.show(*this, text);
    // The bound counts only the text: the mark comes on top of it and is not taken out of the
    // allowance.
    const std::string expected = startOf(text, c.bound) + kMark;
    // Only the end is compared, as some screens may put a name before the text. A failure prints
    // the first 200 bytes and the size, since the shown text could be the whole megabyte.
    EXPECT_TRUE(endsWith(shown.text, expected)) << shown.text.substr(0, 200) << " … (" << shown.text.size() << " bytes)";
    // Only a name before the text, if anything.
    EXPECT_LT(shown.text.size(), expected.size() + 64);
    // Both links lie within the first 48 units, well inside the part that is shown. They are
    // searched for one by one, so their order and further links do not matter here; the chat test
    // below compares the exact list.
    if (shown.links) {
        const auto& links = *shown.links;
        EXPECT_NE(std::find(links.begin(), links.end(), "TEL:13800138000"), links.end());
        EXPECT_NE(std::find(links.begin(), links.end(), "URL:http://school.example/notice"), links.end());
    }
    if (shown.kept) {
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both megabytes on a failure.
        EXPECT_TRUE(*shown.kept == text) << "kept " << shown.kept->size() << " bytes";
    }
}

using Fixture = ReceivedTextScreenTest;
// The two bounds of the cut: kWhole for places that show a text at length, kLine for rows and
// titles. The two forum rows have a bound of their own, worked out from their width.
constexpr size_t kWhole = Utils::kShownTextLength;
constexpr size_t kLine = Utils::kShownLineLength;

INSTANTIATE_TEST_SUITE_P(
    Screens, ReceivedTextScreenTest,
    ::testing::Values(
        // The message tab: a conversation's row (also the search's result rows), a
        // received notice's row; the chat's bubble.
        ScreenCase{"ConversationRow", kLine,
                   [](Fixture&, const std::string& text) {
                       // The message is put straight into the topic's list, so this case needs
                       // neither the store nor the server.
                       auto topic = MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact);
                       topic->mMsgs = {receivedText(text)};
                       auto cell = MISTopicCell::initWithStyle(UITableViewCellStyle::Default, "topic");
                       cell->updateCellWithTopic(topic);
                       return plain(cell->messageLabel()->text());
                   }},
        ScreenCase{"ConversationRowOfANewsItem", kLine,
                   [](Fixture&, const std::string& text) {
                       auto topic = MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact);
                       // The braces matter: three levels after "articles" make an array holding
                       // one object. With one level fewer the JSON library would build the object
                       // itself, with no array around it.
                       auto news = receivedText(
                           nlohmann::json{{"template", 2}, {"articleCount", 1}, {"articles", {{{"title", text}}}}}.dump());
                       // receivedText has set the type to Text; without this line the row would
                       // show the JSON itself and not the title of the article.
                       news->mType = MISMessageContentType::News;
                       topic->mMsgs = {news};
                       auto cell = MISTopicCell::initWithStyle(UITableViewCellStyle::Default, "topic");
                       cell->updateCellWithTopic(topic);
                       return plain(cell->messageLabel()->text());
                   }},
        ScreenCase{"ReceivedNoticeRowOfTheMessageTab", kLine,
                   [](Fixture&, const std::string& text) {
                       auto cell = MISTopicCell::initWithStyle(UITableViewCellStyle::Default, "notice");
                       // Notices share the conversation's cell class but fill it by another
                       // method, so the cut has to be tested on this path too.
                       cell->updateCellWithNHEDMessage(*MessageListFixture::notice(1, "2020-09-13 20:10:00", text), false);
                       return plain(cell->messageLabel()->text());
                   }},
        ScreenCase{"ChatBubble", kWhole,
                   [](Fixture&, const std::string& text) {
                       return Fixture::ofBubble(
                           MISChatMessageView::initWithMessage(receivedText(text), false, true, 0, nullptr));
                   }},
        ScreenCase{"NewsCardTitle", kLine,
                   [](Fixture&, const std::string& text) {
                       auto news = receivedText(nlohmann::json{{"template", 2},
                                                               {"articleCount", 1},
                                                               {"articles", {{{"title", text}, {"description", "摘要"}}}}}
                                                    .dump());
                       // As in the row of a news item, the type must be changed before the card is
                       // built, because the view is made from the message it is given.
                       news->mType = MISMessageContentType::News;
                       auto card = MISChatMessageView::initWithMessage(news, false, false, 0, nullptr);
                       // The card's title is not reached through an accessor here, so all labels
                       // under the card are gathered and the one beginning with the text's start
                       // is taken. rfind with position 0 looks at the very beginning only. If no
                       // label matches, the empty string returned makes the test fail.
                       std::vector<std::shared_ptr<UILabel>> labels;
                       collect(card, labels);
                       for (const auto& label : labels)
                           if (label->text().rfind(kTextStart, 0) == 0) return plain(label->text());
                       return plain("");
                   }},
        // Favourites: a folder's rows and the kept message's page ("消息内容").
        ScreenCase{"FavouriteMessageRow", kLine,
                   [](Fixture&, const std::string& text) {
                       // The row takes a kept message and not a chat message, through a method of
                       // its own on the same cell class.
                       auto kept = MISFavoriteMessage::create();
                       kept->favoriteMsgContentType = 1;
                       kept->favoriteMsgContent = text;
                       auto cell = MISTopicCell::initWithStyle(UITableViewCellStyle::Default, "favorite");
                       cell->updateCellWithFavoriteMessage(*kept);
                       return plain(cell->messageLabel()->text());
                   }},
        ScreenCase{"FavouriteMessageBubble", kWhole,
                   [](Fixture&, const std::string& text) {
                       auto kept = MISFavoriteMessage::create();
                       kept->favoriteMsgId = 9001;
                       kept->favoriteMsgUserIdentity = 1;
                       kept->favoriteMsgContactId = kPresetParent;
                       kept->favoriteMsgContentType = 1;
                       kept->favoriteMsgContent = text;
                       // Another overload of initWithMessage, which builds the bubble from a kept
                       // message. Links and the whole text are checked as for the chat's bubble.
                       return Fixture::ofBubble(MISChatMessageView::initWithMessage(kept, nullptr));
                   }},
        // Notices: the received and sent lists, the detail of either, and the tips rows.
        ScreenCase{"ReceivedNoticesList", kLine,
                   [](Fixture&, const std::string& text) {
                       auto cell = MISReceivedNotificationRecordCell::initWithStyle(UITableViewCellStyle::Default, "r");
                       cell->updateCellWithReceivedNoticeMessage(
                           MessageListFixture::notice(1, "2020-09-13 20:10:00", text));
                       return plain(cell->contentLabel()->text());
                   }},
        ScreenCase{"SentNoticesList", kLine,
                   [](Fixture&, const std::string& text) {
                       auto sent = MISNoticeSendedMessage::create();
                       sent->receiverName = "三年级二班";
                       sent->content = text;
                       // Made through the platform's create with the constructor's arguments; the
                       // text of the notice is read from the subtitle, while the receiver's name
                       // is set separately.
                       auto cell = platform::ui::create<MISSendNotificationRecordCell>(UITableViewCellStyle::Default,
                                                                                       std::string("s"));
                       cell->updateCellWithMasterMessage(*sent);
                       return plain(cell->subTitleLabel()->text());
                   }},
        ScreenCase{"NoticeDetail", kWhole,
                   [](Fixture& f, const std::string& text) {
                       // The last argument, 77, is the id that the answer below repeats in recvId,
                       // so the answer belongs to this page.
                       auto detail = MISSendNotificationDetailViewController::initWithModelType(1, 2, 0, 0, 77);
                       f.stack->pushViewController(detail, false);
                       f.driver.settle();
                       // The page takes the answer to its own request, over the session.
                       EXPECT_TRUE(f.runUntil([&] { return f.server->requestCount(0x6111) == 1; }));
                       // Sent only after the server has counted the page's request 0x6111. An
                       // answer sent sooner would come before the page had asked for it.
                       noticedetailwire::DetailReply reply;
                       reply.recvId = 77;
                       reply.content = text;
                       f.reply(0x6112, 0, reply.body(), 60);
                       return plain(detail->contentCell()->contentTextView()->text());
                   }},
        ScreenCase{"TipsList", kLine,
                   [](Fixture&, const std::string& text) {
                       auto tip = MISTipsMessage::create();
                       tip->authorName = "王老师";
                       tip->content = text;
                       // The list and the detail show the same kind of tip through different cells
                       // with different bounds: one line here, the longer start in the next case.
                       auto cell = MISNoticeMessageCell::initWithStyle(UITableViewCellStyle::Default, "tip");
                       cell->updateCellWithObj(tip);
                       return plain(cell->contentLabel()->text());
                   }},
        ScreenCase{"TipsDetail", kWhole,
                   [](Fixture&, const std::string& text) {
                       auto tip = MISTipsMessage::create();
                       tip->content = text;
                       auto cell = MISNoticeMessageDetailCell::initWithStyle(UITableViewCellStyle::Default, "tip");
                       cell->updateCellWithNoticeMesssage(tip, true);
                       return plain(cell->contentLabel()->text());
                   }},
        // The class circle: a topic on the feed (and its own page), on a homepage, a
        // comment, a comment notice, the full-text page.
        // A topic's row shows at most its start of 13 lines (at 280 points on the feed, at
        // the screen's width less 85 on a homepage); its tap and copying take it whole.
        ScreenCase{"ForumFeedTopic", MISForumRowCell::shownTextUnits(280),
                   [](Fixture&, const std::string& text) {
                       // Here the row's own text is checked as well: the cut may touch only what
                       // is laid out, since tap and copying need the whole topic.
                       return Fixture::ofForumRow(*MISTopicListCell::initWithTopic(forumTopic(text), 1, 0, false, nullptr));
                   }},
        ScreenCase{"ForumHomepageTopic", MISForumRowCell::shownTextUnits(375 - 85),
                   [](Fixture&, const std::string& text) {
                       return Fixture::ofForumRow(*MISUserPageListCell::initWithTopic(forumTopic(text), 0, nullptr));
                   }},
        ScreenCase{"ForumComment", kWhole,
                   [](Fixture&, const std::string& text) {
                       // The topic's own text is two characters long, so only the comment can
                       // bring the megabyte to the screen.
                       auto topic = forumTopic("春游");
                       auto comment = MISComment::create();
                       comment->aId = 1;
                       comment->author = kPresetParent;
                       comment->authorName = "张小雨妈妈";
                       comment->content = text;
                       topic->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(
                           std::vector<std::shared_ptr<MISComment>>{comment}));
                       // The frame starts with no height, only the width of 280 points that the
                       // comments are laid out in.
                       auto block = MISCommentView::initWithFrame(CGRect{{0, 0}, {280, 0}});
                       block->setTopic(topic);
                       // front() on an empty list is undefined, so a block without labels gives an
                       // empty text, which fails the check in the normal way.
                       if (block->commentLabels().empty()) return plain("");
                       return ofRichLabel(*block->commentLabels().front());
                   }},
        ScreenCase{"CommentNoticeComment", kWhole,
                   [](Fixture&, const std::string& text) {
                       auto notice = MISNotice::create();
                       notice->content = text;
                       // The notice carries two texts. This case makes the comment long and the
                       // topic short, the next one the reverse, so each label is measured against
                       // its own bound.
                       notice->topicContent = "春游";
                       auto cell = MISTopicMsgListCell::initWithStyle(UITableViewCellStyle::Default, "n");
                       cell->updateCellWithNotice(*notice);
                       return plain(cell->contentLabel()->text());
                   }},
        ScreenCase{"CommentNoticeTopic", kLine,
                   [](Fixture&, const std::string& text) {
                       auto notice = MISNotice::create();
                       notice->content = "好的";
                       notice->topicContent = text;
                       auto cell = MISTopicMsgListCell::initWithStyle(UITableViewCellStyle::Default, "n");
                       cell->updateCellWithNotice(*notice);
                       return plain(cell->topicLable()->text());
                   }},
        ScreenCase{"FullTextPage", kWhole,
                   [](Fixture& f, const std::string& text) {
                       auto page = MISShowContentViewController::initWithText(text);
                       f.stack->pushViewController(page, false);
                       f.driver.settle();
                       Shown shown = ofRichLabel(*page->label());
                       // The pasteboard is shared by the whole app. Emptying it first makes sure
                       // that the text read back was put there by goCopy and not by something
                       // earlier.
                       UIPasteboard::generalPasteboard()->setString("");
                       page->goCopy();
                       shown.kept = UIPasteboard::generalPasteboard()->string();
                       return shown;
                   }},
        // Contacts: a signature under a name in the lists.
        ScreenCase{"SignatureOfAContactRow", kLine,
                   [](Fixture&, const std::string& text) {
                       auto sign = MISSignView::create();
                       sign->setText(text);
                       return plain(sign->label()->text());
                   }},
        // A parent's reply on a group send's status page, told in a toast of one line.
        ScreenCase{"GroupSendReplyToast", kLine,
                   [](Fixture& f, const std::string& text) {
                       // The message sent is short, so the long text can only come from the
                       // parent's reply.
                       auto page = MISGroupMessageStatusViewController::initWithMessage(receivedText("通知"));
                       f.stack->pushViewController(page, false);
                       f.driver.settle();
                       auto status = MISMessageStatus::create();
                       status->content = text;
                       auto avatar = XButton::initWithFrame(CGRect{});
                       // The handler is called directly with a button that carries the status in
                       // `obj`. The button is never put on the screen, so its empty frame does no
                       // harm.
                       avatar->obj = status;
                       page->avatarButtonClicked(*avatar);
                       const auto toasts =
                           testsupport::toastTexts(*UIApplication::sharedApplication()->keyWindow());
                       // The last toast in the key window is taken; with none there, the empty
                       // string fails the check instead of back() reading an empty list.
                       return plain(toasts.empty() ? std::string() : toasts.back());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Edges of the cut, in a chat bubble ---------------------------------------------------------------------------

TEST_F(LongReceivedTextTest, ABubbleCutsOnAWholeCharacterAndMarksOnlyACut) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const std::string filler(kWhole - 1, 'a'); // one unit short of the bound
    const std::string emoji = "😀";             // two units
    // The filler is kWhole - 1 units. With "b" it is exactly kWhole and gets no mark; "bc" is one
    // more and is cut. An emoji after the full filler would end at kWhole + 1, so it is dropped
    // whole and kWhole - 1 units stay. With one "a" fewer it ends at kWhole and is kept. The
    // character "字" is three bytes but one unit, so it still fits: the bound counts units, not
    // bytes.
    const std::vector<Case> cases = {
        {"exactly at the bound", filler + "b", filler + "b"},
        {"one unit more", filler + "bc", filler + "b" + kMark},
        {"an emoji across the bound", filler + emoji + "c", filler + kMark},
        {"an emoji ending at the bound", filler.substr(1) + emoji + "c", filler.substr(1) + emoji + kMark},
        {"a character of three bytes at the bound", filler + "字c", filler + "字" + kMark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bubble = MISChatMessageView::initWithMessage(receivedText(c.text), false, false, 0, nullptr);
        EXPECT_TRUE(bubble->contentLabel()->label()->plainText() == c.shown);
        // The cut is for display alone: in every case the holder still has the text as received.
        EXPECT_TRUE(bubble->contentLabel()->text() == c.text);
    }
}

// The links are found in the shown part before the mark goes after it: an address cut by
// the bound links to what is shown of it, never to the mark's dots.
TEST_F(LongReceivedTextTest, AnAddressCutByTheBoundLinksWithoutTheMark) {
    // With the space this fills kWhole - 29 units, which leaves room for just 29 units of the
    // address.
    const std::string before(kWhole - 30, 'a');
    const std::string address = "http://school.example/notices/2020/spring-outing";
    auto bubble = MISChatMessageView::initWithMessage(receivedText(before + " " + address + " ab"), false, false, 0,
                                                      nullptr);
    const auto& label = *bubble->contentLabel()->label();
    const std::string shownAddress = address.substr(0, 29);
    EXPECT_TRUE(label.plainText() == before + " " + shownAddress + kMark);
    EXPECT_EQ(linkTargets(label), std::vector<std::string>{"URL:" + shownAddress});
}

// ---- The chat: pushed, listed, opened, copied, kept ---------------------------------------------------------------

TEST_F(LongReceivedTextTest, APushedMegabyteIsStoredCopiedAndKeptWholeAndShownByItsStart) {
    reload();
    const std::string text = longText();
    chatwire::Record record;
    record.id = 9301;
    record.sender = kPresetParent;
    // Ten seconds before the test's clock, in milliseconds; the multiplication comes before the
    // cast, so a fraction of a second in the start time is not lost.
    record.timeMS = static_cast<int64_t>(kStartTime * 1000) - 10000;
    record.content = text;
    reply(0x2103, 0, chatwire::pushBody(sessiontest::kTeacherId, {record}), 60);
    // Checked before any screen is touched, so a text cut on its way into the store is told apart
    // from one cut by a view.
    EXPECT_EQ(storedTexts(text), 1);

    // The message tab's row, and the same row among the search's results.
    const std::string preview = startOf(text, kLine) + kMark;
    auto row = conversationRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->messageLabel()->text(), preview);
    driver.drag(CGPoint{187.5, 300}, CGPoint{187.5, 360});
    // "ab" does not occur in kTextStart; the first one stands right after it, at unit 48.
    driver.type(page->searchBar()->textField(), "ab");
    auto results = page->searchController()->searchResultsTableView();
    ASSERT_EQ(results->numberOfRowsInSection(0), 1);
    auto found = std::dynamic_pointer_cast<MISTopicCell>(results->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->messageLabel()->text(), preview);

    // The chat, opened from the result: the bubble shows the start, its links work;
    // copying takes the whole.
    driver.tapRow(results, {0, 0});
    // Each screen on the way is checked with ASSERT, as the steps after it use the pointer and
    // would crash instead of failing.
    auto chatScreen = std::dynamic_pointer_cast<MISChatViewController>(topScreen());
    ASSERT_NE(chatScreen, nullptr);
    ASSERT_EQ(chatScreen->messageItems().size(), 1u);
    auto bubble = chatScreen->messageItems().front().view;
    const Shown shown = ofBubble(bubble);
    EXPECT_TRUE(shown.text == startOf(text, kWhole) + kMark) << shown.text.size() << " bytes shown";
    // Unlike the table of screens, this wants exactly these two links in this order, so a false
    // link made out of the filler would be noticed.
    EXPECT_EQ(*shown.links, (std::vector<std::string>{"TEL:13800138000", "URL:http://school.example/notice"}));
    driver.longPress(bubble->contentLabel());
    driver.pickMenuItem("复制");
    EXPECT_TRUE(UIPasteboard::generalPasteboard()->string() == text)
        << UIPasteboard::generalPasteboard()->string().size() << " bytes copied";

    // Kept as a favourite: whole in the store, its start on the folder's rows and page.
    store->insertFavoriteInfoWithFavoriteId(1, "默认分类", true, 0);
    // The folder was written straight into the store, so the manager loads it from there before
    // the folder page is opened.
    MISFavoriteManager::manager()->loadFavorite();
    driver.longPress(bubble->contentLabel());
    driver.pickMenuItem("收藏");
    auto folders = std::dynamic_pointer_cast<MISFavoriteViewController>(topScreen());
    ASSERT_NE(folders, nullptr);
    // The row's text is the folder's name with the offer to add the message to it; the tap stores
    // the favourite.
    driver.tap(Driver::byText("默认分类 添加到此分类"));
    driver.settle();
    EXPECT_EQ(keptTexts(text), 1);
    // The number in the row's text is the count of messages in the folder, so finding this row
    // also shows that the one just kept was counted.
    driver.tap(Driver::byText("默认分类(1)"));
    auto kept = std::dynamic_pointer_cast<MISFavoriteMessageViewController>(topScreen());
    ASSERT_NE(kept, nullptr);
    auto keptRow = std::dynamic_pointer_cast<MISTopicCell>(kept->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(keptRow, nullptr);
    EXPECT_EQ(keptRow->messageLabel()->text(), preview);
    driver.tapRow(kept->table(), {0, 0});
    auto keptPage = std::dynamic_pointer_cast<MISFavoriteMessageDetailViewController>(topScreen());
    ASSERT_NE(keptPage, nullptr);
    // The item is tested before its view is read, because the page may have none.
    ASSERT_TRUE(keptPage->messageItem());
    EXPECT_TRUE(ofBubble(keptPage->messageItem()->view).text == startOf(text, kWhole) + kMark);

    // At the next start the conversation comes from the store, still whole.
    chat->loadTopics();
    auto again = chat->getTopicWithContactId(kPresetParent, 100);
    // Both conditions are needed before front(): the topic may be null, and a topic without
    // messages has an empty list.
    ASSERT_TRUE(again && !again->mMsgs.empty());
    EXPECT_TRUE(again->mMsgs.front()->mContent == text);
}
