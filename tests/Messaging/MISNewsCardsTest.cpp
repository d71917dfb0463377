/*
 * Tests how a news message is laid out as a card in a chat row, and what taps and long presses on
 * it set off. The helpers build the JSON of a news item, wrap it in a message and find the card's
 * parts by type, width or text. The first groups lay out a lone row and compare frames with fixed
 * numbers; a recording delegate catches the calls that touches cause, and picture loads are held
 * so that a test decides when one arrives or fails. The last group opens a whole chat screen, from
 * a topic built by hand or from a pushed record that went through the store, and follows taps to
 * the web page.
 */
#include "ChatScreenTestSupport.h"
#include "Protocol/ChatWire.h"
#include "support/Pictures.h"
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Campus/MISWebViewController.h"
#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Media/ImagePicker/MISLoadImageView.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISMessageTimeLabel.h"
#include "Shell/XButton.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIViewController.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;
using testsupport::kStartTime;

namespace {

// Sender and signed-in user differ, so the rows built here show a message from someone else.
constexpr int64_t kNewsMe = 1000, kNewsAccount = 40001;

// Numbered from 1, like the titles and summaries, so the button at index i carries
// newsArticleURL(i + 1).
std::string newsArticleURL(int i) { return "http://news.example/a" + std::to_string(i) + ".html"; }
std::string newsPictureURL(int i) { return "http://pics.example/news-" + std::to_string(i) + ".jpg"; }

// A news item of the template with `count` articles; "articleCount" as given, else the count.
std::string newsContentOf(int tmpl, int count, int articleCount = -1, const std::string& firstTitle = "") {
    // The custom title replaces the first article's only; with an empty firstTitle that one is
    // "标题1" like its numbered neighbours.
    nlohmann::json articles = nlohmann::json::array();
    for (int i = 1; i <= count; ++i)
        articles.push_back({{"title", i == 1 && !firstTitle.empty() ? firstTitle : "标题" + std::to_string(i)},
                            {"picUrl", newsPictureURL(i)},
                            {"url", newsArticleURL(i)},
                            {"description", "摘要" + std::to_string(i)}});
    // Any negative articleCount means "use count". Zero is passed through as it is, which the
    // CountZero case relies on to claim no articles while listing two.
    return nlohmann::json{{"template", tmpl}, {"articleCount", articleCount < 0 ? count : articleCount},
                          {"articles", articles}}
        .dump();
}

// The receive time is fixed rather than now, because the dated template prints its day and a test
// compares that text.
std::shared_ptr<MISMessage> newsMessageOf(const std::string& content) {
    auto m = MISMessage::create();
    m->mType = MISMessageContentType::News;
    m->mContent = content;
    m->mSenderId = kNewsAccount;
    m->mRecvTime = platform::Date{kStartTime};
    return m;
}

// Looks at direct children only and keeps their order, so a result's index follows the order in
// which the views were added. The dynamic cast also accepts classes derived from T.
template <class T>
std::vector<std::shared_ptr<T>> newsSubviewsOf(const UIView& parent) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& v : parent.subviews())
        if (auto t = std::dynamic_pointer_cast<T>(v)) found.push_back(t);
    return found;
}

// The white panel of a card row.
std::shared_ptr<UIImageView> newsCardOf(const MISChatMessageView& v) {
    // The panel is told apart from other image views by its exact width of 290. A row that laid
    // out nothing has no such child and yields null, so callers check before dereferencing.
    for (const auto& image : newsSubviewsOf<UIImageView>(v))
        if (image->frame().width() == 290) return image;
    return nullptr;
}

// Stands in for the chat screen: it notes the addresses and menu requests a row sends, and shows
// neither a page nor a menu.
struct RecordingNewsDelegate : MISChatMessageViewDelegate {
    std::vector<std::string> urls;
    int menus = 0;
    std::shared_ptr<UIView> menuView;
    void didClickdNewsURL(MISChatMessageView&, const std::string& url) override { urls.push_back(url); }
    void showMenuFormView(MISChatMessageView&, const std::shared_ptr<UIView>& from, ChatMessageStyle) override {
        ++menus;
        // Kept so that a test can compare it with the row's mask, the view the menu should be
        // attached to.
        menuView = from;
    }
};

} // namespace

