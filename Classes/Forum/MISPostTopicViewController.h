#pragma once
// "写话题": a new topic for one forum, a text of up to 512 UTF-16 units and up to 9
// pictures from the camera or the albums, previewed full screen (where one can be
// deleted). Publishing closes the composer at once: the pictures are encoded as WebP in
// the background and the topic goes out as command 0x4105; the feed hears of the result
// through its model. Without a connection the composer stays open with its content and
// says "没有连接网络", since the command would be dropped.
#include "Forum/MISPostImagePreViewController.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UITextView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIControl;
class UIImage;
class UILabel;
} // namespace platform::ui

class MISForumPublishTopicProtocol;

// The side of one square cell of the composer's 4-column picture grid: (W − 20 − a) / 4
// with W the screen's width, a 0 on system 7 and later, 20 before.
double kPostTopicLayoutCellGirdSize();

class MISPostTopicViewController : public MISTableViewController,
                                   public platform::ui::UITextViewDelegate,
                                   public platform::ui::UIActionSheetDelegate,
                                   public MISPostImagePreViewControllerDelegate,
                                   public platform::ui::UIAlertViewDelegate {
public:
    using Images = MISPostImagePreViewController::Images;

    // The sheets' and the alert's tags.
    static constexpr int64_t kCameraSheetTag = 1001;
    static constexpr int64_t kAlbumSheetTag = 1002;
    static constexpr int64_t kCancelAlertTag = 1009;
    static constexpr size_t kMaxPictures = 9;
    static constexpr size_t kMaxTextLength = 512;

    // Empty pictures.
    static std::shared_ptr<MISPostTopicViewController> create();

    int64_t forumId = 0;
    // The chosen pictures in order; the preview works on this same list.
    Images images;
    const std::function<void()>& block() const { return block_; }
    // Called once after a valid publish; nil is ignored.
    void setPostBlock(std::function<void()> block);
    // Sends the topic, once its pictures are encoded (the feed's model, which waits for
    // the answer); without one nothing is published.
    using Publisher = std::function<void(const std::shared_ptr<MISForumPublishTopicProtocol>&)>;
    void setPublisher(Publisher publisher) { publisher_ = std::move(publisher); }

    std::shared_ptr<platform::ui::UITextView> contentTextView();
    std::shared_ptr<platform::ui::UILabel> placeHolderLabel();

    // ---- Screen ----
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- Table: the text, then the picture grid ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;
    // The grid: s × r + (r + 1) × 4 with r rows of 4 cells (pictures and the add button).
    double heightForLayoutCell() const;

    // ---- Text ----
    void textViewDidChange(platform::ui::UITextView& textView) override;
    // An insertion starting with a unit the composer refuses (an emoji) becomes
    // "[表情]" at the end of the text.
    std::optional<bool> shouldChangeTextInRange(platform::ui::UITextView& textView, platform::ui::NSRange range,
                                                const std::string& text) override;

    // ---- Pictures ----
    void goAddImage();
    void goCapture();
    void goPhotoLibrary();
    void viewImages(platform::ui::UIControl& sender);
    void deleteImageWithIndex(int64_t index) override;
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

    // ---- Leaving ----
    void goCancel();
    void doCancel();
    void doPost();
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alert, int64_t buttonIndex) override;

    // The command for the text and pictures: type 1, the forum, and for every picture
    // whose encoding gives bytes its WebP data and one suffix "webp" (a picture that
    // gives nothing is left out, suffix and all). Safe on any thread.
    static std::shared_ptr<MISForumPublishTopicProtocol> makePublishCommand(
        const std::string& text, int64_t forumId, const std::vector<std::shared_ptr<platform::ui::UIImage>>& pictures);

private:
    std::shared_ptr<platform::ui::UITableViewCell> textCell();
    std::shared_ptr<platform::ui::UITableViewCell> layoutCellWithReuseIdentifier();
    void presentPicker(int64_t sourceType);

    std::function<void()> block_;
    Publisher publisher_;
    std::shared_ptr<platform::ui::UITextView> contentTextView_;
    std::shared_ptr<platform::ui::UILabel> placeHolderLabel_;
    std::shared_ptr<platform::ui::UITableViewCell> textCell_;
};
