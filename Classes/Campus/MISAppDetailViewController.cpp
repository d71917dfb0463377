/*
 * Shows one app's record and lets the user open, download or order the app. Each appearance asks
 * for the record; an accepted reply replaces the model and goes through updateUI to
 * setContentScrollViewSize, which builds the blocks on its first call and only places them on
 * later ones. The first screenshot arrives on its own path and ends in the same layout method,
 * since its height moves the end of the page. Before the first accepted reply the page is an empty
 * scroll view.
 */
#include "Campus/MISAppDetailViewController.h"

#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebPageBridge.h"
#include "Core/MISAppDetailModel.h"
#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {

// The order button starts at 10 + 60 + 20 = 90 and is 30 high, so it ends at 120 and this height
// leaves 20 below it. Without the button the header stops at 90, where that row would begin.
constexpr double kHeaderWithOrder = 140;
constexpr double kHeaderWithoutOrder = 90;
constexpr double kIconSide = 60;
constexpr CGSize kDetailButtonSize{50, 30};
// Below the header: 10 to the description, 10 + 30 + 10 around the screenshot caption,
// and the rest of the page's margins.
constexpr double kContentExtra = 111;

UIColor detailBackground() { return UIColor::rgb(247, 247, 247, 1); }

// Text that is empty or does not start with a number gives 0, so a record without an order state
// counts as not ordered.
int64_t detailInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::shared_ptr<UILabel> detailCaption(const std::string& text, double fontSize) {
    auto label = UILabel::create();
    label->setText(text);
    label->setTextColor(UIColor::blackColor());
    label->setTextAlignment(NSTextAlignment::Left);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    return label;
}

std::shared_ptr<UIButton> detailButton(const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->layer().cornerRadius = 5;
    button->setBackgroundColor(UIColor::colorWithRed(0.13, 0.5, 0.97, 1));
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateHighlighted);
    button->setTitle(title, UIControlStateNormal);
    return button;
}

} // namespace

std::shared_ptr<MISAppDetailViewController> MISAppDetailViewController::initWithAppDetailModel(
    std::shared_ptr<MISAppDetailModel> model) {
    auto page = platform::ui::create<MISAppDetailViewController>();
    // A null model becomes an empty one, because the other methods use appModel without a check.
    page->appModel = model ? std::move(model) : MISAppDetailModel::create();
    page->isShowOrderButton = true;
    return page;
}

// The delegate is a shared pointer to this page, so the first call must come after the page is
// owned by one; viewDidLoad does so.
std::shared_ptr<UIScrollView> MISAppDetailViewController::contentScrollView() {
    if (!contentScrollView_) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        contentScrollView_ = UIScrollView::initWithFrame(CGRect{{0, 0}, {screen.width, screen.height - 20 - 44}});
        contentScrollView_->setShowsHorizontalScrollIndicator(false);
        contentScrollView_->setShowsVerticalScrollIndicator(true);
        contentScrollView_->setBackgroundColor(detailBackground());
        contentScrollView_->setBounces(true);
        contentScrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    }
    return contentScrollView_;
}

void MISAppDetailViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->setBackgroundColor(detailBackground());
    setTitle("应用详情");
    view()->addSubview(contentScrollView());
}

void MISAppDetailViewController::viewDidAppear(bool animated) {
    MISViewController::viewDidAppear(animated);
    // Asked on every appearance and not once, so coming back from the order page fetches the
    // record again and can find the app ordered.
    getAppDetail();
}

void MISAppDetailViewController::getAppDetail() {
    auto identity = MISSetting::sharedSetting()->mutiIdentifyModel;
    // Without an identity the request still goes out, with an empty user id.
    const std::string zuqId = identity ? TolerantValue::stringValue(identity->zuq_userId.get()) : std::string();
    std::weak_ptr<MISAppDetailViewController> weak =
        std::static_pointer_cast<MISAppDetailViewController>(shared_from_this());
    MISHttpEngine::getAppDetailWithAppId(
        appModel->appId, zuqId,
        [weak](const std::string& data) {
            if (auto self = weak.lock()) self->appDetailReceived(data);
        },
        [](const platform::net::HTTPError&) {}); // the page keeps what it shows
}

void MISAppDetailViewController::appDetailReceived(const std::string& data) {
    const auto reply = MISJSON::JSONValue(data);
    // Only the record of this app replaces the one shown. Anything else (an error page,
    // a bare value, the server's error object for an unknown app) would blank the page
    // and lose the app id, so that every later visit asked for no app at all.
    if (!MISAppDetailModel::holdsRecordOfApp(reply, appModel->appId)) return;
    // The model must be replaced before updateUI, which reads the order state from it.
    appModel = MISAppDetailModel::initWithObj(reply);
    updateUI();
}

