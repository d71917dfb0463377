/*
 * Drives a Bluetooth lamp from one screen, fed by the user's taps and by the driver's
 * notifications. A scan gathers lamp names, the chooser turns a name into a connection attempt,
 * and the connection notification sends the remembered brightness. Both inputs meet in the same
 * state: the names found, the name last chosen, the name being waited for and the last slider
 * value. That state is handled on the main queue; only the scan flag is also read on the driver's
 * queue. Two timers bound the waits, and the callbacks hold the page weakly, so pending work does
 * not keep it alive.
 */
#include "Lamp/MISEyeLightViewController.h"

#include "Core/Utils.h"
#include "Lamp/BleHalo.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/LayoutAnchor.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/MISHUD.h"
#include "Shell/UIActionSheet+Block.h"
#include "Shell/UIView+AutoLayout.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// Sent and shown on connection when the remembered brightness is 0.
constexpr float kEyeLightFirstBrightness = 50;
constexpr float kEyeLightMaxBrightness = 255;
constexpr double kEyeLightPictureSide = 180;
// Size of one button view, picture and title together. The width also enters the gap calculation
// in layoutSubviews, so the row stays centred when it changes.
constexpr double kEyeLightButtonWidth = 50;
constexpr double kEyeLightButtonHeight = 80;
// Screens this high or lower (the 3.5-inch ones) get the tighter layout.
constexpr double kEyeLightShortScreen = 480;
} // namespace

std::shared_ptr<MISEyeLightViewController> MISEyeLightViewController::create() {
    auto vc = platform::ui::create<MISEyeLightViewController>();
    vc->setTitle("护眼灯");
    // The observers are in place before the scan starts, and they need the shared owner that
    // exists only once the object has been created.
    vc->listenNotifys();
    vc->haloDriver()->bleEnable(true);
    vc->haloDriver()->bleStartScan(true);
    return vc;
}

MISEyeLightViewController::~MISEyeLightViewController() {
    // Observers go first, then the timers, then the lamps. A handler already queued on the main
    // queue finds its weak pointer empty and does nothing.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    endScanWait();
    endConnectWait();
    bleDisConnect();
}

void MISEyeLightViewController::listenNotifys() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<MISEyeLightViewController> weak =
        std::static_pointer_cast<MISEyeLightViewController>(shared_from_this());
    // The driver posts on its own queue; the page acts on the main queue.
    auto onMain = [weak](void (MISEyeLightViewController::*handler)(const platform::Notification&)) {
        // The outer function runs where the driver posts and only copies the notification. The
        // weak pointer is locked on the main queue alone, so the driver's queue never holds the
        // last reference to the page and cannot end up destroying it.
        return [weak, handler](const platform::Notification& note) {
            platform::DispatchQueue::main()->async([weak, handler, note] {
                if (auto self = weak.lock()) (self.get()->*handler)(note);
            });
        };
    };
    auto offering = onMain(&MISEyeLightViewController::notifyNewPeripheral);
    center.addObserver(this, BleNotifyNewPeripheral,
                       [startScan = isStartScan_, offering](const platform::Notification& note) {
                           // Lamps the scan of `create` finds are not offered before the user asks.
                           if (startScan->load()) offering(note);
                       });
    center.addObserver(this, BleNotifyDidConnect, onMain(&MISEyeLightViewController::notifyConnected));
    center.addObserver(this, BleNotifyDidTurnedOn, onMain(&MISEyeLightViewController::notifyDidTurnedOn));
    center.addObserver(this, BleNotifyDidFailToConnect, onMain(&MISEyeLightViewController::notifyDidFailToConnect));
}

void MISEyeLightViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::rgb(149, 169, 199));
    view()->setOpaque(true);
    // The views must be in the page before layoutSubviews ties them to it and to each other by
    // constraints.
    addSubviews();
    layoutSubviews();
}

void MISEyeLightViewController::didReceiveMemoryWarning() { MISViewController::didReceiveMemoryWarning(); }

// ---- Views --------------------------------------------------------------------------------------------------

