#pragma once
// The composer of one school notice (kind 1), homework (kind 2) or evaluation (kind 4),
// and its publishing with command 0x6103.
//
// The page keeps its rows as long-lived cells in `cells` (tags 2000 to 2009 below); the
// table shows exactly that array. It opens from the notice home page with the receivers
// chosen there, or from the detail page of a sent item to forward it (`isForword`):
// then the forwarded item's text, subject, voice and pictures are shown, attachments
// cannot change and receivers must be chosen anew.
//
// Pictures are written as JPEG files (under "%f.webp" names, each the first free one)
// on the global queue when picked and turned into WebP on the main queue, so that
// publishing only copies prepared bytes. The four picture lists stay aligned: a picture
// that cannot be prepared leaves them all, and deletion goes by the prepared path.
//
// Publishing checks the entries (an alert with "知道了" names the first problem), fills
// `toModel` on the next main-queue turn and sends the request; the page waits behind the
// wait overlay with "发布" disabled until the success (back to the root page) or failure
// reply (everything kept). While the session is down nothing is sent: the failure toast
// of the kind says so at once.
#include "Data/Notices/MISNHEDModel.h"
#include "Pickers/MISRecipientTreeSelection.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIBarButtonItem;
class UIImage;
class UILabel;
} // namespace platform::ui

class MISNoticeBaseCell;
class MISNoticeVoiceContentCell;
class MISSendNoticeMessageProtocol;
class MISSendNotificationAddVoiceCell;
class MISSendNotificationContentCell;
class MISSendNotificationEvaluateCell;
class MISSendNotificationGirdImageCell;
class MISSendNotificationSendToTimeDescCell;
class MISSendNotificationSenderCell;
class MISSendNotificationTitleCell;
class MISSendNotificationTitleSwitchCell;

