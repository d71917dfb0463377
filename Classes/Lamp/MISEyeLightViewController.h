#pragma once
// The eye-care lamp page "护眼灯": find a lamp over Bluetooth LE ("扫描"), choose it,
// switch it on ("开启") and off ("关闭") and set its brightness with the slider. It drives
// the lamp only through the shared driver (BleHalo) and hears from it only through its
// notifications, which arrive on the driver queue: the page takes them over to the main
// queue before it acts. Leaving the page stops the scan and disconnects the lamps.
#include "Shell/MISViewController.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BleHalo;

namespace platform {
struct Notification;
}

namespace platform::ui {
class UIImageView;
class UILabel;
class UISlider;
class UIView;
class UIActionSheet;
class UIControl;
} // namespace platform::ui

class MISEyeLightViewController : public MISViewController {
public:
    // Title "护眼灯"; listens to the driver; enables it and asks it for a continuous scan
    // (whose lamps are offered only after a tap on "扫描").
    static std::shared_ptr<MISEyeLightViewController> create();
    // Stops listening, then bleDisConnect.
    ~MISEyeLightViewController() override;

    // Background RGB (149, 169, 199), the views added and laid out.
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    void listenNotifys();
    // The lamp picture, the scan, switch-on and switch-off views, the brightness sign
    // and the slider, in this order.
    void addSubviews();
    // The page's own layout of the six views, by constraints.
    void layoutSubviews();

    // "扫描": with no lamp connected, scans (adapter on) or says why it cannot; with one
    // connected, offers the connected lamps.
    void scanDevices();
    // "开启": connects again to the lamp last chosen, whose announcement sends the
    // remembered brightness; "无已连接设备" when none is connected.
    void openDevice();
    // "关闭": brightness 0; the slider keeps its value.
    void closeDevice();
    // The slider's value becomes the brightness.
    void sliderValueChanged(platform::ui::UIControl& slider);
    // The chooser "选择连接设备" of the lamps found (main queue); a chooser still open is
    // replaced.
    void showSelectConnectDevice();

    // The driver's notifications, on the main queue.
    void notifyNewPeripheral(const platform::Notification& note);
    void notifyConnected(const platform::Notification& note);
    void notifyDidTurnedOn(const platform::Notification& note);
    void notifyDidFailToConnect(const platform::Notification& note);

    // No longer offers lamps; stops the scan and disconnects every lamp asked for.
    void bleDisConnect();
    // A new title label on every call: system font 12, white, centred.
    std::shared_ptr<platform::ui::UILabel> buttonTitleLabel();

    // ---- Properties ----
    // The user started a scan on this page: only then are lamps found offered.
    bool isStartScan() const { return isStartScan_->load(); }
    // The brightness last chosen, 0 to 255; 0 counts as none chosen yet.
    float lastSliderValue = 0;
    const std::shared_ptr<platform::ui::UIImageView>& iconImageView();
    const std::shared_ptr<platform::ui::UIView>& scanDeviceView();
    const std::shared_ptr<platform::ui::UIView>& openLightView();
    const std::shared_ptr<platform::ui::UIView>& closeLightView();
    const std::shared_ptr<platform::ui::UIImageView>& sliderIconImageView();
    const std::shared_ptr<platform::ui::UISlider>& brightnessSlider();
    const std::shared_ptr<BleHalo>& haloDriver();
    // Names offered in the chooser, without duplicates, in order of arrival.
    std::vector<std::string> devices;
    // The name last chosen.
    std::optional<std::string> lastDeviceName;

private:
    // A button view: the button with its two pictures and action, and its title below.
    std::shared_ptr<platform::ui::UIView> buttonView(const std::string& image, const std::string& title,
                                                     void (MISEyeLightViewController::*action)());

    // Shared with the observer that runs on the driver queue.
    std::shared_ptr<std::atomic<bool>> isStartScan_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<platform::ui::UIImageView> iconImageView_, sliderIconImageView_;
    std::shared_ptr<platform::ui::UIView> scanDeviceView_, openLightView_, closeLightView_;
    std::shared_ptr<platform::ui::UISlider> brightnessSlider_;
    std::shared_ptr<BleHalo> haloDriver_;
    std::weak_ptr<platform::ui::UIActionSheet> chooser_;
};