const std::shared_ptr<UIImageView>& MISEyeLightViewController::iconImageView() {
    // Built on first use and kept, as in the other view getters. addSubviews and layoutSubviews
    // rely on getting the same object back.
    if (!iconImageView_) {
        iconImageView_ = AutoLayout::autoLayoutImageView();
        iconImageView_->setImage(UIImage::imageNamed("EyeLight.bundle/EyeLightIcon"));
    }
    return iconImageView_;
}

std::shared_ptr<UILabel> MISEyeLightViewController::buttonTitleLabel() {
    auto label = AutoLayout::autoLayoutLabel();
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(NSTextAlignment::Center);
    return label;
}

std::shared_ptr<UIView> MISEyeLightViewController::buttonView(const std::string& image, const std::string& title,
                                                              void (MISEyeLightViewController::*action)()) {
    auto container = AutoLayout::autoLayoutView();
    auto button = AutoLayout::autoLayoutButton();
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    // The pressed picture is found by name: "EyeLight.bundle/EyeLightScan" needs an
    // "EyeLight.bundle/EyeLightScanHL" beside it.
    button->setImage(UIImage::imageNamed(image + "HL"), UIControlStateHighlighted);
    button->setAccessibilityLabel(title);
    button->addTarget(weakAction(this, action), UIControlEventTouchUpInside);
    container->addSubview(button);
    auto label = buttonTitleLabel();
    label->setText(title);
    container->addSubview(label);
    makeConstraints(button, {button->top() == container->top() + 10, button->centerX() == container->centerX(),
                             size(button) == CGSize{50, 50}});
    // The title hangs 10 points out of the container. With a height of 80, the button covers 10 to
    // 60 and the title 70 to 90, so whatever is placed below the row must leave room for it.
    makeConstraints(label, {label->bottom() == container->bottom() + 10, label->centerX() == container->centerX(),
                            label->width() == container->width(), label->height() == 20});
    return container;
}

const std::shared_ptr<UIView>& MISEyeLightViewController::scanDeviceView() {
    if (!scanDeviceView_)
        scanDeviceView_ = buttonView("EyeLight.bundle/EyeLightScan", "扫描", &MISEyeLightViewController::scanDevices);
    return scanDeviceView_;
}

const std::shared_ptr<UIView>& MISEyeLightViewController::openLightView() {
    if (!openLightView_)
        openLightView_ = buttonView("EyeLight.bundle/EyeLightOpen", "开启", &MISEyeLightViewController::openDevice);
    return openLightView_;
}

const std::shared_ptr<UIView>& MISEyeLightViewController::closeLightView() {
    if (!closeLightView_)
        closeLightView_ = buttonView("EyeLight.bundle/EyeLightClose", "关闭", &MISEyeLightViewController::closeDevice);
    return closeLightView_;
}

const std::shared_ptr<UIImageView>& MISEyeLightViewController::sliderIconImageView() {
    if (!sliderIconImageView_) {
        sliderIconImageView_ = AutoLayout::autoLayoutImageView();
        sliderIconImageView_->setImage(UIImage::imageNamed("EyeLight.bundle/SliderIcon"));
    }
    return sliderIconImageView_;
}

const std::shared_ptr<UISlider>& MISEyeLightViewController::brightnessSlider() {
    if (!brightnessSlider_) {
        auto slider = AutoLayout::autoLayoutSlider();
        slider->setMinimumValue(0);
        slider->setMaximumValue(kEyeLightMaxBrightness);
        // The change event comes when the thumb is let go, not during the drag, so one drag sends
        // one brightness to the lamp.
        slider->setContinuous(false);
        slider->setThumbImage(UIImage::imageNamed("EyeLight.bundle/EyeLightSlider"), UIControlStateNormal);
        slider->setMinimumTrackTintColor(UIColor::colorWithRed(0.38, 0.5, 0.66));
        slider->setOpaque(true);
        slider->setMaximumTrackTintColor(UIColor::whiteColor());
        slider->addTargetWithSender(weakAction(this, &MISEyeLightViewController::sliderValueChanged),
                                    UIControlEventValueChanged);
        brightnessSlider_ = slider;
    }
    return brightnessSlider_;
}

const std::shared_ptr<BleHalo>& MISEyeLightViewController::haloDriver() {
    if (!haloDriver_) haloDriver_ = BleHalo::sharedBleHalo();
    return haloDriver_;
}