class MISSendNotificationEditViewController : public MISTableViewController,
                                              public platform::ui::UITextViewDelegate,
                                              public platform::ui::UITextFieldDelegate {
public:
    using ItemList = MISRecipientTreeSelection::ItemList;
    using Schools = decltype(MISRecipientTreeSelection::schools);

    // Row tags, top to bottom as they can appear.
    static constexpr int64_t kSenderTag = 2000;
    static constexpr int64_t kTitleTag = 2001;
    static constexpr int64_t kContentTag = 2002;
    static constexpr int64_t kHidePrexTag = 2003;
    static constexpr int64_t kTimeToSendTag = 2004;
    static constexpr int64_t kTimeToSendDescTag = 2005;
    static constexpr int64_t kAddVoiceTag = 2006;
    static constexpr int64_t kVoiceContentTag = 2007;
    static constexpr int64_t kGirdImageTag = 2008;
    static constexpr int64_t kEvaluateTag = 2009;

    // Limits in UTF-16 units, and the most pictures an item carries.
    static constexpr size_t kCommentLimit = 50;
    static constexpr size_t kBodyLimit = 200;
    // The check's alert for a receiver list too long for its field.
    static constexpr const char* kTooManyReceivers = "单独选择的接收人过多，请选择整个班级";
    static constexpr size_t kMaxPictures = 9;
    // The latest schedulable time, in hours from now (364 days).
    static constexpr int64_t kScheduleHours = 8736;

    // A page for a new item of the kind, on the receivers the opener chose.
    static std::shared_ptr<MISSendNotificationEditViewController> initWithType(int64_t type,
                                                                               const std::string& receiverIDs,
                                                                               const std::string& receiverName,
                                                                               int64_t selectedCount);
    // The same with no receivers: the detail page's forward.
    static std::shared_ptr<MISSendNotificationEditViewController> initWithType(int64_t type);
    ~MISSendNotificationEditViewController() override;

    // ---- State set by the opener ----
    bool isForword = false;
    int32_t contentType = 0;
    int64_t oldSendMsgID = 0;
    std::shared_ptr<MISNHEDModel> toModel;
    ItemList items;
    Schools schools;
    uint64_t memberType = 0;
    std::function<void(const ItemList& items, uint64_t memberType)> SelectedUserCompletion;

    // ---- State read back ----
    bool isEdited() const { return isEdited_; }
    int32_t courseType() const { return courseType_; }
    int32_t evaPictureType() const { return evaPictureType_; }
    int64_t modelType() const { return modelType_; }
    int64_t selectedUsersCount() const { return selectedUsersCount_; }
    const std::string& receiverIDs() const { return receiverIDs_; }
    const std::string& receiverName() const { return receiverName_; }
    const std::string& senderName() const { return senderName_; }
    const std::vector<std::string>& subjectArr() const { return subjectArr_; }
    const std::vector<std::shared_ptr<MISNoticeBaseCell>>& cells() const { return cells_; }
    const std::vector<std::string>& selectedImagePaths() const { return selectedImagePaths_; }
    const std::vector<std::string>& processedSelectedImagePaths() const { return processedSelectedImagePaths_; }
    const std::vector<std::string>& processedImageSuffixs() const { return processedImageSuffixs_; }
    const std::vector<std::string>& processedImageDatas() const { return processedImageDatas_; }
    const std::shared_ptr<platform::ui::UIView>& navigationTitleView() const { return navigationTitleView_; }
    const std::shared_ptr<platform::ui::UILabel>& navtitleLabel() const { return navtitleLabel_; }
    // The "发布" item.
    const std::shared_ptr<platform::ui::UIBarButtonItem>& publishItem() const { return publishItem_; }

    // ---- The rows, made on first use and kept ----
    std::shared_ptr<MISSendNotificationSenderCell> senderCell();
    std::shared_ptr<MISSendNotificationTitleCell> titleCell();
    std::shared_ptr<MISSendNotificationContentCell> contentCell();
    std::shared_ptr<MISSendNotificationTitleSwitchCell> hidePrexCell();
    std::shared_ptr<MISSendNotificationTitleSwitchCell> timeToSendCell();
    std::shared_ptr<MISSendNotificationSendToTimeDescCell> timeToSendDescCell();
    std::shared_ptr<MISSendNotificationAddVoiceCell> addVoiceCell();
    std::shared_ptr<MISNoticeVoiceContentCell> voiceContentCell();
    std::shared_ptr<MISSendNotificationGirdImageCell> girdImageCell();
    std::shared_ptr<MISSendNotificationEvaluateCell> evaluateCell();

    // ---- Life cycle ----
    void viewDidLoad() override;
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    void prepareCells();
    void initSetting();

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void scrollViewDidEndDragging(platform::ui::UIScrollView& scrollView, bool decelerate) override;

    // ---- Receivers ----
    void updateSenderCell();
    void updateSenderCountLabel();
    void reSelectedSender();

    // ---- Homework subject ----
    // Opens the subject picker under the title view.
    void selectSubject();
    // The label shows the title, `courseType` takes the code and the view is resized.
    void setSubject(const std::string& title, int32_t code);

    // ---- Evaluation comment and templates ----
    void setTitileTextWithTile(const std::string& text, int64_t index);
    void textFiledEditChanged(const platform::Notification& note);

    // ---- Scheduled sending ----
    void switchSentToTime();
    void addTimeToSend();

    // ---- Pictures (MISSendNotificationEditViewControllerMedia.cpp) ----
    void addImage();
    // Opens the image picker of the source (0 albums, 2 camera) for the pictures still allowed.
    void openImagePicker(int64_t sourceType);
    void deleteImageAtIndex(int64_t index);
    void viewImageAtIndex(int64_t index);
    void processAfterAddedImages(const std::vector<std::shared_ptr<platform::ui::UIImage>>& images);
    // Each picture as JPEG bytes at quality 0.75 in a new media-cache file; the paths in
    // order. A picture that cannot be encoded leaves its file empty and its path still
    // comes back, so that the preparation drops it. Safe on any thread.
    static std::vector<std::string> imagePathsWithImages(const std::vector<std::shared_ptr<platform::ui::UIImage>>& images);
    void updateViewWhenAddedImagesDidChange();
    void processImagesWithCompletion(const std::function<void()>& completion);
    void updateUIAfterProcessImages();

    // ---- Voice (MISSendNotificationEditViewControllerMedia.cpp) ----
    void addVoice();
    void insertVoiceContentWithFilePath(const std::string& filePath, int64_t length);
    void deleteVoiceContent();
    void processVoice();

    void updateContentType();

    // ---- Publishing (MISSendNotificationEditViewControllerSending.cpp) ----
    void postMessage();
    bool sendMessageCheck();
    void updateToModelWithCompletion(const std::function<void()>& completion);
    void sendMasterNoticeMessage();
    void sendNoHoEvSuccess(const platform::Notification& note);
    void sendNoHoEvFailed(const platform::Notification& note);
    // No answer will come (the connection closed, or the server kept silent): the item
    // may or may not have gone out. The page is usable again, its entries kept, and an
    // alert sends the teacher to the records to look.
    void sendLost();
    // The alert's title and text of sendLost.
    std::string lostTitle() const;
    std::string lostText() const;

    // ---- Text delegates ----
    void textViewDidBeginEditing(platform::ui::UITextView& textView) override;
    void textViewDidEndEditing(platform::ui::UITextView& textView) override;
    void textViewDidChange(platform::ui::UITextView& textView) override;
    void textFieldDidBeginEditing(platform::ui::UITextField& textField) override;
    void textFieldDidEndEditing(platform::ui::UITextField& textField) override;

    // The cover over the receivers row while the comment is edited (nullptr otherwise).
    const std::shared_ptr<platform::ui::UIView>& senderCover() const { return senderCover_; }

private:
    void initControllerTitle();
    void buildNavigationTitleView();
    void resizeNavigationTitleView();
    std::shared_ptr<MISSendNotificationEditViewController> self();
    // The row's index in `cells`, or nullopt.
    std::optional<size_t> indexOfCell(const std::shared_ptr<MISNoticeBaseCell>& cell) const;
    // Puts `replacement` in the place of `current` (when shown) and reloads that row.
    void replaceCell(const std::shared_ptr<MISNoticeBaseCell>& current,
                     const std::shared_ptr<MISNoticeBaseCell>& replacement);
    // The failure text of the kind ("通知发送失败", …), and the success text.
    std::string failureText() const;
    std::string successText() const;
    void showCheckAlert(const std::string& message);

    bool isEdited_ = false;
    int32_t courseType_ = 0;
    int32_t evaPictureType_ = -1;
    int64_t modelType_ = 0;
    int64_t selectedUsersCount_ = 0;
    std::string receiverIDs_;
    std::string receiverName_;
    std::string senderName_;
    std::vector<std::string> subjectArr_;
    std::vector<std::shared_ptr<MISNoticeBaseCell>> cells_;
    std::vector<std::string> selectedImagePaths_;
    std::vector<std::string> processedSelectedImagePaths_;
    std::vector<std::string> processedImageSuffixs_;
    std::vector<std::string> processedImageDatas_;
    std::shared_ptr<platform::ui::UIView> navigationTitleView_;
    std::shared_ptr<platform::ui::UILabel> navtitleLabel_;
    std::shared_ptr<platform::ui::UIBarButtonItem> publishItem_;
    std::shared_ptr<platform::ui::UIView> senderCover_;
    // The publish sent and not answered.
    MISRequestWait sendWait_;

    std::shared_ptr<MISSendNotificationSenderCell> senderCell_;
    std::shared_ptr<MISSendNotificationTitleCell> titleCell_;
    std::shared_ptr<MISSendNotificationContentCell> contentCell_;
    std::shared_ptr<MISSendNotificationTitleSwitchCell> hidePrexCell_;
    std::shared_ptr<MISSendNotificationTitleSwitchCell> timeToSendCell_;
    std::shared_ptr<MISSendNotificationSendToTimeDescCell> timeToSendDescCell_;
    std::shared_ptr<MISSendNotificationAddVoiceCell> addVoiceCell_;
    std::shared_ptr<MISNoticeVoiceContentCell> voiceContentCell_;
    std::shared_ptr<MISSendNotificationGirdImageCell> girdImageCell_;
    std::shared_ptr<MISSendNotificationEvaluateCell> evaluateCell_;
};
