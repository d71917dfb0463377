/*
 * Checks how a chat row is measured and laid out at a width of 375 for text, picture and flower
 * messages, in both directions and for favourites. Each test hands a message or favourite to a row
 * and compares frames, subview order, image names or texts with exact values. Image loads are
 * held, so a test itself decides when a thumbnail or avatar arrives or fails. Contacts stored
 * before each test supply names and avatars. One group also draws its rows and inspects the
 * pixels, since a frame alone cannot show that a text was cut.
 */
#include "support/Pictures.h"
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISMessageTimeLabel.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UTF16.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>

using namespace platform::ui;
using testsupport::kStartTime;

namespace {

constexpr int64_t kMe = 1000, kParentA = 2001, kParentB = 2002, kTeacher = 3001;

// Counts the row's reports that its layout changed after it was built. The other callbacks keep
// what the base class does.
struct RecordingRowDelegate : MISChatMessageViewDelegate {
    int relayouts = 0;
    void didRelayoutMessage(MISChatMessageView&) override { ++relayouts; }
};

std::shared_ptr<MISMessage> bubbleMessageOf(MISMessageContentType type, const std::string& content, int64_t sender) {
    auto m = MISMessage::create();
    m->mType = type;
    m->mContent = content;
    m->mSenderId = sender;
    m->mRecvTime = platform::Date{kStartTime};
    return m;
}

} // namespace

class MISChatMessageViewTest : public testsupport::UIFixture {
protected:
    // The contacts must be cached before a row is built, because the row looks up the sender's
    // name and avatar while it lays itself out.
    void SetUp() override {
        UIFixture::SetUp();
        MISSetting::sharedSetting()->userId = kMe;
        auto contacts = MISContactDataHandler::handler();
        // An avatar address holds the big picture before the # and the small one after it, and the
        // row loads the small one. In a picture message the order is reversed: the thumbnail comes
        // first.
        addParent(kParentA, "A", "http://pics.example/a-big.png#http://pics.example/a-small.png");
        addParent(kParentB, "B", "");
        auto teacher = MISContactUser::create();
        teacher->contactID = kTeacher;
        teacher->contactType = 1;
        teacher->alias = "王老师";
        contacts->contactCache[kTeacher] = teacher;
        ImageLoader::setHoldsLoads(true);
    }
    void addParent(int64_t id, const std::string& child, const std::string& avatar) {
        auto p = MISContactParent::create();
        p->contactID = id;
        p->contactType = 2;
        p->childName = child;
        p->alias = child + "家长";
        p->avatarAdress = avatar;
        MISContactDataHandler::handler()->contactCache[id] = p;
    }
    std::shared_ptr<MISChatMessageView> row(const std::shared_ptr<MISMessage>& m, bool showTime = false) {
        return MISChatMessageView::initWithMessage(m, false, showTime, 7, recorder);
    }
    // Hosts the row on a plain screen.
    void host(const std::shared_ptr<MISChatMessageView>& view) {
        auto vc = UIViewController::create();
        vc->view()->addSubview(view);
        show(vc);
    }
    std::shared_ptr<RecordingRowDelegate> recorder = std::make_shared<RecordingRowDelegate>();
};

struct TextRowCase {
    const char* name;
    int64_t sender;
    bool showTime;
    CGRect bubble;
    double height;
};
inline void PrintTo(const TextRowCase& c, std::ostream* os) { *os << c.name; }


class TextRowTest : public MISChatMessageViewTest, public ::testing::WithParamInterface<TextRowCase> {};

