// The six card layouts of news items (content type 32, styles 1001 to 1006). The
// message content is a JSON object with the template, an article count that only gates
// the layout, and the articles in display order, each with its title, picture address,
// page address and summary. A card is a white rounded panel 290 points wide at x = 15;
// every article on it is a transparent button that hands the article's address to the
// delegate when tapped and lays the card's grey mask over it when long-pressed (the
// interaction part). Content that is not JSON, a zero count or no articles lay out
// nothing and leave the row 0 high.
#include "Messaging/Chat/MISChatMessageView.h"

#include "Core/MISCommen.h"
#include "Core/MISJSON.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Media/ImagePicker/MISLoadImageView.h"
#include "Messaging/Chat/MISMessageTimeLabel.h"
#include "Shell/XButton.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/WeakAction.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;

struct MISChatMessageView::NewsArticle {
    std::string title, picUrl, url, description;
};

namespace {

constexpr double kNewsCardX = 15;
constexpr double kNewsCardWidth = 290;
constexpr double kNewsRowMargin = 16;

UIColor newsGrey() { return UIColor::colorWithRed(140 / 255.0, 140 / 255.0, 140 / 255.0, 1); }
UIColor newsPictureGrey() { return UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 237 / 255.0, 1); }

using NewsArticle = MISChatMessageView::NewsArticle;

// The articles to show: none when the content is not JSON, the count is 0 (or missing)
// or the list is empty. Entries that are no objects give empty texts. A title and a
// summary show a few lines at most: their start is all a card lays out.
std::vector<NewsArticle> newsArticles(const std::string& content) {
    const auto json = MISJSON::JSONValue(content);
    if (json.is_discarded() || Utils::intValueFromObj(json, "articleCount") == 0) return {};
    const auto list = Utils::arrayFromObj(json, "articles");
    std::vector<NewsArticle> articles;
    if (!list) return articles;
    for (const auto& item : *list) {
        NewsArticle a;
        a.title = Utils::shownText(Utils::stringValueFromObj(item, "title"), Utils::kShownLineLength);
        a.picUrl = Utils::stringValueFromObj(item, "picUrl");
        a.url = Utils::stringValueFromObj(item, "url");
        a.description = Utils::shownText(Utils::stringValueFromObj(item, "description"), Utils::kShownLineLength);
        articles.push_back(std::move(a));
    }
    return articles;
}

std::shared_ptr<UILabel> newsLabel(const std::shared_ptr<UIView>& card, const CGRect& frame, const UIFont& font,
                                   const UIColor& color, int lines, const std::string& text) {
    auto label = UILabel::initWithFrame(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(font);
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    label->setText(text);
    card->addSubview(label);
    return label;
}

// A title of a list row: bold 14, black, two lines, cut at the tail.
void newsRowTitle(const std::shared_ptr<UIView>& card, const CGRect& frame, const std::string& text) {
    newsLabel(card, frame, UIFont::boldSystemFontOfSize(14), UIColor::blackColor(), 2, text)
        ->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
}

void newsPictureLook(UIView& picture) {
    picture.setBackgroundColor(newsPictureGrey());
    picture.setContentMode(UIViewContentMode::ScaleAspectFill);
    picture.setClipsToBounds(true);
}

// A picture with a spinner while it loads.
void newsPicture(const std::shared_ptr<UIView>& card, const CGRect& frame, const std::string& url) {
    auto picture = MISLoadImageView::initWithFrame(frame);
    newsPictureLook(*picture);
    card->addSubview(picture);
    picture->setImageWithURL(url);
}

// A picture loaded straight into an image view (the list rows of template 6).
void newsPlainPicture(const std::shared_ptr<UIView>& card, const CGRect& frame, const std::string& url) {
    auto picture = UIImageView::initWithFrame(frame);
    newsPictureLook(*picture);
    card->addSubview(picture);
    ImageLoader::setImageWithURL(picture, url, nullptr, nullptr);
}

void newsSeparator(const std::shared_ptr<UIView>& card, const CGRect& frame) {
    auto line = UIView::initWithFrame(frame);
    line->setBackgroundColor(UIColor::lightGrayColor());
    card->addSubview(line);
}

// The title laid over the bottom of the big picture (10, 10, 270, 150): white bold 15
// on black at 0.8, as high as its lines plus 10, growing upwards.
void newsTitleOverlay(const std::shared_ptr<UIView>& card, const std::string& title) {
    const UIFont font = UIFont::boldSystemFontOfSize(15);
    const double tt = MISCommen::mis_heightWithFont(title, font, CGSize{260, 20000}) + 10;
    auto backdrop = UIView::initWithFrame(CGRect{{10, 160 - tt}, {270, tt}});
    backdrop->setBackgroundColor(UIColor::blackColor());
    backdrop->setAlpha(0.8);
    card->addSubview(backdrop);
    newsLabel(card, CGRect{{20, 160 - tt}, {260, tt}}, font, UIColor::whiteColor(), 0, title)
        ->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
}

// "阅读全文" with its arrow under a separator at `y`.
void newsReadAll(const std::shared_ptr<UIView>& card, double y, double fontSize) {
    newsSeparator(card, CGRect{{10, y}, {270, 0.5}});
    newsLabel(card, CGRect{{10, y}, {270, 35}}, UIFont::systemFontOfSize(fontSize), UIColor::blackColor(), 1, "阅读全文");
    auto arrow = UIImageView::initWithFrame(CGRect{{260, y + 10}, {15, 15}});
    arrow->setImage(UIImage::imageNamed("Message.Bundle/AlbumTimeLineTipArrow"));
    arrow->setContentMode(UIViewContentMode::Center);
    card->addSubview(arrow);
}

} // namespace

