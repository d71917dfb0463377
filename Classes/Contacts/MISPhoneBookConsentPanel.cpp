/*
 * Asks the teacher whether pupils' parents may reach them by phone number, in a box over a dimmed
 * page, and saves the answer. The choice lives in agreed_ while the box is open; saveSetting
 * writes it to the user defaults under the account's phone number and sends it to the server. A
 * confirmation that carries the same body object closes the save. If the request is lost, the
 * stored key is removed and the box returns. The views are built on first use and kept, so showing
 * the panel again reuses them.
 */
#include "Contacts/MISPhoneBookConsentPanel.h"

#include "Core/MISCommen.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/MISMessageHandler.h"

using namespace platform::ui;

namespace {
constexpr const char* kConsentQuestion = "是否同意您的学生家长通过手机号联系您？\n您以后也可在\"设置\"中进行修改";
// Side of the square choice buttons; the separator's position is worked out from it too.
constexpr double kConsentChoiceSide = 25;

std::shared_ptr<UILabel> consentChoiceLabel(const std::string& text, CGRect frame) {
    auto label = UILabel::initWithFrame(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(UIColor::blackColor());
    return label;
}
} // namespace

// Registers here and not in a constructor, because the weak pointer for the handler exists only
// once make_shared has returned. The handler must not own the panel, or the notification center
// would keep it alive.
std::shared_ptr<MISPhoneBookConsentPanel> MISPhoneBookConsentPanel::create() {
    auto panel = std::make_shared<MISPhoneBookConsentPanel>();
    std::weak_ptr<MISPhoneBookConsentPanel> weak = panel;
    platform::NotificationCenter::defaultCenter().addObserver(panel.get(), MISNotifyPrivacy,
                                                              [weak](const platform::Notification& notification) {
                                                                  if (auto self = weak.lock())
                                                                      self->privacyConfirmed(notification);
                                                              });
    return panel;
}

MISPhoneBookConsentPanel::~MISPhoneBookConsentPanel() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Tests for the key, not its value: a stored 0 ("不同意") is a choice as well and stops the question
// from coming back.
bool MISPhoneBookConsentPanel::isConsentMissing() {
    return !platform::UserDefaults::standardUserDefaults()->hasKey(MISSetting::sharedSetting()->phoneNumber);
}

void MISPhoneBookConsentPanel::showRemindAlertView(const std::shared_ptr<UIView>& page) {
    if (!page || !isConsentMissing()) return;
    // Remembered so that a lost save can bring the box back over the same page; it is locked at
    // that point and may be gone by then.
    page_ = page;
    page->addSubview(modalBgView());
}

// The dimming layer goes in first and the box second, so the box lies on top. They are siblings
// because a box inside alphaView would turn half transparent with it.
const std::shared_ptr<UIView>& MISPhoneBookConsentPanel::modalBgView() {
    if (modalBgView_) return modalBgView_;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // A screen 568 points high gives a backdrop of 519; alphaView uses the same size to fill it.
    modalBgView_ = UIView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 49}});
    modalBgView_->setBackgroundColor(UIColor::clearColor());
    modalBgView_->setOpaque(false);
    modalBgView_->setClipsToBounds(true);
    modalBgView_->addSubview(alphaView());
    modalBgView_->addSubview(remindShowPhoneView());
    return modalBgView_;
}

const std::shared_ptr<UIView>& MISPhoneBookConsentPanel::alphaView() {
    if (alphaView_) return alphaView_;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    alphaView_ = UIView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 49}});
    alphaView_->setBackgroundColor(UIColor::blackColor());
    alphaView_->setAlpha(0.5);
    return alphaView_;
}