// Builds single rows without a chat screen. The static finders return empty lists when there is no
// card, so a size check fails cleanly instead of a null being dereferenced.
class MISNewsCardsTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        MISSetting::sharedSetting()->userId = kNewsMe;
        // With loads held, a requested picture stays pending until a test calls completeLoad or
        // failLoad, so nothing depends on a network or on timing.
        ImageLoader::setHoldsLoads(true);
    }
    std::shared_ptr<MISChatMessageView> row(const std::string& content, bool showTime = false) {
        return MISChatMessageView::initWithMessage(newsMessageOf(content), false, showTime, 0, recorder);
    }
    // Puts the row into a view controller on show. Tests that drive touches call this first; those
    // that only read frames or render the row do without it.
    void host(const std::shared_ptr<MISChatMessageView>& view) {
        auto vc = UIViewController::create();
        vc->view()->addSubview(view);
        show(vc);
    }
    static std::shared_ptr<UIImageView> cardOf(const MISChatMessageView& v) { return newsCardOf(v); }
    static std::vector<std::shared_ptr<XButton>> buttonsOf(const MISChatMessageView& v) {
        auto card = cardOf(v);
        return card ? newsSubviewsOf<XButton>(*card) : std::vector<std::shared_ptr<XButton>>{};
    }
    static std::vector<std::shared_ptr<MISLoadImageView>> picturesOf(const MISChatMessageView& v) {
        auto card = cardOf(v);
        return card ? newsSubviewsOf<MISLoadImageView>(*card) : std::vector<std::shared_ptr<MISLoadImageView>>{};
    }
    static std::shared_ptr<UILabel> labelWithText(const UIView& card, const std::string& text) {
        for (const auto& label : newsSubviewsOf<UILabel>(card))
            if (label->text() == text) return label;
        return nullptr;
    }
    // GoogleTest makes a new fixture object for each test, so the recorded addresses and the menu
    // count start out empty.
    std::shared_ptr<RecordingNewsDelegate> recorder = std::make_shared<RecordingNewsDelegate>();
};

// ---- Heights of the templates ------------------------------------------------------------------------

struct NewsHeightCase {
    const char* name;
    int tmpl;
    int articles;
    double cardHeight;
    // One height per article button, top to bottom. They need not add up to cardHeight:
    // HeadlineAlone has a 170 high button in a 180 high card.
    std::vector<double> articleHeights;
    friend void PrintTo(const NewsHeightCase& c, std::ostream* os) { *os << c.name; }
};

class NewsCardHeightTest : public MISNewsCardsTest, public ::testing::WithParamInterface<NewsHeightCase> {};

// In the list template the first and last articles are 90 high and those between 80, so four give
// 90 + 80 + 80 + 90 = 340. The titles template does the same with 70 and 60: three give 70 + 60 +
// 70 = 200. A single article counts once, as 90 or 70.
INSTANTIATE_TEST_SUITE_P(
    Templates, NewsCardHeightTest,
    ::testing::Values(NewsHeightCase{"OneBigPicture", 1, 1, 265, {265}},
                      NewsHeightCase{"TitleDatePictureSummary", 2, 1, 350, {350}},
                      NewsHeightCase{"PictureOnly", 3, 1, 290, {290}},
                      NewsHeightCase{"ListOfOne", 4, 1, 90, {90}},
                      NewsHeightCase{"ListOfThree", 4, 3, 260, {90, 80, 90}},
                      NewsHeightCase{"ListOfFour", 4, 4, 340, {90, 80, 80, 90}},
                      NewsHeightCase{"TitlesOfOne", 5, 1, 70, {70}},
                      NewsHeightCase{"TitlesOfThree", 5, 3, 200, {70, 60, 70}},
                      NewsHeightCase{"HeadlineAlone", 6, 1, 180, {170}},
                      NewsHeightCase{"HeadlineAndTwo", 6, 3, 300, {170, 60, 70}}),
    [](const ::testing::TestParamInfo<NewsHeightCase>& info) { return std::string(info.param.name); });