// ---- What every card shares ------------------------------------------------------------------------


std::shared_ptr<UIImageView> MISChatMessageView::addNewsCard(double top) {
    auto card = UIImageView::initWithFrame(CGRect{{kNewsCardX, top}, {kNewsCardWidth, 0}});
    card->layer().borderColor = UIColor::lightGrayColor();
    card->layer().borderWidth = 1;
    card->layer().cornerRadius = 10;
    card->setBackgroundColor(UIColor::whiteColor());
    card->setUserInteractionEnabled(true);
    card->setClipsToBounds(true);
    addSubview(card);
    return card;
}

void MISChatMessageView::addNewsArticleButton(const std::shared_ptr<UIView>& card, const CGRect& frame,
                                              const std::string& url) {
    auto button = XButton::initWithFrame(frame);
    button->obj = url;
    button->setBackgroundImage(Utils::imageWithColor(UIColor::colorWithRed(110 / 255.0, 110 / 255.0, 110 / 255.0, 0.3)),
                               UIControlStateHighlighted);
    button->addTargetWithSender(weakAction(this, &MISChatMessageView::clickArticle), UIControlEventTouchUpInside);
    button->addGestureRecognizer(
        UILongPressGestureRecognizer::initWithTarget(weakAction(this, &MISChatMessageView::longPressNewsBg)));
    card->addSubview(button);
}

void MISChatMessageView::addNewsMask(const std::shared_ptr<UIView>& card) {
    auto mask = newsMaskView();
    mask->setFrame(card->bounds());
    card->addSubview(mask);
}

void MISChatMessageView::finishNewsCard(const std::shared_ptr<UIView>& card, double cardHeight) {
    CGRect f = card->frame();
    f.size.height = cardHeight;
    card->setFrame(f);
    setHeight(f.minY() + cardHeight + kNewsRowMargin);
}

std::shared_ptr<UIImageView> MISChatMessageView::beginSingleNewsCard(double cardHeight, NewsArticle& first) {
    const auto articles = newsArticles(message_->mContent);
    if (articles.empty()) return nullptr;
    first = articles.front();
    auto card = addNewsCard(layoutTimeLabel());
    finishNewsCard(card, cardHeight);
    return card;
}

void MISChatMessageView::layoutNewsList(double edgeHeight, double middleHeight, const NewsRow& row) {
    const auto articles = newsArticles(message_->mContent);
    if (articles.empty()) return;
    auto card = addNewsCard(layoutTimeLabel());
    double y = 0;
    for (size_t i = 0; i < articles.size(); ++i) {
        const double h = i == 0 || i + 1 == articles.size() ? edgeHeight : middleHeight;
        row(card, articles[i], i, y);
        newsSeparator(card, CGRect{{0, y}, {kNewsCardWidth, 0.5}});
        addNewsArticleButton(card, CGRect{{0, y}, {kNewsCardWidth, h}}, articles[i].url);
        y += h;
    }
    finishNewsCard(card, y);
    addNewsMask(card);
}

void MISChatMessageView::clickArticle(UIControl& sender) {
    const auto* button = dynamic_cast<XButton*>(&sender);
    const auto* url = button ? std::any_cast<std::string>(&button->obj) : nullptr;
    if (!url) return;
    if (auto d = delegate()) d->didClickdNewsURL(*this, *url);
}

// ---- One article -------------------------------------------------------------------------------------