// Lays the box out from top to bottom, each y derived from the part above, and creates both choice
// buttons on the way. Later calls return the cached box with its current choice.
const std::shared_ptr<UIView>& MISPhoneBookConsentPanel::remindShowPhoneView() {
    if (box_) return box_;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Centred as a 280 × 230 box, then fitted to its content with the top-left corner kept.
    const CGPoint centre{screen.width() / 2, (screen.height() - 64) / 2};
    box_ = UIView::initWithFrame(
        CGRect{{centre.x - kBoxWidth / 2, centre.y - kBoxHeight / 2}, {kBoxWidth, kBoxHeight}});
    box_->setBackgroundColor(UIColor::whiteColor());
    box_->layer().cornerRadius = 8;

    const UIFont questionFont = UIFont::systemFontOfSize(16);
    // Measured with the label's own font and its width of 260, so the frame fits the wrapped text;
    // 180 is the height limit given to the measurement.
    const double questionHeight = MISCommen::mis_heightWithFont(kConsentQuestion, questionFont, CGSize{260, 180});
    auto question = UILabel::initWithFrame(CGRect{{10, 15}, {260, questionHeight}});
    question->setText(kConsentQuestion);
    question->setFont(questionFont);
    question->setTextColor(UIColor::blackColor());
    question->setTextAlignment(NSTextAlignment::Left);
    // Zero lifts the line limit, which the wrapped question with its line break needs.
    question->setNumberOfLines(0);
    box_->addSubview(question);

    // A question 60 points high puts the choices at 15 + 60 + 10 = 85.
    const double choicesY = 15 + questionHeight + 10;
    // The buttons belong to the panel and keep these handlers, so a strong capture would be a
    // cycle that never frees the panel.
    const auto self = weak_from_this();
    // Fills both members in place with the same pair of images, so only the selected state shows
    // which one is chosen.
    for (auto* button : {&disAgreeButton_, &agreeButton_}) {
        *button = UIButton::buttonWithType(UIButtonType::Custom);
        (*button)->setImage(UIImage::imageNamed("Disagree"), UIControlStateNormal);
        (*button)->setImage(UIImage::imageNamed("Agree"), UIControlStateSelected);
        (*button)->addTargetWithSender(
            [self](UIControl& sender) {
                if (auto panel = self.lock()) panel->buttonPressed(sender);
            },
            UIControlEventTouchUpInside);
    }
    disAgreeButton_->setFrame(CGRect{{20, choicesY}, {kConsentChoiceSide, kConsentChoiceSide}});
    // Each caption starts 5 points after its button: 20 + 25 + 5 = 50 on the left, 190 + 25 + 5 =
    // 220 on the right.
    agreeButton_->setFrame(CGRect{{190, choicesY}, {kConsentChoiceSide, kConsentChoiceSide}});
    box_->addSubview(disAgreeButton_);
    box_->addSubview(consentChoiceLabel("不同意", CGRect{{50, choicesY}, {50, 25}}));
    box_->addSubview(agreeButton_);
    box_->addSubview(consentChoiceLabel("同意", CGRect{{220, choicesY}, {50, 25}}));

    // With the choices at 85 the line lies at 85 + 25 + 5 = 115, and the button below it starts at
    // 125.5.
    const double separatorY = choicesY + kConsentChoiceSide + 5;
    auto separator = UIView::initWithFrame(CGRect{{0, separatorY}, {kBoxWidth, 0.5}});
    separator->setBackgroundColor(UIColor::grayColor());
    box_->addSubview(separator);

    auto done = UIButton::buttonWithType(UIButtonType::Custom);
    done->setFrame(CGRect{{0, separatorY + 0.5 + 10}, {kBoxWidth, 40}});
    done->setTitle("完成", UIControlStateNormal);
    done->setTitleColor(UIColor::rgb(14, 110, 238), UIControlStateNormal);
    done->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    done->addTarget(
        [self] {
            if (auto panel = self.lock()) panel->saveSetting();
        },
        UIControlEventTouchUpInside);
    box_->addSubview(done);

    // The box ends where the last button ends: 125.5 + 40 = 165.5 in that example, in place of the
    // initial 230. Only the height changes, so the origin stays.
    CGRect fitted = box_->frame();
    fitted.size.height = done->frame().maxY();
    box_->setFrame(fitted);

    // A new panel starts on "不同意".
    choose(false);
    return box_;
}