void MISEyeLightViewController::addSubviews() {
    auto page = view();
    page->addSubview(iconImageView());
    page->addSubview(scanDeviceView());
    page->addSubview(openLightView());
    page->addSubview(closeLightView());
    page->addSubview(sliderIconImageView());
    page->addSubview(brightnessSlider());
}

void MISEyeLightViewController::layoutSubviews() {
    auto page = view();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const bool shortScreen = screen.height <= kEyeLightShortScreen;
    // For a width of 320 this is (320 - 150 - 60) / 3, about 36.7. The middle button is centred,
    // which leaves about 48.3 outside each outer button, that is 30 plus half a gap. A width under
    // 210 would make the gap negative.
    const double gap = (screen.width - 3 * kEyeLightButtonWidth - 60) / 3;
    auto icon = iconImageView();
    auto scan = scanDeviceView(), on = openLightView(), off = closeLightView();
    auto sign = sliderIconImageView();
    auto slider = brightnessSlider();
    makeConstraints(icon, {icon->top() == page->top() + 50, icon->centerX() == page->centerX(),
                           size(icon) == CGSize{kEyeLightPictureSide, kEyeLightPictureSide}});
    // The middle button carries the row: the other two take their top, size and distance from it.
    // On a 480-point page the picture ends at 230, the row covers 250 to 330 and the brightness
    // sign 430 to 460.
    makeConstraints(on, {on->top() == icon->bottom() + (shortScreen ? 20 : 50), on->centerX() == page->centerX(),
                         size(on) == CGSize{kEyeLightButtonWidth, kEyeLightButtonHeight}});
    makeConstraints(scan, {scan->top() == on->top(), scan->right() == on->left() - gap, size(scan) == size(on)});
    makeConstraints(off, {off->top() == scan->top(), off->left() == on->right() + gap, size(off) == size(on)});
    makeConstraints(sign, {sign->bottom() == page->bottom() - (shortScreen ? 20 : 60), sign->left() == scan->left(),
                           size(sign) == CGSize{30, 30}});
    // The slider has no width of its own. It fills the space from the sign to the right edge of
    // the switch-off button, about 183 points on a 320-point page, and follows the row when the
    // gap changes.
    makeConstraints(slider, {slider->centerY() == sign->centerY(), slider->left() == sign->right() + 10,
                             slider->right() == off->right(), slider->height() == 30});
}

// ---- Actions ------------------------------------------------------------------------------------------------

void MISEyeLightViewController::scanDevices() {
    // A connected lamp leads straight to the chooser, without a new scan and whatever the
    // adapter's state.
    const auto connected = haloDriver()->connectedPeripherals();
    if (connected.empty()) {
        // Only state 5 goes on to scan. The others end in a message and leave the scan flag and
        // the timer as they were.
        switch (haloDriver()->getDriverState()) {
        case 2:
            MISHUD::showErrorMessage(*this, "蓝牙不支持");
            break;
        case 4:
            MISHUD::showErrorMessage(*this, "蓝牙未开启，请开启蓝牙");
            break;
        case 5:
            // Set before the driver is asked to scan, so that a lamp reported at once already
            // passes the test in listenNotifys.
            isStartScan_->store(true);
            haloDriver()->bleEnable(true);
            haloDriver()->bleStartScan(true);
            MISHUD::showWaitMessage(*this, "正在扫描");
            startScanWait();
            break;
        default:
            MISHUD::showErrorMessage(*this, "蓝牙连接失败");
            break;
        }
        return;
    }
    // Names gathered by a scan are offered as they stand; the connected lamps fill the list only
    // when it is empty. If none of them has a name it stays empty, and no chooser opens.
    if (devices.empty())
        for (const auto& lamp : connected) {
            // A lamp without name gives nothing to choose by.
            const std::string name = lamp->name().value_or("");
            if (!name.empty() && std::find(devices.begin(), devices.end(), name) == devices.end())
                devices.push_back(name);
        }
    showSelectConnectDevice();
}