TEST_P(NewsCardHeightTest, TheCardAndEachArticleTakeTheirHeights) {
    const auto& c = GetParam();
    auto v = row(newsContentOf(c.tmpl, c.articles));
    // The style is the template number plus 1000, so template 4 gives style 1004.
    EXPECT_EQ(v->styleWithMessage(v->message()), static_cast<ChatMessageStyle>(1000 + c.tmpl));
    auto card = cardOf(*v);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->frame(), (CGRect{{15, 16}, {290, c.cardHeight}}));
    // The margin of 16 above the card is repeated below it: a card of 265 makes a row of 297.
    EXPECT_EQ(v->frame().height(), 16 + c.cardHeight + 16);
    const auto buttons = buttonsOf(*v);
    ASSERT_EQ(buttons.size(), c.articleHeights.size());
    // Running top of the next button. For HeadlineAndTwo it goes 0, 170, 230, and the last button,
    // 70 high, ends at the card's 300.
    double y = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->frame(), (CGRect{{0, y}, {290, c.articleHeights[i]}})) << i;
        // any_cast throws if obj holds another type, so this also checks that the address is
        // stored as a std::string.
        EXPECT_EQ(std::any_cast<std::string>(buttons[i]->obj), newsArticleURL(int(i) + 1));
        y += c.tmpl == 6 && i > 0 ? 60 : c.articleHeights[i];
    }
    // The mask covers the card, hidden until a long press.
    EXPECT_EQ(v->newsMaskView()->superview(), card);
    EXPECT_EQ(v->newsMaskView()->frame(), card->bounds());
    EXPECT_TRUE(v->newsMaskView()->isHidden());
}

// The card is 90 + 80 + 90 = 260 high, and with 16 above and below the row is 292. The time label
// starts at 16 and pushes the card down by 28, from 16 to 44, which makes 320.
TEST_F(MISNewsCardsTest, ThreeArticlesOfTheListRowAre292HighOr320WithTheTime) {
    auto plain = row(newsContentOf(4, 3));
    EXPECT_EQ(plain->frame().height(), 292);
    EXPECT_TRUE(plain->timeLabel()->isHidden());
    auto timed = row(newsContentOf(4, 3), true);
    EXPECT_EQ(timed->frame().height(), 320);
    EXPECT_FALSE(timed->timeLabel()->isHidden());
    EXPECT_EQ(timed->timeLabel()->frame().minY(), 16);
    EXPECT_EQ(cardOf(*timed)->frame().minY(), 44);
}

TEST_F(MISNewsCardsTest, TheCardIsAWhiteRoundedPanelWithALightGreyBorder) {
    // The row is a temporary that is gone after this statement; the card lives on through the
    // shared pointer returned here. Tests that need the row later must keep it in a variable.
    auto card = cardOf(*row(newsContentOf(3, 1)));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->backgroundColor(), UIColor::whiteColor());
    EXPECT_EQ(card->layer().borderColor, UIColor::lightGrayColor());
    EXPECT_EQ(card->layer().borderWidth, 1);
    EXPECT_EQ(card->layer().cornerRadius, 10);
    EXPECT_TRUE(card->clipsToBounds());
    EXPECT_TRUE(card->isUserInteractionEnabled());
}