// One character is 14 wide, but its label gets the least width, 20. The bubble adds 16 on one
// side, 8 on the other and 8 above and below: 44 by 33. A sent bubble swaps the side margins and
// ends 12 from the right edge: 375 - 12 - 44 = 319. The row would need 33 + 32 = 65 but gets the
// least height, 72. A time tag adds 28 to the bubble's top and to the height.
TEST_P(TextRowTest, AOneCharacterTextGetsTheSmallestBubble) {
    const auto& c = GetParam();
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, "好", c.sender), c.showTime);
    EXPECT_EQ(view->bgBubbleImageView()->frame(), c.bubble);
    EXPECT_EQ(view->bgBubbleButton()->frame(), c.bubble);
    EXPECT_EQ(view->frame(), (CGRect{{0, 0}, {375, c.height}}));
    EXPECT_EQ(view->contentLabel()->frame(), (CGRect{{c.bubble.minX() + (c.sender == kMe ? 8 : 16), c.bubble.minY() + 8}, {20, 17}}));
    EXPECT_EQ(view->timeLabel()->isHidden(), !c.showTime);
    EXPECT_EQ(view->index(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, TextRowTest,
    ::testing::Values(TextRowCase{"Received", kParentA, false, {{52, 16}, {44, 33}}, 72},
                      TextRowCase{"Sent", kMe, false, {{319, 16}, {44, 33}}, 72},
                      TextRowCase{"ReceivedWithTheTimeTag", kParentA, true, {{52, 44}, {44, 33}}, 100},
                      TextRowCase{"SentWithTheTimeTag", kMe, true, {{319, 44}, {44, 33}}, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISChatMessageViewTest, AReceivedTextRowStacksItsViewsAndPlacesTheAvatarAndTimeTag) {
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, "好", kParentA), true);
    // Later subviews are drawn on top: the bubble image lies under its button, and the button
    // under the label. Changing the order would cover the text or take its touches.
    const std::vector<std::shared_ptr<UIView>> order{view->timeLabel(),         view->avatarImageView(),
                                                     view->replyStatusImageView(), view->avatarImageButton(),
                                                     view->bgBubbleImageView(),  view->bgBubbleButton(),
                                                     view->contentLabel(),       view->quickReplyButton()};
    EXPECT_EQ(view->subviews(), order);
    EXPECT_EQ(view->avatarImageView()->frame(), (CGRect{{8, 44}, {40, 40}}));
    EXPECT_EQ(view->avatarImageButton()->frame(), (CGRect{{8, 44}, {40, 40}}));
    EXPECT_EQ(view->replyStatusImageView()->frame(), (CGRect{{33, 68}, {20, 20}}));
    EXPECT_TRUE(view->quickReplyButton()->isHidden());
    // Starts at the bubble's right edge, 52 + 44 = 96, and is centred on its height: 44 + 16.5 -
    // 20 = 40.5.
    EXPECT_EQ(view->quickReplyButton()->frame(), (CGRect{{96, 40.5}, {60, 40}}));
    EXPECT_EQ(view->qReplyType, 1);
    EXPECT_EQ(view->timeLabel()->frame(), (CGRect{{172.5, 16}, {30, 20}}));
    EXPECT_EQ(view->bgBubbleImageView()->image()->name(), "Message.Bundle/MessageBubbleInBg");
    EXPECT_EQ(view->bgBubbleImageView()->image()->capInsets().left, 17);
    // The sender's small avatar is asked for.
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/a-small.png"});

    host(view);
    const std::string shot = driver.snapshot();
    EXPECT_NE(shot.find("richtext \"好\""), std::string::npos) << shot;
    // The message carries the start time itself, so its age is zero and the tag says just now.
    EXPECT_NE(shot.find("label (MISAutoRefreshTimeLabel) \"刚刚\""), std::string::npos) << shot;
}

// A sent row has no avatar or reply views and gets the status button instead. That is 32 square, 4
// from the bubble and centred on it: 319 - 4 - 32 = 283 across, 16 + 16.5 - 16 = 16.5 down.
TEST_F(MISChatMessageViewTest, ASentTextRowPutsItsStatusButtonLeftOfTheBubble) {
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, "好", kMe));
    const std::vector<std::shared_ptr<UIView>> order{view->timeLabel(), view->bgBubbleImageView(), view->bgBubbleButton(),
                                                     view->contentLabel(), view->msgStatusButton()};
    EXPECT_EQ(view->subviews(), order);
    EXPECT_EQ(view->msgStatusButton()->frame(), (CGRect{{283, 16.5}, {32, 32}}));
    EXPECT_EQ(view->bgBubbleImageView()->image()->name(), "Message.Bundle/MessageBubbleOutBg");
    EXPECT_EQ(view->bgBubbleImageView()->image()->capInsets().left, 7);
}

// Twelve characters take 168; a thirteenth would make 182 and pass the limit. Three lines of 17
// with two gaps of 3 give 57. The bubble adds 24 across and 16 down, and the row is 73 + 32 = 105,
// now above the least height.
TEST_F(MISChatMessageViewTest, ALongTextWrapsAt180) {
    const std::string text = "一二三四五六七八九十一二三四五六七八九十一二三四五"; // 25 wide characters at 14
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, text, kParentA));
    // 12 a line (168 wide): 3 lines, 3 apart.
    EXPECT_EQ(view->contentLabel()->frame(), (CGRect{{68, 24}, {168, 57}}));
    EXPECT_EQ(view->bgBubbleImageView()->frame(), (CGRect{{52, 16}, {192, 73}}));
    EXPECT_EQ(view->frame().height(), 105);
}