// The buttons are made together with the box, so it is built first; otherwise the pointer returned
// could still be null.
const std::shared_ptr<UIButton>& MISPhoneBookConsentPanel::agreeButton() {
    remindShowPhoneView();
    return agreeButton_;
}

const std::shared_ptr<UIButton>& MISPhoneBookConsentPanel::disAgreeButton() {
    remindShowPhoneView();
    return disAgreeButton_;
}

// Keeps the two buttons exclusive by setting both each time. Both must exist already, which is why
// remindShowPhoneView calls this only at its end.
void MISPhoneBookConsentPanel::choose(bool agreed) {
    // The account keeps what the server holds until the server confirms the choice.
    agreed_ = agreed;
    agreeButton_->setSelected(agreed);
    disAgreeButton_->setSelected(!agreed);
}

// Compares addresses to find the button pressed. Tapping the chosen one again leaves it chosen, so
// there is always exactly one answer.
void MISPhoneBookConsentPanel::buttonPressed(UIControl& sender) {
    if (&sender == agreeButton().get())
        choose(true);
    else if (&sender == disAgreeButton().get())
        choose(false);
}

void MISPhoneBookConsentPanel::saveSetting() {
    // Comes before the request, since its failure handler puts the same view back on the page.
    hideModalView();
    auto setting = MISSetting::sharedSetting();
    auto body = MISUserPrivacyProtocol::create();
    // The body carries all three switches, so the two not asked about here are copied from the
    // account to go out unchanged.
    body->bAddFriendCheck = setting->bAddFriendCheck;
    body->bSearchPhoneCheck = setting->bSearchPhoneCheck;
    body->bTeacherPhoneShow = agreed_ ? 1 : 0;
    // Set before sending, because privacyConfirmed recognises its answer by comparing with this
    // pointer.
    saving_ = body;
    // Copied so that the failure handler removes the key written here, even if the account's
    // number has changed by then.
    const std::string phoneNumber = setting->phoneNumber;
    auto defaults = platform::UserDefaults::standardUserDefaults();
    // Written before the server answers, so a phone book opened in the meantime doesn't ask again;
    // the failure handler takes it back.
    defaults->setInteger(phoneNumber, body->bTeacherPhoneShow);
    defaults->synchronize();
    std::weak_ptr<MISPhoneBookConsentPanel> weak = weak_from_this();
    MISMessageHandler::handler()->privacySetting(body, saveWait_, [weak, phoneNumber] {
        auto self = weak.lock();
        if (!self) return;
        // The server may not hold the choice: it is asked for again, here and on the
        // next opening of a phone book; and the account's switches, which the server may
        // hold changed all the same, are asked for again.
        MISSetting::sharedSetting()->confirmPrivacy({});
        // With saving_ empty, a late confirmation of this body no longer matches and is ignored.
        self->saving_.reset();
        auto kept = platform::UserDefaults::standardUserDefaults();
        // Must precede showRemindAlertView, which shows nothing while the key exists.
        kept->removeObjectForKey(phoneNumber);
        kept->synchronize();
        Utils::showFailedWithMessage(kSaveLostText);
        self->showRemindAlertView(self->page_.lock());
    });
}

void MISPhoneBookConsentPanel::privacyConfirmed(const platform::Notification& notification) {
    // The account took the confirmed values already.
    const auto* confirmed = std::any_cast<std::shared_ptr<MISUserPrivacyProtocol>>(&notification.object);
    // Compares pointers, not values: a confirmation for another save is passed over even if its
    // switches are equal.
    if (!confirmed || !*confirmed || *confirmed != saving_) return;
    saving_.reset();
    saveWait_.end();
}

void MISPhoneBookConsentPanel::hideModalView() {
    // Only detaches the view. It stays cached, so a box shown again after a lost save still has
    // the earlier choice selected.
    if (modalBgView_) modalBgView_->removeFromSuperview();
}