TEST_F(MISNewsCardsTest, TheListRowsPlaceThePictureBesideTheTitleAndSummary) {
    auto v = row(newsContentOf(4, 3));
    const auto pictures = picturesOf(*v);
    ASSERT_EQ(pictures.size(), 3u);
    // The first article is 90 high, so the second starts at y 90 and its picture lies 15 below
    // that. The title shares the top of 105 and is 35 high, which puts the summary at 140.
    EXPECT_EQ(pictures[1]->frame(), (CGRect{{10, 105}, {50, 50}}));
    auto card = cardOf(*v);
    auto title = labelWithText(*card, "标题2");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), (CGRect{{70, 105}, {220, 35}}));
    EXPECT_EQ(title->numberOfLines(), 2);
    EXPECT_EQ(title->lineBreakMode(), NSLineBreakMode::ByTruncatingTail);
    auto summary = labelWithText(*card, "摘要2");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->frame(), (CGRect{{70, 140}, {220, 35}}));
    // This grey shows while no picture has arrived; the rendering test below reads it back as 237.
    EXPECT_EQ(pictures[1]->backgroundColor(), UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 237 / 255.0, 1));
}

TEST_F(MISNewsCardsTest, TheTitleListPutsThePictureRightAndLowerOnlyForTheFirst) {
    auto one = picturesOf(*row(newsContentOf(5, 1)));
    ASSERT_EQ(one.size(), 1u);
    // The first picture lies 15 below the top of its article, the later ones 5 below theirs. With
    // articles starting at 0, 70 and 130 the tops are 15, 75 and 135.
    EXPECT_EQ(one[0]->frame(), (CGRect{{220, 15}, {50, 50}}));
    auto three = picturesOf(*row(newsContentOf(5, 3)));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1]->frame(), (CGRect{{220, 75}, {50, 50}}));
    EXPECT_EQ(three[2]->frame(), (CGRect{{220, 135}, {50, 50}}));
}

TEST_F(MISNewsCardsTest, TheHeadlineTemplateShowsFurtherArticlesAsTitlesWithSmallPictures) {
    auto v = row(newsContentOf(6, 3));
    auto card = cardOf(*v);
    ASSERT_TRUE(card);
    const auto big = picturesOf(*v);
    // Only the headline uses a MISLoadImageView here; the further articles use plain image views,
    // which is why they are looked up by width below.
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0]->frame(), (CGRect{{10, 10}, {270, 150}}));
    auto title = labelWithText(*card, "标题3");
    ASSERT_TRUE(title);
    // The third article starts at 170 + 60 = 230. Its title is 60 high although the button, being
    // the last, is 70.
    EXPECT_EQ(title->frame(), (CGRect{{10, 230}, {220, 60}}));
    // The small pictures are plain image views loading their addresses.
    std::vector<std::shared_ptr<UIImageView>> small;
    for (const auto& image : newsSubviewsOf<UIImageView>(*card))
        if (image->frame().width() == 50) small.push_back(image);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[1]->frame(), (CGRect{{230, 235}, {50, 50}}));
    // Because loads are held, a requested address is still listed here; finding it shows that the
    // small picture really asked for its image.
    const auto waiting = ImageLoader::pendingURLs();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), newsPictureURL(3)), waiting.end());
}

TEST_F(MISNewsCardsTest, ATwoLineTitleRaisesTheOverlayFromThePicturesBottomAndTheSummaryStays) {
    const std::string longTitle = "阳光校园春季运动会圆满落幕，同学们奋勇拼搏赛出风格赛出水平";
    auto v = row(newsContentOf(1, 1, -1, longTitle));
    auto card = cardOf(*v);
    ASSERT_TRUE(card);
    auto title = labelWithText(*card, longTitle);
    ASSERT_TRUE(title);
    const double lineHeight = TextMetrics::lineHeight(15);
    // The title's height is measured, not fixed, as it depends on the font and on where the text
    // wraps. The bottom edge stays at 160, so a taller title starts higher up.
    const double tt = title->frame().height();
    EXPECT_GE(tt, 2 * lineHeight + 10);
    EXPECT_EQ(title->frame(), (CGRect{{20, 160 - tt}, {260, tt}}));
    // Zero lines means no limit, so a long title grows instead of being cut off.
    EXPECT_EQ(title->numberOfLines(), 0);
    EXPECT_EQ(title->lineBreakMode(), NSLineBreakMode::ByCharWrapping);
    EXPECT_EQ(title->textColor(), UIColor::whiteColor());
    // The black backdrop lies under the title, as high.
    bool backdrop = false;
    // The backdrop has no accessor, so it is recognised by frame, colour and alpha together. It is
    // wider than the title: 270 from x 10, against 260 from x 20.
    for (const auto& view : card->subviews())
        if (view->frame() == CGRect{{10, 160 - tt}, {270, tt}} && view->backgroundColor() == UIColor::blackColor() &&
            view->alpha() == 0.8)
            backdrop = true;
    EXPECT_TRUE(backdrop);
    auto summary = labelWithText(*card, "摘要1");
    ASSERT_TRUE(summary);
    // The summary starts 10 below the picture's bottom at 160, whatever height the title took.
    EXPECT_EQ(summary->frame(), (CGRect{{10, 170}, {270, 50}}));
    EXPECT_EQ(summary->numberOfLines(), 3);
    EXPECT_TRUE(labelWithText(*card, "阅读全文"));

    auto shortTitle = labelWithText(*cardOf(*row(newsContentOf(1, 1))), "标题1");
    ASSERT_TRUE(shortTitle);
    // One line plus the same padding of 10, which together with the two-line case shows that the
    // height follows the text.
    EXPECT_EQ(shortTitle->frame().height(), lineHeight + 10);
    EXPECT_EQ(shortTitle->frame().maxY(), 160);
}

