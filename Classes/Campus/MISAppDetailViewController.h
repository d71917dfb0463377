#pragma once
// The app centre's page of one partner app ("应用详情"): a header with the icon, the name,
// a button that opens the app (recording an app-centre score) or its store page, and
// the order button "获取"; the description; the screenshots in a paging strip. The
// record is fetched again at every appearance; a reply that is this app's record
// replaces it and runs the layout pass, any other reply changes nothing. The blocks are built once, on the first pass, from the
// record of that moment; later passes only show or hide the order button, set the
// header's height (140 with the order button, 90 without) and the content size.
#include "Shell/MISViewController.h"

#include "Platform/net/URLRequest.h"
#include "Platform/ui/UIScrollView.h"

#include <memory>
#include <optional>

class MISAppDetailModel;

namespace platform::ui {
class UIButton;
class UILabel;
class UIImageView;
} // namespace platform::ui

class MISAppDetailViewController : public MISViewController, public platform::ui::UIScrollViewDelegate {
public:
    static std::shared_ptr<MISAppDetailViewController> initWithAppDetailModel(std::shared_ptr<MISAppDetailModel> model);

    std::shared_ptr<MISAppDetailModel> appModel;
    bool isShowOrderButton = true;
    // The app's scheme can be opened; set when the header is built.
    bool isOpen = false;
    double screenShotViewHeight = 0;

    std::shared_ptr<platform::ui::UIScrollView> contentScrollView();
    const std::shared_ptr<platform::ui::UIView>& headerView() const { return headerView_; }
    const std::shared_ptr<platform::ui::UIView>& describeView() const { return describeView_; }
    const std::shared_ptr<platform::ui::UILabel>& describeLabel() const { return describeLabel_; }
    const std::shared_ptr<platform::ui::UIScrollView>& screenshotScrollView() const { return screenshotScrollView_; }
    const std::shared_ptr<platform::ui::UIButton>& orderedButton() const { return orderedButton_; }
    const std::shared_ptr<platform::ui::UIButton>& operateButtonView() const { return operateButton_; }

    // Background, the title "应用详情", the scroller.
    void viewDidLoad() override;
    // getAppDetail.
    void viewDidAppear(bool animated) override;

    // Asks for the record of the app for the chosen identity.
    void getAppDetail();
    // A reply: the record of this app (a JSON object whose "appId" is the app's) becomes
    // the record, then updateUI; anything else changes nothing.
    void appDetailReceived(const std::string& data);
    // The order button goes once the record says ordered ("ordered" 1); the layout pass.
    void updateUI();
    void setContentScrollViewSize();

    // Installed: the score is recorded, then "<package>://" opens; else the store link.
    void operateButton();
    // The order page in a pushed web-app browser.
    void orderedButtonClicked();
    // "/appcenter/appOrder" in the token form: "/sid/platform:ios/<token>" signed in,
    // "/sid/platform:ios/client" otherwise.
    platform::net::URLRequest getURLRequest();

private:
    void buildBlocks();
    void buildHeader();
    void buildDescription();
    void layOutScreenshots(platform::ui::CGSize pictureSize);

    std::shared_ptr<platform::ui::UIScrollView> contentScrollView_;
    std::shared_ptr<platform::ui::UIView> headerView_, describeView_;
    std::shared_ptr<platform::ui::UILabel> describeLabel_, screenshotCaption_;
    std::shared_ptr<platform::ui::UIScrollView> screenshotScrollView_;
    std::shared_ptr<platform::ui::UIButton> orderedButton_, operateButton_;
    bool built_ = false;
};
