/*
 * Puts a full-screen consent box over the launch image and routes its three controls.
 * showCompleteBlock calls create, which sizes the view and then has prepare build the subviews;
 * the block is stored after that and read when the confirm button is tapped. The check box keeps
 * no state in the view: its picture is worked out from the user default each time. Confirming runs
 * the block and takes the alert away, whereas cancelling ends the process.
 */
#include "Messaging/Widgets/MISPopAlertView.h"

#include "Core/MISCommen.h"

#include "Platform/Bundle.h"
#include "Platform/UserDefaults.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

#include <filesystem>

using namespace platform::ui;

namespace {
constexpr double kPopAlertBoxWidth = 280;
constexpr double kPopAlertBoxHeight = 230;
constexpr double kPopAlertTextWidth = 260;
constexpr double kPopAlertButtonHeight = 36;
constexpr const char* kPopAlertText =
    "     尊敬的用户，您在使用本应用过程中会因建立数据连接而产生数据流量，数据流量费由网络运营商收取，"
    "具体资费标准请咨询当地运营商。\n"
    "     请按“确认”进入程序，按“取消”退出程序。";

UIColor popAlertBlue() { return UIColor::rgb(14, 110, 238); }

std::shared_ptr<UIButton> popAlertButton(const std::string& title, const std::string& image,
                                         const std::string& highlighted, const CGRect& frame) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    button->setTitleColor(popAlertBlue(), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    button->setBackgroundImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed(highlighted), UIControlStateHighlighted);
    return button;
}
} // namespace

std::shared_ptr<MISPopAlertView> MISPopAlertView::create() {
    auto alert = platform::ui::create<MISPopAlertView>();
    // prepare and contentView lay everything out from bounds, so the frame has to be set before
    // prepare runs.
    alert->setFrame(UIScreen::mainScreen()->bounds());
    alert->prepare();
    return alert;
}

std::shared_ptr<MISPopAlertView> MISPopAlertView::showCompleteBlock(std::function<void()> block) {
    auto alert = create();
    if (block) alert->block = std::move(block);
    auto delegate = UIApplication::sharedApplication()->delegate();
    // Without a delegate or a window the alert is still returned, built but not on screen.
    if (delegate && delegate->window) delegate->window->addSubview(alert);
    return alert;
}

const char* MISPopAlertView::checkImageName() {
    return platform::UserDefaults::standardUserDefaults()->boolForKey(kUseMobilePhoneDataMarked) ? "AlertSelected"
                                                                                               : "AlertUnselected";
}

std::shared_ptr<UIView> MISPopAlertView::contentView() {
    if (contentView_) return contentView_;
    // On a 320 by 568 screen the box starts at x 20, y 169. The height of 230 is only provisional,
    // for the centring: prepare replaces it once the text has been measured.
    const CGRect b = bounds();
    contentView_ = UIView::initWithFrame(CGRect{{(b.width() - kPopAlertBoxWidth) / 2,
                                                 (b.height() - kPopAlertBoxHeight) / 2},
                                                {kPopAlertBoxWidth, kPopAlertBoxHeight}});
    contentView_->setBackgroundColor(UIColor::rgb(250, 250, 250));
    // Clipping lets the rounded corners also cut the buttons that reach the box's bottom and side
    // edges.
    contentView_->setClipsToBounds(true);
    contentView_->layer().cornerRadius = 8;
    return contentView_;
}