TEST_F(MISNewsCardsTest, TheDatedTemplateShowsTheReceiveDay) {
    auto card = cardOf(*row(newsContentOf(2, 1)));
    ASSERT_TRUE(card);
    // kStartTime is 15 November where the tests run.
    auto date = labelWithText(*card, "11月15日");
    ASSERT_TRUE(date);
    // The title ends at 10 + 50 = 60, and the date follows after a gap of 10.
    EXPECT_EQ(date->frame(), (CGRect{{10, 70}, {270, 15}}));
    auto title = labelWithText(*card, "标题1");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), (CGRect{{10, 10}, {270, 50}}));
    EXPECT_EQ(title->numberOfLines(), 2);
}

TEST_F(MISNewsCardsTest, TheCountOnlyGatesTheLayoutTheListDecidesTheArticles) {
    // Two articles are listed while the count claims three. Two buttons appear, and the height is
    // 90 + 90 = 180, with the second article treated as the last.
    auto v = row(newsContentOf(4, 2, 3));
    EXPECT_EQ(buttonsOf(*v).size(), 2u);
    EXPECT_EQ(cardOf(*v)->frame().height(), 180);
}

struct NewsNothingCase {
    const char* name;
    std::string content;
    friend void PrintTo(const NewsNothingCase& c, std::ostream* os) { *os << c.name; }
};

class NewsCardNothingTest : public MISNewsCardsTest, public ::testing::WithParamInterface<NewsNothingCase> {};

// Contents that must give no card: text that does not parse, a count of zero or none at all
// despite listed articles, an empty list, and an object where the list belongs.
INSTANTIATE_TEST_SUITE_P(
    Contents, NewsCardNothingTest,
    ::testing::Values(NewsNothingCase{"NotJSON", "春游通知"},
                      NewsNothingCase{"CountZero", newsContentOf(4, 2, 0)},
                      NewsNothingCase{"CountMissing", R"({"template":4,"articles":[{"title":"x"}]})"},
                      NewsNothingCase{"NoArticles", R"({"template":1,"articleCount":1,"articles":[]})"},
                      NewsNothingCase{"ArticlesNoList", R"({"template":6,"articleCount":1,"articles":{"title":"x"}})"}),
    [](const ::testing::TestParamInfo<NewsNothingCase>& info) { return std::string(info.param.name); });

TEST_P(NewsCardNothingTest, TheRowIsZeroHighWithNothingAdded) {
    // The time is asked for on purpose: even then a row without a card takes no height and gets no
    // time label.
    auto v = row(GetParam().content, true);
    EXPECT_EQ(v->frame().height(), 0);
    EXPECT_TRUE(v->subviews().empty());
}