void MISEyeLightViewController::openDevice() {
    // With no lamp chosen on this page yet, the tap does nothing and shows no message.
    if (!lastDeviceName || lastDeviceName->empty()) return;
    if (haloDriver()->getDeviceState() != BleHaloDeviceStateConnected) {
        MISHUD::showInfoMessage(*this, "无已连接设备");
        return;
    }
    // No brightness is sent here. It follows from notifyConnected: with the slider left at 120 and
    // the lamp switched off by closeDevice, the announcement brings 120 back.
    connectToLamp(*lastDeviceName);
}

void MISEyeLightViewController::connectToLamp(const std::string& name) {
    if (!haloDriver()->bleConnectWithName(name)) {
        // The driver lists no such lamp any longer (out of reach, too weak): no answer
        // would ever come.
        connectingName_.reset();
        // An earlier attempt may still be waited for. Its name and its timer both go, so it cannot
        // report a second failure later.
        endConnectWait();
        MISHUD::showErrorMessage(*this, kConnectFailedText);
        return;
    }
    // Setting the name after the request misses no answer: the driver's reports pass through the
    // main queue, which runs them only after this method has returned.
    connectingName_ = name;
    MISHUD::showWaitMessage(*this, "正在连接");
    startConnectWait();
}

void MISEyeLightViewController::armWait(std::shared_ptr<platform::Timer>& wait, double seconds,
                                        void (MISEyeLightViewController::*ended)()) {
    // Each slot holds one running timer at most. Arming again, for example by a second tap on
    // "扫描", starts the full time anew.
    cancelWait(wait);
    std::weak_ptr<MISEyeLightViewController> weak =
        std::static_pointer_cast<MISEyeLightViewController>(shared_from_this());
    wait = platform::RunLoop::main().performAfter(seconds, [weak, ended] {
        if (auto self = weak.lock()) ((*self).*ended)();
    });
}

void MISEyeLightViewController::cancelWait(std::shared_ptr<platform::Timer>& wait) {
    // An empty slot is accepted, so the places that end a wait need not know whether one is
    // running.
    if (!wait) return;
    wait->invalidate();
    wait.reset();
}

void MISEyeLightViewController::startConnectWait() {
    armWait(connectWait_, kConnectWaitSeconds, &MISEyeLightViewController::connectWaitEnded);
}

void MISEyeLightViewController::endConnectWait() { cancelWait(connectWait_); }

void MISEyeLightViewController::connectWaitEnded() {
    // The timer has fired, so the slot is emptied without invalidating it.
    connectWait_.reset();
    if (!connectingName_) return;
    const std::string name = *connectingName_;
    // Cleared before the attempts are cancelled: a failure report that follows from the cancelling
    // no longer matches in notifyDidFailToConnect, and the message is not shown twice.
    connectingName_.reset();
    // A radio that never answers would keep the attempt for good, and connect the lamp
    // behind the page's back once it comes into reach: the attempt is cancelled. A lamp
    // of that name that is connected already stays so.
    for (const auto& lamp : haloDriver()->connectToPeripherals())
        if (lamp && lamp->name() == name && lamp->state() != platform::bluetooth::CBPeripheralStateConnected)
            haloDriver()->bleDisconnectPeripheral(lamp);
    MISHUD::showErrorMessage(*this, kConnectFailedText);
}

void MISEyeLightViewController::startScanWait() {
    armWait(scanWait_, kScanWaitSeconds, &MISEyeLightViewController::scanWaitEnded);
}

void MISEyeLightViewController::endScanWait() { cancelWait(scanWait_); }

void MISEyeLightViewController::scanWaitEnded() {
    // The scan flag stays true, which is what lets a lamp reported later still open the chooser.
    scanWait_.reset();
    MISHUD::showErrorMessage(*this, kNoLampFoundText);
}

void MISEyeLightViewController::closeDevice() { haloDriver()->bleHaloSetBrightness(0); }

void MISEyeLightViewController::sliderValueChanged(UIControl& control) {
    // The cast holds because this action is registered on the brightness slider alone.
    const float value = static_cast<UISlider&>(control).value();
    haloDriver()->bleHaloSetBrightness(value); // refused while no lamp is connected, silently
    // Kept even when the driver refused it, so a value of 200 set before any lamp is connected is
    // sent by notifyConnected.
    lastSliderValue = value;
}