void MISAppDetailViewController::updateUI() {
    // This only ever turns the button off: a later reply with another state does not bring it
    // back.
    if (detailInteger(appModel->ordered) == 1) isShowOrderButton = false;
    setContentScrollViewSize();
}

// Fills the header but gives it no frame, since its height depends on whether the order button
// shows; setContentScrollViewSize sets it after each change. The texts and the icon come from the
// record held when the blocks are built.
void MISAppDetailViewController::buildHeader() {
    headerView_ = UIView::create();
    headerView_->setBackgroundColor(detailBackground());
    const double width = contentScrollView()->frame().width();

    auto icon = UIImageView::initWithFrame(CGRect{{10, 10}, {kIconSide, kIconSide}});
    ImageLoader::setImageWithURL(icon, Utils::smallAvatarURLFromURLString(appModel->iconUrl).value_or(""),
                                 UIImage::imageNamed("Avatar_group_small"), nullptr);
    headerView_->addSubview(icon);

    const std::string scheme = appModel->appPackage + "://";
    isOpen = UIApplication::sharedApplication()->canOpenURL(scheme);
    operateButton_ = detailButton(isOpen ? "打开" : "下载");
    operateButton_->setFrame(CGRect{{width - 10 - kDetailButtonSize.width, 20}, kDetailButtonSize});
    operateButton_->addTarget(weakAction(this, &MISAppDetailViewController::operateButton), UIControlEventTouchUpInside);
    headerView_->addSubview(operateButton_);

    auto name = detailCaption(Utils::shownText(appModel->appName, Utils::kShownLineLength), 18);
    const double nameLeft = 10 + kIconSide + 10;
    // The name fills the space between the icon and the button: on a page 375 wide the button
    // starts at 315 and the name at 80, which leaves it 225.
    name->setFrame(CGRect{{nameLeft, 20}, {operateButton_->frame().minX() - 10 - nameLeft, 30}});
    headerView_->addSubview(name);

    // Only state 0 gets a title. State 1 hides the button through updateUI.
    orderedButton_ = detailButton(detailInteger(appModel->ordered) == 0 ? "获取" : "");
    orderedButton_->setFrame(CGRect{{10, 10 + kIconSide + 20}, kDetailButtonSize});
    orderedButton_->addTarget(weakAction(this, &MISAppDetailViewController::orderedButtonClicked),
                              UIControlEventTouchUpInside);
    headerView_->addSubview(orderedButton_);
    contentScrollView()->addSubview(headerView_);
}

void MISAppDetailViewController::buildDescription() {
    const double width = contentScrollView()->frame().width();
    const double screenWidth = UIScreen::mainScreen()->bounds().width();
    describeView_ = UIView::create();
    describeView_->setBackgroundColor(detailBackground());
    auto caption = detailCaption("应用介绍", 18);
    caption->setFrame(CGRect{{10, 10}, {80, 30}});
    describeView_->addSubview(caption);
    describeLabel_ = detailCaption(appModel->appDesc, 16);
    describeLabel_->setNumberOfLines(0);
    describeLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    describeLabel_->setPreferredMaxLayoutWidth(screenWidth - 20);
    // The label has no line limit, so its height is measured at the width it will have. The result
    // is kept nowhere but in the label's frame, from which setContentScrollViewSize reads it back;
    // changing that frame changes the whole page's layout.
    const double d = describeLabel_->intrinsicContentSizeForWidth(width - 20).height;
    describeLabel_->setFrame(CGRect{{10, 50}, {width - 20, d}});
    describeView_->addSubview(describeLabel_);
    contentScrollView()->addSubview(describeView_);

    screenshotCaption_ = detailCaption("应用截图", 18);
    contentScrollView()->addSubview(screenshotCaption_);

    // Added without a frame or pictures: layOutScreenshots fills it and setContentScrollViewSize
    // places it.
    screenshotScrollView_ = UIScrollView::create();
    screenshotScrollView_->setPagingEnabled(true);
    screenshotScrollView_->setShowsHorizontalScrollIndicator(true);
    screenshotScrollView_->setShowsVerticalScrollIndicator(false);
    screenshotScrollView_->setBackgroundColor(UIColor::clearColor());
    screenshotScrollView_->setBounces(true);
    screenshotScrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    contentScrollView()->addSubview(screenshotScrollView_);
}