// Texts whose characters the screens' font lacks or sets wider than their measure: the
// replacement character of invalid bytes, emoji, a flag, a toned hand and rare Hanzi
// that fall back to another font or to a box with their code, and a line of letters
// whose advances add up to nearly the whole bubble. Each is drawn whole in
// the bubble measured for it: its last character is drawn, nothing is cut.
struct WholeTextCase {
    const char* name;
    std::string text;
    // Every character is one the screens' font has, drawn at its size: the ink reaches
    // into the room the last character was measured.
    bool fontHasAll = false;
};

class BubbleTextDrawnWholeTest : public MISChatMessageViewTest, public ::testing::WithParamInterface<WholeTextCase> {};

// The ink must stay within the measured width, and dropping the last character must make it end
// further left. The second check is what proves that the final character was drawn, since a text
// that had lost it would also stay inside.
TEST_P(BubbleTextDrawnWholeTest, TheLastCharacterIsDrawnInsideTheBubbleAndNothingIsCut) {
    const std::string& text = GetParam().text;
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, text, kParentA));
    host(view);
    auto label = view->contentLabel();
    const CGSize measured = TextMetrics::sizeWithFont(text, label->font());
    // With a wrapped text the rightmost ink might belong to a character other than the last, and
    // the comparison below would prove nothing.
    ASSERT_EQ(label->frame().height(), measured.height) << "one line";

    PictureNotes notes;
    ASSERT_TRUE(Renderer::window(*window, 2, &notes));
    EXPECT_EQ(std::count(notes.cutTexts.begin(), notes.cutTexts.end(), text), 0);

    // The label's ink ends inside the bubble, and further right than the ink of the same
    // text without its last character: that character is drawn.
    auto rightmostInk = [](const UIView& v) {
        // Drawn at two pixels per point, hence the division at the end. Each pixel row is scanned
        // only beyond the best column so far, and alpha up to 64 is ignored as a faint edge. A
        // missing or blank picture gives -0.5.
        auto picture = Renderer::view(v, 2);
        int rightmost = -1;
        for (int y = 0; picture && y < picture->pixelHeight(); ++y)
            for (int x = rightmost + 1; x < picture->pixelWidth(); ++x)
                if (testsupport::pixelAt(*picture, x, y)[3] > 64) rightmost = x;
        return rightmost / 2.0;
    };
    const double whole = rightmostInk(*label);
    EXPECT_LE(whole, measured.width);
    // One visible character can span several code points, so the last one is removed as a whole
    // cluster, by its length in bytes. For RareHanziLast that leaves 10 - 4 = 6 bytes.
    const auto clusters = UTF16::graphemeClusters(text);
    const std::string shorter = text.substr(0, text.size() - clusters.back().size());
    auto without = row(bubbleMessageOf(MISMessageContentType::Text, shorter, kParentA));
    host(without);
    EXPECT_GT(whole, rightmostInk(*without->contentLabel()));
    if (GetParam().fontHasAll) {
        EXPECT_GT(whole, measured.width - TextMetrics::advance(clusters.back(), label->font().pointSize()));
    }
}