void MISEyeLightViewController::showSelectConnectDevice() {
    // Runs before the test for an empty list, so the scan wait ends even when there is nothing to
    // choose.
    endScanWait(); // a lamp was found
    MISHUD::hideWait(*this);
    if (devices.empty()) return;
    // The old chooser is closed through its cancel row, whose index lies past its lamps, so
    // replacing it chooses nothing.
    if (auto open = chooser_.lock(); open && open->isVisible())
        open->dismissWithClickedButtonIndex(open->cancelButtonIndex(), false);
    // A row per lamp, then "取消" last.
    auto sheet = Utils::sheetWithTitle("选择连接设备", nullptr, std::string("取消"), std::nullopt, devices);
    chooser_ = sheet;
    std::weak_ptr<MISEyeLightViewController> weak =
        std::static_pointer_cast<MISEyeLightViewController>(shared_from_this());
    // The callback needs the rows as shown, because the list can grow meanwhile. With two lamps
    // offered, "取消" has index 2; checked against a list that has since gained a third lamp, it
    // would connect to that one.
    const std::vector<std::string> offered = devices;
    Block::showInView(sheet, view(), [weak, offered](int64_t index) {
        auto self = weak.lock();
        if (!self || index < 0 || index >= static_cast<int64_t>(offered.size())) return;
        // Remembered before the attempt and kept if it fails, so openDevice refers to the last
        // choice, not the last success.
        self->lastDeviceName = offered[static_cast<size_t>(index)];
        self->connectToLamp(*self->lastDeviceName);
    });
}

// ---- The driver's notifications --------------------------------------------------------------------------------

void MISEyeLightViewController::notifyNewPeripheral(const platform::Notification& note) {
    // Stays empty when the entry is missing or holds another type: the pointer form of any_cast
    // then gives null instead of throwing.
    std::string name;
    if (auto found = note.userInfo.find("Name"); found != note.userInfo.end())
        if (const auto* text = std::any_cast<std::string>(&found->second)) name = *text;
    if (name.empty()) return; // nothing to offer a lamp without name by
    if (std::find(devices.begin(), devices.end(), name) == devices.end()) devices.push_back(name);
    // Also for a name already listed. Otherwise a repeated scan that finds only known lamps would
    // run into its timeout.
    showSelectConnectDevice();
}

void MISEyeLightViewController::notifyConnected(const platform::Notification&) {
    // Both waits end whichever lamp the notification is about; its name is not compared.
    endScanWait();
    endConnectWait();
    connectingName_.reset();
    MISHUD::hideWait(*this);
    MISHUD::showSucessMessage(*this, "连接成功");
    // A remembered 0 becomes 50, while 120 stays 120. A slider dragged to 0 therefore also comes
    // back as 50 on the next connection.
    if (lastSliderValue == 0) lastSliderValue = kEyeLightFirstBrightness;
    brightnessSlider()->setValue(lastSliderValue, true);
    // Sent explicitly, because setting a slider's value from code does not raise its change event.
    haloDriver()->bleHaloSetBrightness(lastSliderValue);
}

void MISEyeLightViewController::notifyDidTurnedOn(const platform::Notification&) {}

void MISEyeLightViewController::notifyDidFailToConnect(const platform::Notification& note) {
    // A report without a usable name leaves this empty and matches no lamp waited for, since
    // unnamed lamps are not put on the list.
    std::string name;
    if (auto found = note.userInfo.find("Name"); found != note.userInfo.end())
        if (const auto* text = std::any_cast<std::string>(&found->second)) name = *text;
    // Only the lamp waited for: the driver also retries lamps it lost, on its own.
    if (!connectingName_ || name != *connectingName_) return;
    connectingName_.reset();
    endConnectWait();
    MISHUD::showErrorMessage(*this, kConnectFailedText);
}

void MISEyeLightViewController::bleDisConnect() {
    // Cleared first, so lamps reported while the scan is being stopped are no longer offered.
    isStartScan_->store(false);
    // Tests the member instead of calling haloDriver(), which would fetch the driver just to shut
    // it down.
    if (!haloDriver_) return;
    haloDriver_->bleStopScan();
    haloDriver_->bleDisconnectAll();
}