// Runs once, from setContentScrollViewSize. The header and description must exist before the load
// starts, because its callback ends in the layout method that uses them. With no screenshots the
// caption stays and nothing is loaded.
void MISAppDetailViewController::buildBlocks() {
    buildHeader();
    buildDescription();
    const auto urls = appModel->appPicUrls;
    if (urls.empty()) return;
    // The strip takes the size of the first screenshot, so it waits for that picture.
    std::weak_ptr<MISAppDetailViewController> weak =
        std::static_pointer_cast<MISAppDetailViewController>(shared_from_this());
    // This load only serves to learn the size; the picture is set again with the others in
    // layOutScreenshots. If it fails the strip stays empty and the rest of the page stands.
    ImageLoader::loadImageWithURL(urls.front(), [weak](const std::shared_ptr<UIImage>& image, const std::string&) {
        auto self = weak.lock();
        if (!self || !image) return;
        self->layOutScreenshots(image->size());
    });
}

// Gives every screenshot the size of the first one; others are scaled to fill it and clipped. A
// picture without a size is refused, as it would make a strip of no height.
void MISAppDetailViewController::layOutScreenshots(CGSize picture) {
    if (picture.width <= 0 || picture.height <= 0) return;
    const auto& urls = appModel->appPicUrls;
    screenShotViewHeight = picture.height;
    const double n = static_cast<double>(urls.size());
    for (size_t i = 0; i < urls.size(); ++i) {
        auto shot = UIImageView::initWithFrame(
            CGRect{{static_cast<double>(i) * (picture.width + 10), 0}, picture});
        shot->setContentMode(UIViewContentMode::ScaleAspectFill);
        shot->setClipsToBounds(true);
        ImageLoader::setImageWithURL(shot, urls[i], nullptr, nullptr);
        screenshotScrollView_->addSubview(shot);
    }
    // Three pictures of 200 by 300 start at 0, 210 and 420, and the content is 3 * 200 + 2 * 10 =
    // 620 wide: the gaps lie between the pictures, with none after the last.
    screenshotScrollView_->setContentSize(CGSize{n * picture.width + (n - 1) * 10, picture.height});
    screenshotScrollView_->setContentOffset(CGPoint{0, 0});
    setContentScrollViewSize();
}

// Places the blocks from top to bottom, each from the end of the one before. It may run any number
// of times and must run again after a change to the order button, the description's height or the
// screenshot height.
void MISAppDetailViewController::setContentScrollViewSize() {
    if (!built_) {
        // Set before building, so that a screenshot callback arriving during buildBlocks would
        // come back here without building a second set.
        built_ = true;
        buildBlocks();
    }
    orderedButton_->setHidden(!isShowOrderButton);
    const double m = isShowOrderButton ? kHeaderWithOrder : kHeaderWithoutOrder;
    const double width = contentScrollView()->frame().width();
    const double screenWidth = UIScreen::mainScreen()->bounds().width();
    const double d = describeLabel_->frame().height();
    const double s = screenShotViewHeight;

    headerView_->setFrame(CGRect{{0, 0}, {width, m}});
    describeView_->setFrame(CGRect{{0, m + 10}, {width, 50 + d}});
    const double captionTop = describeView_->frame().maxY() + 10;
    screenshotCaption_->setFrame(CGRect{{10, captionTop}, {width, 30}});
    screenshotScrollView_->setFrame(CGRect{{10, captionTop + 30 + 10}, {screenWidth - 20, s}});

    // With a header of 140, a description of 60 and screenshots of 400, the description block
    // spans 150 to 260, the caption starts at 270 and the strip spans 310 to 710. The content
    // height is 711, just past the strip, so a new margin above must be added to kContentExtra
    // too.
    contentScrollView()->setContentSize(CGSize{screenWidth, m + d + s + kContentExtra});
    // Each pass returns the page to its top, also when the screenshots arrive after the user has
    // scrolled.
    contentScrollView()->setContentOffset(CGPoint{0, 0});
}

// Follows isOpen as found when the header was built, but takes the address from the current
// record. The score request is not waited for.
void MISAppDetailViewController::operateButton() {
    std::string url;
    if (isOpen) {
        url = appModel->appPackage + "://";
        // The score is recorded whatever the service answers; the app opens in any case.
        MISHttpEngine::startAppRecordScoresWithCompletionHandler([](const std::string&) {},
                                                                 [](const platform::net::HTTPError&) {});
    } else {
        url = appModel->itunsUrl;
    }
    UIApplication::sharedApplication()->openURL(url);
}

// The app id comes from the current record; appDetailReceived accepts only records of the same
// app, so a reload cannot turn the order to another one.
platform::net::URLRequest MISAppDetailViewController::getURLRequest() {
    return MISWebPageBridge::tokenURLForm(
        MISConfig::httpServerURL(MISConfig::HttpServer::EduCloudWeb) + "/appcenter/appOrder", appModel->appId);
}

// The order itself happens in the browser page and nothing is reported back here; the request made
// when this page appears again picks up the new state. Without a navigation controller the tap has
// no effect.
void MISAppDetailViewController::orderedButtonClicked() {
    auto browser = MISWXWebViewController::initWithShareURLRequest(getURLRequest());
    browser->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(browser, true);
}