TEST_F(MISNewsCardsTest, MissingKeysGiveEmptyTextsAndAnEmptyAddress) {
    // An article without any keys still counts as one and gets its button. The address must be an
    // empty string, not an empty any, or the cast below would throw.
    auto v = row(R"({"template":3,"articleCount":1,"articles":[{}]})");
    const auto buttons = buttonsOf(*v);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(buttons[0]->obj), "");
}

// ---- Touches ---------------------------------------------------------------------------------------------

TEST_F(MISNewsCardsTest, TappingAnArticleHandsItsAddressToTheDelegate) {
    auto v = row(newsContentOf(4, 3));
    host(v);
    // at(1) throws when the button is missing, so a broken layout fails the test rather than
    // reading past the end.
    driver.tap(buttonsOf(*v).at(1));
    EXPECT_EQ(recorder->urls, std::vector<std::string>{newsArticleURL(2)});
}

TEST_F(MISNewsCardsTest, ALongPressMasksTheCardAndAsksForTheMenuUntilTheMenuHides) {
    auto v = row(newsContentOf(6, 2));
    host(v);
    driver.longPress(buttonsOf(*v).at(0));
    EXPECT_FALSE(v->newsMaskView()->isHidden());
    EXPECT_EQ(recorder->menus, 1);
    EXPECT_EQ(recorder->menuView, v->newsMaskView());
    // A long press must not count as a tap as well, or the article would open behind the menu.
    EXPECT_TRUE(recorder->urls.empty());
    // The recorder shows no real menu, so the notification of its hiding is posted by hand. The
    // row listens for it to take the mask away.
    platform::NotificationCenter::defaultCenter().postNotificationName(UIMenuControllerDidHideMenuNotification);
    EXPECT_TRUE(v->newsMaskView()->isHidden());
}

TEST_F(MISNewsCardsTest, AKeptFavouriteCardIgnoresALongPress) {
    auto favorite = MISFavoriteMessage::create();
    favorite->favoriteMsgContentType = 32;
    favorite->favoriteMsgUserIdentity = 1;
    favorite->favoriteMsgContactId = kNewsAccount;
    favorite->favoriteMsgContent = newsContentOf(3, 1);
    favorite->favoriteMsgTime = platform::Date{kStartTime};
    // Favourites go through their own initWithMessage overload, with the same recorder attached,
    // so a menu request would be counted.
    auto v = MISChatMessageView::initWithMessage(favorite, recorder);
    host(v);
    // Makes sure there is a button to press; without it, the missing menu would prove nothing.
    ASSERT_EQ(buttonsOf(*v).size(), 1u);
    driver.longPress(buttonsOf(*v).at(0));
    EXPECT_TRUE(v->newsMaskView()->isHidden());
    EXPECT_EQ(recorder->menus, 0);
}

TEST_F(MISNewsCardsTest, ACardPictureSpinsWhileItLoadsAndStopsWhenItArrivesOrFails) {
    auto v = row(newsContentOf(4, 2));
    const auto pictures = picturesOf(*v);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_FALSE(pictures[0]->loadingView()->isHidden());
    EXPECT_FALSE(pictures[1]->loadingView()->isHidden());
    // Both helpers return false if no such load is pending, so the asserts also check that the row
    // asked for exactly these addresses.
    ASSERT_TRUE(ImageLoader::completeLoad(newsPictureURL(1), testsupport::redPNG(50, 50)));
    ASSERT_TRUE(ImageLoader::failLoad(newsPictureURL(2), "404"));
    // Lets the results reach the views before they are checked.
    driver.settle();
    EXPECT_TRUE(pictures[0]->loadingView()->isHidden());
    EXPECT_TRUE(pictures[0]->imageView()->image());
    EXPECT_TRUE(pictures[1]->loadingView()->isHidden());
    // A failed load ends the spinner too, but leaves the image empty.
    EXPECT_FALSE(pictures[1]->imageView()->image());
}