// The closing A stands in a literal of its own because a hexadecimal escape takes in every hex
// digit that follows: written together, the last byte and the A would form one number too big for
// a char.
INSTANTIATE_TEST_SUITE_P(
    Characters, BubbleTextDrawnWholeTest,
    ::testing::Values(WholeTextCase{"ReplacementCharacters", "你好\xEF\xBF\xBD\xEF\xBF\xBD" "A"},
                      WholeTextCase{"Emoji", "你好\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "A"},
                      WholeTextCase{"Flag", "你好\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3" "A"},
                      WholeTextCase{"TonedHand", "你好\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "A"},
                      WholeTextCase{"RareHanzi", "你好\xF0\xA0\x80\x80\xF0\xAA\x9A\xA5" "A"},
                      WholeTextCase{"RareHanziLast", "你好\xF0\xA0\x80\x80"},
                      WholeTextCase{"LatinLetters", "AAAAAAAAAAAAAAAAAAAA", true},
                      WholeTextCase{"PerMilleAndAccents", "\xE2\x80\xB0\xC3\xA9\xC3\xA8\xC5\x93" "A"}),
    [](const auto& info) { return std::string(info.param.name); });

// While the load is held, the placeholder takes 60 by 60. The bubble adds 12 on one side and 4 on
// the other three: 76 by 68. Only the address before the # is requested; the big picture is not.
TEST_F(MISChatMessageViewTest, APictureBubbleWaitsForItsThumbnailAtItsFirstSize) {
    const auto m = bubbleMessageOf(MISMessageContentType::Picture, "http://pics.example/t.png#http://pics.example/big.png", kParentA);
    auto view = row(m);
    EXPECT_EQ(view->bgBubbleImageView()->frame(), (CGRect{{52, 16}, {76, 68}}));
    EXPECT_EQ(view->contentImageView()->frame(), (CGRect{{64, 20}, {60, 60}}));
    EXPECT_EQ(view->frame().height(), 84);
    EXPECT_EQ(view->thumbImage->name(), "Message.Bundle/Thumb_Placeholder");
    EXPECT_EQ(view->contentImageView()->image(), view->thumbImage);
    // Searched and not compared as a whole list, because the sender's avatar is waiting to load
    // too.
    const auto pending = ImageLoader::pendingURLs();
    EXPECT_NE(std::find(pending.begin(), pending.end(), "http://pics.example/t.png"), pending.end());
    EXPECT_EQ(std::find(pending.begin(), pending.end(), "http://pics.example/big.png"), pending.end());

    auto sent = row(bubbleMessageOf(MISMessageContentType::Picture, "http://pics.example/t.png", kMe), true);
    EXPECT_EQ(sent->bgBubbleImageView()->frame(), (CGRect{{287, 44}, {76, 68}}));
    EXPECT_EQ(sent->contentImageView()->frame(), (CGRect{{291, 48}, {60, 60}}));
    EXPECT_EQ(sent->frame().height(), 120);
    // The first layout is not reported; the delegate hears only of the changes that a finished
    // load brings.
    EXPECT_EQ(recorder->relayouts, 0);
}

struct ThumbCase {
    const char* name;
    int width, height; // 0: the load fails
    CGSize picture;
    CGSize bubble;
};
inline void PrintTo(const ThumbCase& c, std::ostream* os) { *os << c.name; }


class ThumbnailTest : public MISChatMessageViewTest, public ::testing::WithParamInterface<ThumbCase> {};

// The longer side is limited to 100 and small pictures are not enlarged: 400 by 200 becomes 100 by
// 50. The bubble adds 16 and 8, giving 116 by 58, and the row is 58 + 32 = 90. For 50 by 30 the
// sum is 38 + 32 = 70, raised to 72. A failed load keeps the placeholder image but shrinks its
// frame from 60 to 21, and this is reported as well.
TEST_P(ThumbnailTest, TheLoadedThumbnailSizesTheBubbleAndTheOwnerIsToldOnce) {
    const auto& c = GetParam();
    auto view = row(bubbleMessageOf(MISMessageContentType::Picture, "http://pics.example/t.png#x", kParentA));
    auto placeholder = view->thumbImage;
    if (c.width) ImageLoader::completeLoad("http://pics.example/t.png", testsupport::redPNG(c.width, c.height));
    else ImageLoader::failLoad("http://pics.example/t.png", "timed out");
    driver.settle();
    EXPECT_EQ(view->contentImageView()->frame(), (CGRect{{64, 20}, c.picture}));
    EXPECT_EQ(view->bgBubbleImageView()->frame(), (CGRect{{52, 16}, c.bubble}));
    EXPECT_EQ(view->frame().height(), std::max(c.bubble.height + 32, 72.0));
    EXPECT_EQ(recorder->relayouts, 1);
    if (c.width) EXPECT_NE(view->thumbImage, placeholder);
    else EXPECT_EQ(view->thumbImage, placeholder);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ThumbnailTest,
                         ::testing::Values(ThumbCase{"WideIsScaledTo100", 400, 200, {100, 50}, {116, 58}},
                                           ThumbCase{"TallIsScaledTo100", 200, 400, {50, 100}, {66, 108}},
                                           ThumbCase{"SmallIsKept", 50, 30, {50, 30}, {66, 38}},
                                           ThumbCase{"FailedLoadShrinks", 0, 0, {21, 21}, {37, 29}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The right edge stays 12 from the border, so a wider bubble starts further left: 375 - 12 - 116 =
// 247. The status button follows it, 247 - 4 - 32 = 211, and stays centred on its height.
TEST_F(MISChatMessageViewTest, ASentThumbnailEndsAtTheRightMarginAndAFreedRowIsNeverTouched) {
    auto view = row(bubbleMessageOf(MISMessageContentType::Picture, "http://pics.example/s.png", kMe), true);
    ImageLoader::completeLoad("http://pics.example/s.png", testsupport::redPNG(400, 200));
    EXPECT_EQ(view->bgBubbleImageView()->frame(), (CGRect{{247, 44}, {116, 58}}));
    EXPECT_EQ(view->contentImageView()->frame(), (CGRect{{251, 48}, {100, 50}}));
    EXPECT_EQ(view->msgStatusButton()->frame(), (CGRect{{211, 57}, {32, 32}}));
    EXPECT_EQ(view->frame().height(), 118);

    auto gone = row(bubbleMessageOf(MISMessageContentType::Picture, "http://pics.example/g.png", kMe));
    // The row goes while its load is still held. Completing that load must then reach nobody, so
    // the count stays at the 1 from the first row.
    gone.reset();
    ImageLoader::completeLoad("http://pics.example/g.png", testsupport::redPNG(4, 4));
    EXPECT_EQ(recorder->relayouts, 1);
}

struct FlowerCase {
    const char* name;
    std::vector<int64_t> receivers;
    std::string text;
};
inline void PrintTo(const FlowerCase& c, std::ostream* os) { *os << c.name; }


class SentFlowerTest : public MISChatMessageViewTest, public ::testing::WithParamInterface<FlowerCase> {};

// The sentence uses the child's name, not the alias, of each receiver who is a parent. Teachers
// and ids without a contact are skipped, so a teacher and parent B give only B; when nobody is
// left, the sentence closes up without a name.
TEST_P(SentFlowerTest, NamesTheChildrenOfTheParentsRewarded) {
    auto m = bubbleMessageOf(MISMessageContentType::Flower, "", kMe);
    for (int64_t id : GetParam().receivers) {
        auto r = MISMessageRecevier::create();
        r->receiverId = id;
        m->mReceivers.push_back(r);
    }
    auto view = row(m);
    EXPECT_EQ(view->contentLabel()->text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, SentFlowerTest,
    ::testing::Values(FlowerCase{"TwoParents", {kParentA, kParentB}, "你奖励了A、B一朵小红花。"},
                      FlowerCase{"ATeacherFirst", {kTeacher, kParentB}, "你奖励了B一朵小红花。"},
                      FlowerCase{"OnlyATeacher", {kTeacher}, "你奖励了一朵小红花。"},
                      FlowerCase{"UnknownAndNone", {99}, "你奖励了一朵小红花。"},
                      FlowerCase{"NoReceivers", {}, "你奖励了一朵小红花。"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fourteen characters need two lines, 168 by 37. The bubble's height is 8 + 37 + 8 + 60 + 8 = 121,
// with the flower of 60 below the text. The row adds 32 to the bubble, which makes 37 + 116, and
// 28 for the time tag.
TEST_F(MISChatMessageViewTest, AFlowerBubbleShowsItsTextOverTheFlower) {
    // A received flower names the signed-in user's own child, which comes from the setting and not
    // from a contact.
    MISSetting::sharedSetting()->childName = "小明";
    auto view = row(bubbleMessageOf(MISMessageContentType::Flower, "", kTeacher), true);
    EXPECT_EQ(view->contentLabel()->text(), "王老师奖励了小明一朵小红花。"); // 14 wide characters
    EXPECT_EQ(view->contentLabel()->frame(), (CGRect{{68, 52}, {168, 37}}));
    EXPECT_EQ(view->bgBubbleImageView()->frame(), (CGRect{{52, 44}, {192, 121}}));
    EXPECT_EQ(view->contentImageView()->frame(), (CGRect{{68, 97}, {60, 60}}));
    EXPECT_EQ(view->contentImageView()->image()->name(), "Message.Bundle/MessageFlower");
    EXPECT_EQ(view->contentImageView()->contentMode(), UIViewContentMode::ScaleAspectFit);
    EXPECT_EQ(view->frame().height(), 37 + 116 + 28);

    auto sent = row(bubbleMessageOf(MISMessageContentType::Flower, "", kMe));
    EXPECT_EQ(sent->contentLabel()->text(), "你奖励了一朵小红花。"); // 10 wide: 140 × 17
    EXPECT_EQ(sent->bgBubbleImageView()->frame(), (CGRect{{199, 16}, {164, 101}}));
    EXPECT_EQ(sent->contentLabel()->frame(), (CGRect{{207, 24}, {140, 17}}));
    EXPECT_EQ(sent->frame().height(), 17 + 116);
}

struct NoLayoutCase {
    const char* name;
    MISMessageContentType type;
    std::string content;
    ChatMessageStyle style;
};
inline void PrintTo(const NoLayoutCase& c, std::ostream* os) { *os << c.name; }


class NoLayoutTest : public MISChatMessageViewTest, public ::testing::WithParamInterface<NoLayoutCase> {};

// A row can have a style and still lay nothing out: news template 3 is recognised, even with its
// number given as a string, but gets no views here. The other cases have no style at all.
TEST_P(NoLayoutTest, LaysNothingOutAndKeepsHeightZero) {
    auto view = row(bubbleMessageOf(GetParam().type, GetParam().content, kParentA));
    EXPECT_EQ(view->styleWithMessage(view->message()), GetParam().style);
    EXPECT_EQ(view->frame().height(), 0);
    EXPECT_TRUE(view->subviews().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Contents, NoLayoutTest,
    ::testing::Values(NoLayoutCase{"LocalNote", MISMessageContentType::Note, "", ChatMessageStyle::None},
                      NoLayoutCase{"NewsTemplateSeven", MISMessageContentType::News, R"({"template":7})", ChatMessageStyle::None},
                      NoLayoutCase{"NewsNotJSON", MISMessageContentType::News, "x", ChatMessageStyle::None},
                      NoLayoutCase{"NewsWithoutTemplate", MISMessageContentType::News, "{}", ChatMessageStyle::None},
                      NoLayoutCase{"NewsTemplateThreeIsLeftToTheCards", MISMessageContentType::News,
                                   R"({"template":"3"})", ChatMessageStyle::NewsSingle3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISChatMessageViewTest, StylesFollowTheContentAndTheDirection) {
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, "x", kMe));
    EXPECT_EQ(view->styleWithMessage(view->message()), ChatMessageStyle::TextOut);
    auto in = row(bubbleMessageOf(MISMessageContentType::Flower, "", kParentA));
    EXPECT_EQ(in->styleWithMessage(in->message()), ChatMessageStyle::FlowerIn);
    auto pic = row(bubbleMessageOf(MISMessageContentType::Picture, "p", kMe));
    EXPECT_EQ(pic->styleWithMessage(pic->message()), ChatMessageStyle::ImageOut);
}

// setMessage compares objects, not contents: an edited message handed in again is ignored, and a
// changed text shows up only with a new message object. Ten characters then give 140 + 24 = 164.
TEST_F(MISChatMessageViewTest, TheSameMessageAgainIsNotLaidOutAgain) {
    auto m = bubbleMessageOf(MISMessageContentType::Text, "好", kParentA);
    auto view = row(m);
    m->mContent = "一二三四五六七八九十";
    view->setMessage(m);
    EXPECT_EQ(view->contentLabel()->text(), "好");
    EXPECT_EQ(view->bgBubbleImageView()->frame().width(), 44);
    auto other = bubbleMessageOf(MISMessageContentType::Text, "一二三四五六七八九十", kParentA);
    view->setMessage(other);
    EXPECT_EQ(view->bgBubbleImageView()->frame().width(), 164);
}

// Counts are compared with those before the row, as other objects may observe the same names. The
// row is not put on a screen, since its superview would keep it alive after the reset.
TEST_F(MISChatMessageViewTest, AFreedRowStopsObserving) {
    auto& center = platform::NotificationCenter::defaultCenter();
    const size_t status = center.observerCount(MISNotifySendMessageStatusChanged);
    const size_t menu = center.observerCount(UIMenuControllerDidHideMenuNotification);
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, "好", kMe));
    EXPECT_EQ(center.observerCount(MISNotifySendMessageStatusChanged), status + 1);
    EXPECT_EQ(center.observerCount(UIMenuControllerDidHideMenuNotification), menu + 1);
    view.reset();
    EXPECT_EQ(center.observerCount(MISNotifySendMessageStatusChanged), status);
    EXPECT_EQ(center.observerCount(UIMenuControllerDidHideMenuNotification), menu);
}

// The row turns a favourite into a message: identity 0 makes the signed-in user its sender, 1 the
// stored contact. It has no receivers, so the status is 0 and the button has no picture. The time
// tag is on without being asked for, hence the height of 100.
TEST_F(MISChatMessageViewTest, AnOwnFavouriteIsSentWithoutStatusAndAContactsIsReceivedWithItsAvatar) {
    auto own = MISFavoriteMessage::create();
    own->favoriteMsgUserIdentity = 0;
    own->favoriteMsgContentType = 1;
    own->favoriteMsgContent = "好";
    own->favoriteMsgId = 55;
    // Forty seconds old already reads as one minute ago.
    own->favoriteMsgTime = platform::Date{kStartTime - 40};
    auto sent = MISChatMessageView::initWithMessage(own, recorder);
    EXPECT_TRUE(sent->isFavorite);
    EXPECT_TRUE(sent->isShowTimeLabel);
    EXPECT_EQ(sent->index(), 0);
    EXPECT_EQ(sent->message()->mSenderId, kMe);
    EXPECT_EQ(sent->message()->msgId, 55);
    EXPECT_EQ(sent->bgBubbleImageView()->frame(), (CGRect{{319, 44}, {44, 33}}));
    EXPECT_EQ(sent->statusType, 0);
    EXPECT_EQ(sent->msgStatusButton()->currentImage(), nullptr);
    EXPECT_EQ(sent->timeLabel()->label()->text(), "1分钟前");
    EXPECT_EQ(sent->frame().height(), 100);

    auto theirs = MISFavoriteMessage::create();
    *theirs = *own;
    theirs->favoriteMsgUserIdentity = 1;
    theirs->favoriteMsgContactId = kParentA;
    auto received = MISChatMessageView::initWithMessage(theirs, recorder);
    EXPECT_EQ(received->message()->mSenderId, kParentA);
    EXPECT_EQ(received->bgBubbleImageView()->frame().minX(), 52);
    ImageLoader::completeLoad("http://pics.example/a-small.png", testsupport::redPNG(8, 8));
    EXPECT_EQ(received->avatarImageView()->image()->size(), (CGSize{8, 8}));
}

// The built-in picture depends on the contact: an id missing from the cache gets the general one,
// contact type 4 its own. The account must be cached before its row is built.
TEST_F(MISChatMessageViewTest, ASenderWhoIsNoContactGetsTheDefaultAvatarAndAPublicAccountItsOwn) {
    auto stranger = row(bubbleMessageOf(MISMessageContentType::Text, "好", 77));
    EXPECT_EQ(stranger->avatarImageView()->image()->name(), "Avatar_default_small.png");
    auto account = MISContactUser::create();
    account->contactID = 88;
    account->contactType = 4;
    MISContactDataHandler::handler()->contactCache[88] = account;
    auto pub = row(bubbleMessageOf(MISMessageContentType::Text, "好", 88));
    EXPECT_EQ(pub->avatarImageView()->image()->name(), "Avatar_public_small.png");
}

struct FontSizeCase {
    const char* name;
    int64_t type;
    double size;
};
inline void PrintTo(const FontSizeCase& c, std::ostream* os) { *os << c.name; }


class ContentFontSizeTest : public MISChatMessageViewTest, public ::testing::WithParamInterface<FontSizeCase> {};

// Types 0, 1 and 2 give 14, 16 and 18; an unknown value such as 9 falls back to 14. The setting is
// changed before the row is built, and the text widths worked out in the other tests hold for size
// 14.
TEST_P(ContentFontSizeTest, FollowsTheSetting) {
    MISSetting::sharedSetting()->fontSizeType = GetParam().type;
    EXPECT_EQ(MISChatMessageView::contentFontSize(), GetParam().size);
    auto view = row(bubbleMessageOf(MISMessageContentType::Text, "好", kParentA));
    EXPECT_EQ(view->contentLabel()->font().pointSize(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Settings, ContentFontSizeTest,
                         ::testing::Values(FontSizeCase{"Small", 0, 14}, FontSizeCase{"Middle", 1, 16},
                                           FontSizeCase{"Large", 2, 18}, FontSizeCase{"Unknown", 9, 14}),
                         [](const auto& info) { return std::string(info.param.name); });
