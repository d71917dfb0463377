#pragma once
// The eye-care lamp page "护眼灯": find a lamp over Bluetooth LE ("扫描"), choose it,
// switch it on ("开启") and off ("关闭") and set its brightness with the slider. It drives
// the lamp only through the shared driver (BleHalo) and hears from it only through its
// notifications, which arrive on the driver queue: the page takes them over to the main
// queue before it acts. Leaving the page stops the scan and disconnects the lamps.
//
// Its two waits, which cover every control, end on every outcome: "正在连接" with the
// connection, its failure, the driver's refusal to try, or kConnectWaitSeconds without
// an answer, when the attempt is given up ("蓝牙连接失败"); "正在扫描"
// with the first lamp found, or after kScanWaitSeconds without one ("未发现设备"), the
// scan going on so that a lamp coming into reach later is still offered.
#include "Shell/MISViewController.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BleHalo;

namespace platform {
struct Notification;
class Timer;
} // namespace platform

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
    // How long "正在扫描" waits for a first lamp before the page says none was found.
    static constexpr double kScanWaitSeconds = 10;
    // How long "正在连接" waits for the lamp before the attempt is given up.
    static constexpr double kConnectWaitSeconds = 15;
    // Said when a lamp chosen (or switched on) cannot be connected.
    static constexpr const char* kConnectFailedText = "蓝牙连接失败";
    // Said when a scan found no lamp within kScanWaitSeconds.
    static constexpr const char* kNoLampFoundText = "未发现设备";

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
    // remembered brightness; "无已连接设备" when none is connected, kConnectFailedText
    // when the driver no longer lists the lamp.
    void openDevice();
    // "关闭": brightness 0; the slider keeps its value.
    void closeDevice();
    // The slider's value becomes the brightness.
    void sliderValueChanged(platform::ui::UIControl& slider);
    // The chooser "选择连接设备" of the lamps found (main queue); a chooser still open is
    // replaced.
    void showSelectConnectDevice();

    // The driver's notifications, on the main queue. A failed connection of the lamp the
    // page waits for ends the wait with kConnectFailedText; others change nothing.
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
    // Asks the driver for the lamp of that name and waits ("正在连接"), or says at once
    // that it cannot be connected when the driver lists no such lamp.
    void connectToLamp(const std::string& name);
    // The page's two timed waits: `ended` runs on the page when `seconds` pass first.
    void armWait(std::shared_ptr<platform::Timer>& wait, double seconds, void (MISEyeLightViewController::*ended)());
    void cancelWait(std::shared_ptr<platform::Timer>& wait);
    // "正在扫描" ends by itself after kScanWaitSeconds unless a lamp comes first.
    void startScanWait();
    void endScanWait();
    void scanWaitEnded();
    // "正在连接" ends by itself after kConnectWaitSeconds: the attempt is given up.
    void startConnectWait();
    void endConnectWait();
    void connectWaitEnded();

    // Shared with the observer that runs on the driver queue.
    std::shared_ptr<std::atomic<bool>> isStartScan_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<platform::ui::UIImageView> iconImageView_, sliderIconImageView_;
    std::shared_ptr<platform::ui::UIView> scanDeviceView_, openLightView_, closeLightView_;
    std::shared_ptr<platform::ui::UISlider> brightnessSlider_;
    std::shared_ptr<BleHalo> haloDriver_;
    std::weak_ptr<platform::ui::UIActionSheet> chooser_;
    // The lamp "正在连接" waits for; none while no connection is waited for.
    std::optional<std::string> connectingName_;
    std::shared_ptr<platform::Timer> scanWait_;
    std::shared_ptr<platform::Timer> connectWait_;
};