TEST_F(MISNewsCardsTest, APictureCardIsWhiteInsideALightGreyBorderAndGreyWhereThePictureLoads) {
    auto v = row(newsContentOf(3, 1));
    // A black row makes the area outside the card distinguishable from the white panel.
    v->setBackgroundColor(UIColor::blackColor());
    // At scale 1 a pixel equals a point, so the coordinates below are those of the row. The card
    // begins at x 15, which makes that column its border, one wide.
    auto picture = Renderer::view(*v, 1);
    ASSERT_TRUE(picture);
    // The border on the card's left edge, white between it and the picture, the picture's grey.
    EXPECT_EQ(testsupport::pixelAt(*picture, 15, 160), (testsupport::Pixel{170, 170, 170, 255}));
    EXPECT_EQ(testsupport::pixelAt(*picture, 20, 160), (testsupport::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(testsupport::pixelAt(*picture, 100, 100), (testsupport::Pixel{237, 237, 237, 255}));
    EXPECT_EQ(testsupport::pixelAt(*picture, 5, 160), (testsupport::Pixel{0, 0, 0, 255}));
}

TEST_F(MISNewsCardsTest, AWidePictureIsCutToItsSquareBesideTheTitle) {
    auto v = row(newsContentOf(6, 2));
    // The picture is 90 wide in a 50 wide square of the same height, so filling it needs no
    // scaling and 20 must be cut on either side. Uncut, the red would run from x 225 to 315 and
    // colour both points checked outside the square.
    ASSERT_TRUE(ImageLoader::completeLoad(newsPictureURL(2), testsupport::redPNG(90, 50)));
    driver.settle();
    auto picture = Renderer::view(*v, 1);
    ASSERT_TRUE(picture);
    // The small picture lies at x 245 to 295 of the row, 191 to 241 down: aspect-filled, the
    // red reaches its edges and no further.
    EXPECT_EQ(testsupport::pixelAt(*picture, 246, 215), (testsupport::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(testsupport::pixelAt(*picture, 242, 215), (testsupport::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(testsupport::pixelAt(*picture, 298, 215), (testsupport::Pixel{255, 255, 255, 255}));
}

// ---- In the chat -----------------------------------------------------------------------------------------

class ChatNewsLinksTest : public chatscreentest::ChatScreenFixture {};

TEST_F(ChatNewsLinksTest, AnArticleOpensInTheBrowserWithItsActionButtonAndNoTabBar) {
    ImageLoader::setHoldsLoads(true);
    auto topic = MISTopic::initWithReceiverId(chatscreentest::kPresetParent, MISTopicReceiverType::Contact);
    auto m = MISMessage::create();
    m->mType = MISMessageContentType::News;
    m->mSenderId = chatscreentest::kPresetParent;
    m->mContent = newsContentOf(4, 3);
    m->mRecvTime = platform::Date::now();
    topic->mMsgs = {m};
    openTopic(topic);
    ASSERT_EQ(screen->messageItems().size(), 1u);
    auto row = screen->messageItems()[0].view;
    // The screen keeps each row's height beside its view; the two must agree for the rows to be
    // placed correctly.
    EXPECT_EQ(screen->messageItems()[0].height, row->frame().height());
    auto card = newsCardOf(*row);
    ASSERT_TRUE(card);
    driver.tap(newsSubviewsOf<XButton>(*card).at(1));
    // The cast gives null if the tap opened nothing or another kind of page, and the assert then
    // stops the test.
    auto page = std::dynamic_pointer_cast<MISWebViewController>(stack->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->request());
    EXPECT_EQ(page->request()->url, newsArticleURL(2));
    EXPECT_TRUE(page->showActionButton);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

// The largest news item a push carries (a few megabytes): two articles, then three
// million of the cheapest entries. It is stored with its first articles only, and its
// conversation opens with a card of that many.
TEST_F(ChatNewsLinksTest, APushedNewsItemOfMillionsOfArticlesIsStoredAndShownWithItsFirstOnes) {
    ImageLoader::setHoldsLoads(true);
    chatwire::Record item;
    item.id = 9201;
    item.sender = chatscreentest::kPresetParent;
    // Record times are in milliseconds, whereas kStartTime is in seconds; this one lies ten
    // seconds before the start.
    item.timeMS = static_cast<int64_t>(kStartTime * 1000) - 10000;
    item.type = static_cast<int32_t>(MISMessageContentType::News);
    // The count matches the list: two written out here plus 3000000 empty ones added below.
    item.content = R"({"template":4,"articleCount":3000002,"articles":[)"
                   R"({"title":"第一条","url":"http://news.test/1"},{"title":"第二条","url":"http://news.test/2"})";
    // Each ",{}" takes 3 bytes, about 9 million in all. Reserving them once avoids repeated
    // copying as the string grows; the 8 leaves room for the closing "]}".
    item.content.reserve(item.content.size() + 3 * 3000000 + 8);
    for (int i = 0; i < 3000000; ++i) item.content += ",{}";
    item.content += "]}";
    // Megabytes to read: slow in a sanitized build on a busy machine.
    reply(0x2103, 0, chatwire::pushBody(sessiontest::kTeacherId, {item}), 240);

    // The store holds the item with its first articles.
    auto rs = store->db()->executeQuery("select message_content from message_table where message_originate_id = ?",
                                        {int64_t{9201}});
    ASSERT_TRUE(rs && rs->next());
    // With exceptions turned off, text that does not parse gives a discarded value, which fails
    // is_object as a plain test failure. This also shows that shortening the list left valid JSON.
    const auto stored = nlohmann::json::parse(rs->stringForColumnIndex(0).value_or(""), nullptr, false);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["template"], 4);
    ASSERT_TRUE(stored["articles"].is_array());
    EXPECT_EQ(stored["articles"].size(), MISMessage::kMaxNewsArticles);
    // The second title proves that the leading articles were kept, in their order.
    EXPECT_EQ(stored["articles"][1]["title"], "第二条");

    auto topic = chat->getTopicWithContactId(chatscreentest::kPresetParent, 100);
    ASSERT_TRUE(topic);
    openTopic(topic);
    ASSERT_EQ(screen->messageItems().size(), 1u);
    auto card = newsCardOf(*screen->messageItems()[0].view);
    ASSERT_TRUE(card);
    EXPECT_EQ(newsSubviewsOf<XButton>(*card).size(), MISMessage::kMaxNewsArticles);
    // 90 for the first and last article, 80 for each between.
    EXPECT_EQ(card->frame().height(), 2 * 90 + (MISMessage::kMaxNewsArticles - 2) * 80.0);
    // The session is still up: the next push is taken.
    chatwire::Record text;
    text.id = 9202;
    text.sender = chatscreentest::kPresetParent;
    // One second after the news item, so this message is the newer one in the conversation.
    text.timeMS = item.timeMS + 1000;
    reply(0x2103, 0, chatwire::pushBody(sessiontest::kTeacherId, {text}));
    EXPECT_EQ(count("select count(*) from message_table where message_originate_id = 9202"), 1);
}

TEST_F(ChatNewsLinksTest, AWebLinkInATextOpensInTheBrowserToo) {
    auto topic = MISTopic::initWithReceiverId(chatscreentest::kPresetParent, MISTopicReceiverType::Contact);
    auto m = MISMessage::create();
    m->mType = MISMessageContentType::Text;
    m->mSenderId = chatscreentest::kPresetParent;
    // Words stand on both sides of the link, so the address that opens must have been cut out of
    // the text exactly.
    m->mContent = "看 http://a.cn/x 吧";
    m->mRecvTime = platform::Date::now();
    topic->mMsgs = {m};
    openTopic(topic);
    ASSERT_EQ(screen->messageItems().size(), 1u);
    // The tap is aimed at the link's own text inside the inner label, not just at the message row.
    driver.tapLink(screen->messageItems()[0].view->contentLabel()->label(), "http://a.cn/x");
    auto page = std::dynamic_pointer_cast<MISWebViewController>(stack->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->request());
    EXPECT_EQ(page->request()->url, "http://a.cn/x");
    EXPECT_TRUE(page->showActionButton);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}
