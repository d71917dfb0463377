#pragma once
// The composer as the notice home page opens it (kind, receiver-ID JSON, names, count,
// then the receiver kind, pushed on the tab's stack over a root page) or as the detail
// page opens a forward, over the real session and the fake message server; and the
// 0x6103 requests the server received, read back field by field.
#include "Protocol/SessionTestSupport.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Notices/MISNHEDModel.h"
#include "Notices/MISNoticeBaseCell.h"
#include "Notices/MISNoticeVoiceContentCell.h"
#include "Notices/MISSendNotificationContentCell.h"
#include "Notices/MISSendNotificationEditViewController.h"
#include "Notices/MISSendNotificationGirdImageCell.h"
#include "Notices/MISSendNotificationSendToTimeDescCell.h"
#include "Notices/MISSendNotificationSenderCell.h"
#include "Notices/MISSendNotificationTitleCell.h"
#include "Notices/MISSendNotificationTitleSwitchCell.h"
#include "Pickers/MISContactsMultiSelectedViewController.h"
#include "Shell/MISViewController.h"
#include "support/NoticeSendWire.h"
#include "support/Pictures.h"

#include "Platform/Clock.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"

#include <fstream>
#include <string>
#include <vector>

namespace composertest {

using Page = MISSendNotificationEditViewController;
inline constexpr char kReceiverIDs[] = R"({"classIds":[3],"members":[],"childrens":[],"groupIds":[]})";
inline constexpr char kReceiverNames[] = "三年级二班";

inline std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

using SentNotice = testsupport::NoticeSendBody;

// An item of the kind as the detail page hands it to a forward: text, a voice and three
// pictures at addresses of the server, content type 4, ids of its own.
inline std::shared_ptr<MISNHEDModel> forwardedItem(int32_t kind, int32_t subject = 0) {
    auto item = MISNHEDModel::create();
    item->type = kind;
    item->jobType = subject;
    item->content = "背诵第三课";
    item->receivers = "一班";
    item->contentType = 4;
    item->msgId = 55;
    item->clientId = 66;
    item->voiceUrl = "http://files/voice/a1.amr";
    item->voiceLength = 9;
    item->imgCount = 3;
    item->thumbUrls = {"http://files/t1.jpg", "http://files/t2.jpg", "http://files/t3.jpg"};
    item->imgUrls = {"http://files/1.jpg", "http://files/2.jpg", "http://files/3.jpg"};
    return item;
}

class ComposerFixture : public sessiontest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        platform::ui::ImageLoader::setHoldsLoads(true);
        root = MISViewController::create();
        root->setTitle("首页");
        nav = platform::ui::UINavigationController::initWithRootViewController(root);
        show(nav);
    }

    // The current identity: service user 900001, an administrator or not.
    void identity(bool admin = false) {
        auto model = MISMutiIdentifyModel::create();
        model->zuq_userId = MISMutiIdentifyModel::textValue("900001");
        model->isAdmin = admin ? 1 : 0;
        setting->mutiIdentifyModel = model;
    }

    // A new item of the kind on three chosen parents.
    std::shared_ptr<Page> open(int64_t kind, int64_t count = 3) {
        if (!setting->mutiIdentifyModel) identity();
        auto p = Page::initWithType(kind, kReceiverIDs, kReceiverNames, count);
        p->memberType = 2;
        p->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(p, false);
        driver.settle();
        page = p;
        return p;
    }

    // A forward of `item` (id 7001) as the detail page opens it.
    std::shared_ptr<Page> openForward(int64_t kind, const std::shared_ptr<MISNHEDModel>& item) {
        if (!setting->mutiIdentifyModel) identity();
        auto p = Page::initWithType(kind);
        p->isForword = true;
        p->contentType = item->contentType;
        p->toModel = item;
        p->oldSendMsgID = 7001;
        nav->pushViewController(p, false);
        driver.settle();
        page = p;
        return p;
    }

    std::vector<int64_t> tags() const {
        std::vector<int64_t> out;
        for (const auto& cell : page->cells()) out.push_back(cell->tag());
        return out;
    }
    // The table's rows as it shows them (count and cells), by tag.
    std::vector<int64_t> shownTags() {
        std::vector<int64_t> out;
        auto table = page->table();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r)
            out.push_back(table->cellForRowAtIndexPath(platform::ui::NSIndexPath::indexPathForRow(r, 0))->tag());
        return out;
    }
    std::shared_ptr<platform::ui::UITextField> comment() { return page->titleCell()->titleTextField(); }
    std::shared_ptr<platform::ui::UITextView> body() { return page->contentCell()->contentTextView(); }

    // Texts of the overlays on the page and on the window, toasts on their way out included.
    std::vector<std::string> overlayTexts() {
        std::vector<std::string> out;
        auto collect = [&](const std::shared_ptr<platform::ui::UIView>& parent) {
            for (const auto& v : parent->subviews())
                if (auto overlay = std::dynamic_pointer_cast<platform::ui::ProgressOverlay>(v))
                    out.push_back(overlay->labelText());
        };
        collect(page->view());
        collect(window);
        return out;
    }
    bool showsOverlay(const std::string& text) {
        for (const auto& t : overlayTexts())
            if (t == text) return true;
        return false;
    }
    // The title of the alert on top ("" without one); taps its "知道了".
    std::string dismissAlert() {
        auto alert = driver.topAlert();
        if (!alert) return "";
        const std::string title = alert->title();
        driver.pickButton("知道了");
        return title;
    }

    void publish() { driver.tap(platform::ui::Driver::byText("发布")); }

    // Chooses receivers through the tree picker, as its confirm button hands them back.
    void chooseReceivers(const std::string& ids, const std::string& names, int64_t count, uint64_t kind) {
        page->reSelectedSender();
        driver.settle();
        auto picker = std::dynamic_pointer_cast<MISContactsMultiSelectedViewController>(nav->topViewController());
        ASSERT_TRUE(picker);
        picker->selectedBlock(ids, names, count, kind);
        picker->ReSelectedUserCompletion({}, {}, kind);
        // Handed back once, as the confirm button does; leaving hands back no more.
        picker->selectedBlock = nullptr;
        picker->ReSelectedUserCompletion = nullptr;
        nav->popViewControllerAnimated(false);
        driver.settle();
    }

    std::vector<SentNotice> sent() const {
        std::vector<SentNotice> out;
        for (const auto& r : server->requests())
            if (r.commandCode == 0x6103) out.push_back(testsupport::readNoticeSendBody(*r.body()));
        return out;
    }
    // Waits for the n-th 0x6103 to reach the server.
    bool waitForSent(size_t n) {
        return runUntil([&] { return server->requestCount(0x6103) >= n; });
    }

    // A file of the media cache with these bytes; its path.
    static std::string cacheFile(const std::string& name, const std::string& bytes) {
        const std::string path = Utils::cachePathForMedia(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Pictures through the page's preparation; waits until the grid has been refreshed.
    void addPictures(const std::vector<std::shared_ptr<platform::ui::UIImage>>& images) {
        page->processAfterAddedImages(images);
        ASSERT_TRUE(waiting());
        ASSERT_TRUE(runUntil([&] { return !waiting(); }));
        driver.settle();
    }
    // The page's wait overlay is up (not on its way out).
    bool waiting() {
        for (const auto& v : page->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<platform::ui::ProgressOverlay>(v))
                if (!overlay->isHiding() && overlay->labelText() == "加载中...") return true;
        return false;
    }
    static std::shared_ptr<platform::ui::UIImage> picture(int width = 40, int height = 30) {
        return platform::ui::UIImage::imageWithData(testsupport::redPNG(width, height));
    }

    std::shared_ptr<MISViewController> root;
    std::shared_ptr<platform::ui::UINavigationController> nav;
    std::shared_ptr<Page> page;
};

} // namespace composertest