void MISPopAlertView::prepare() {
    setBackgroundColor(UIColor::clearColor());
    const double W = bounds().width(), H = bounds().height();

    // A height of 480 takes the first-generation name without a size, 568 the other. The file is
    // read by path from the bundle, so suffix and extension are spelled out.
    const std::string launch = H > 480 ? "Default-568h@2x" : "Default@2x";
    auto launchImage = UIImageView::initWithFrame(bounds());
    launchImage->setImage(UIImage::imageWithContentsOfFile(
        (std::filesystem::path(platform::Bundle::resourcePath()) / (launch + ".png")).string()));
    // Order matters: a subview added later lies above the earlier ones, so the image goes first,
    // the dimming layer over it and the box last.
    addSubview(launchImage);

    auto dim = UIView::initWithFrame(CGRect{{0, 0}, {W, H}});
    dim->setBackgroundColor(UIColor::blackColor());
    dim->setAlpha(0.4);
    addSubview(dim);

    auto box = contentView();
    const double B = box->frame().width();
    const double x = (B - kPopAlertTextWidth) / 2;

    auto title = UILabel::initWithFrame(CGRect{{x, 15}, {kPopAlertTextWidth, 30}});
    title->setText("资费条款用户确认");
    title->setFont(UIFont::boldSystemFontOfSize(16));
    title->setTextColor(popAlertBlue());
    title->setTextAlignment(NSTextAlignment::Center);
    title->setBackgroundColor(UIColor::clearColor());
    box->addSubview(title);

    const UIFont textFont = UIFont::systemFontOfSize(15);
    // Measured with the font and width the label gets below, so that the label fits its wrapped
    // text; everything under it is placed from this height.
    const double textHeight = MISCommen::mis_heightWithFont(kPopAlertText, textFont, CGSize{kPopAlertTextWidth, 180});
    auto text = UILabel::initWithFrame(CGRect{{x, 45}, {kPopAlertTextWidth, textHeight}});
    text->setText(kPopAlertText);
    text->setFont(textFont);
    text->setNumberOfLines(0);
    text->setTextColor(UIColor::blackColor());
    text->setTextAlignment(NSTextAlignment::Left);
    text->setBackgroundColor(UIColor::clearColor());
    box->addSubview(text);

    // With a text height of 126, Y is 171, the buttons start at 206 and the box ends up 242 high.
    const double Y = 45 + textHeight;
    checkButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    checkButton_->setFrame(CGRect{{B - 135, Y}, {25, 25}});
    checkButton_->setBackgroundImage(UIImage::imageNamed(checkImageName()), UIControlStateNormal);
    checkButton_->addTargetWithSender(weakAction(this, &MISPopAlertView::selectButtonPressed),
                                      UIControlEventTouchUpInside);
    box->addSubview(checkButton_);
    auto remind = UILabel::initWithFrame(CGRect{{checkButton_->frame().maxX(), Y}, {80, 25}});
    remind->setText("下次不再提醒");
    remind->setFont(UIFont::systemFontOfSize(13));
    remind->setTextColor(popAlertBlue());
    remind->setTextAlignment(NSTextAlignment::Center);
    remind->setBackgroundColor(UIColor::clearColor());
    box->addSubview(remind);

    const double buttonsTop = Y + 35;
    auto cancel = popAlertButton("取消", "Cancel.png", "CancelHL.png",
                                 CGRect{{0, buttonsTop}, {B / 2, kPopAlertButtonHeight}});
    cancel->addTarget(weakAction(this, &MISPopAlertView::doCancel), UIControlEventTouchUpInside);
    box->addSubview(cancel);
    // Starts half a point before the middle, at 139.5, and is 140.5 wide: it overlaps the cancel
    // button slightly and still ends exactly at the box's 280.
    auto confirm = popAlertButton("确认", "Confirm.png", "ConfirmHL.png",
                                  CGRect{{B / 2 - 0.5, buttonsTop}, {B / 2 + 0.5, kPopAlertButtonHeight}});
    confirm->addTarget(weakAction(this, &MISPopAlertView::doConfirm), UIControlEventTouchUpInside);
    box->addSubview(confirm);

    // The box ends at its buttons' bottom; its top edge stays where the centring put it.
    CGRect frame = box->frame();
    frame.size.height = confirm->frame().maxY();
    box->setFrame(frame);
    addSubview(box);
}

void MISPopAlertView::selectButtonPressed(UIControl& sender) {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    defaults->setBool(kUseMobilePhoneDataMarked, !defaults->boolForKey(kUseMobilePhoneDataMarked));
    defaults->synchronize();
    // The flip is stored before the picture is chosen, because checkImageName reads the default
    // back. A sender that is not a UIButton still flips the default, but no picture changes.
    if (auto* button = dynamic_cast<UIButton*>(&sender))
        button->setBackgroundImage(UIImage::imageNamed(checkImageName()), UIControlStateNormal);
}

void MISPopAlertView::doConfirm() {
    // The block may let go of the alert; it stays until it has left the screen.
    auto self = shared_from_this();
    if (block) {
        // Running a copy keeps the function object alive even if the block assigns to or clears
        // the member while it is running.
        auto run = block;
        run();
    }
    removeFromSuperview();
}

// The check box needs no saving here: its tap already stored and synchronised the default, so a
// tick made before cancelling is kept.
void MISPopAlertView::doCancel() { UIApplication::sharedApplication()->exitProcess(0); }