void MISChatMessageView::layoutStyleNewsSingle1() {
    constexpr double h = 265;
    NewsArticle a;
    auto card = beginSingleNewsCard(h, a);
    if (!card) return;
    newsPicture(card, CGRect{{10, 10}, {270, 150}}, a.picUrl);
    newsTitleOverlay(card, a.title);
    newsLabel(card, CGRect{{10, 170}, {270, 50}}, UIFont::systemFontOfSize(14), newsGrey(), 3, a.description);
    newsReadAll(card, 230, 16);
    addNewsMask(card);
    addNewsArticleButton(card, CGRect{{0, 0}, {kNewsCardWidth, h}}, a.url);
}

void MISChatMessageView::layoutStyleNewsSingle2() {
    constexpr double h = 350;
    NewsArticle a;
    auto card = beginSingleNewsCard(h, a);
    if (!card) return;
    newsLabel(card, CGRect{{10, 10}, {270, 50}}, UIFont::boldSystemFontOfSize(18), UIColor::blackColor(), 2, a.title);
    newsLabel(card, CGRect{{10, 70}, {270, 15}}, UIFont::systemFontOfSize(12), newsGrey(), 1,
              Utils::stringFromDate(message_->mRecvTime, "MM月dd日"));
    newsPicture(card, CGRect{{10, 95}, {270, 150}}, a.picUrl);
    newsLabel(card, CGRect{{10, 255}, {270, 50}}, UIFont::systemFontOfSize(14), newsGrey(), 3, a.description);
    newsReadAll(card, 315, 15);
    addNewsMask(card);
    addNewsArticleButton(card, CGRect{{0, 0}, {kNewsCardWidth, h}}, a.url);
}

void MISChatMessageView::layoutStyleNewsSingle3() {
    constexpr double h = 290;
    NewsArticle a;
    auto card = beginSingleNewsCard(h, a);
    if (!card) return;
    newsPicture(card, CGRect{{10, 10}, {270, 270}}, a.picUrl);
    addNewsArticleButton(card, CGRect{{0, 0}, {kNewsCardWidth, h}}, a.url);
    addNewsMask(card);
}

// ---- A list of articles ------------------------------------------------------------------------------

void MISChatMessageView::layoutStyleNewsMulti1() {
    layoutNewsList(90, 80, [](const std::shared_ptr<UIView>& card, const NewsArticle& a, size_t, double y) {
        const CGRect picture{{10, y + 15}, {50, 50}};
        newsPicture(card, picture, a.picUrl);
        newsRowTitle(card, CGRect{{70, picture.minY()}, {220, 35}}, a.title);
        newsLabel(card, CGRect{{70, picture.minY() + 35}, {220, 35}}, UIFont::systemFontOfSize(14), UIColor::blackColor(),
                  2, a.description)
            ->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    });
}

void MISChatMessageView::layoutStyleNewsMulti2() {
    layoutNewsList(70, 60, [](const std::shared_ptr<UIView>& card, const NewsArticle& a, size_t i, double y) {
        const CGRect picture{{220, y + (i == 0 ? 15 : 5)}, {50, 50}};
        newsPicture(card, picture, a.picUrl);
        newsRowTitle(card, CGRect{{10, picture.minY()}, {220, 37.5}}, a.title);
    });
}

void MISChatMessageView::layoutStyleNewsMulti3() {
    const auto articles = newsArticles(message_->mContent);
    if (articles.empty()) return;
    const double top = layoutTimeLabel();
    auto card = addNewsCard(top);
    const NewsArticle& first = articles.front();
    newsPicture(card, CGRect{{10, 10}, {270, 150}}, first.picUrl);
    newsTitleOverlay(card, first.title);
    addNewsArticleButton(card, CGRect{{0, 0}, {kNewsCardWidth, 170}}, first.url);
    double y = 170;
    for (size_t i = 1; i < articles.size(); ++i) {
        const NewsArticle& a = articles[i];
        const double h = i + 1 == articles.size() ? 70 : 60;
        newsRowTitle(card, CGRect{{10, y}, {220, 60}}, a.title);
        newsPlainPicture(card, CGRect{{230, y + 5}, {50, 50}}, a.picUrl);
        addNewsArticleButton(card, CGRect{{0, y}, {kNewsCardWidth, h}}, a.url);
        newsSeparator(card, CGRect{{0, y}, {kNewsCardWidth, 0.5}});
        y += 60;
    }
    // The last row reaches 10 below the last step (and a lone first article as well).
    finishNewsCard(card, y + 10);
    addNewsMask(card);
}
