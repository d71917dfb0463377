#pragma once
// The chat screen of the conversation open in the chat data handler: the stored
// history in bubbles (one row each, measured once when the rows are built), older
// history paged in by pulling down, and the input area under the table (the input
// bar with the add pad below it) through which the teacher sends text and flowers,
// and opens the composers and the details page. It owns no message data: sends go
// through the data handler, and every change comes back as a refresh notification on
// which all rows are built anew. The data handler looks for it in the main page's
// tabs to keep the open conversation current.
//
// Voice (the hold-to-record button of the input bar): holding it records through the
// voice recorder while an overlay shows the level and the time; sliding off and letting
// go cancels; letting go on the button gives a preview that can be played, cancelled or
// sent. A recorder failure leaves the overlay hidden and the button ready.
//
// A bubble's own message is what every answer to it acts on, found in the open
// conversation at the time of the answer: rows are rebuilt whenever the conversation
// changes (older history paging in shifts every row), so a row number taken when a
// sheet or menu opened may name another message by the time it is answered. A message
// that has left the conversation is answered with nothing.
#include "Media/Audio/QXAudioPlayer.h"
#include "Media/Audio/QXAudioRecorder.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISVoiceStatusView.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIMenuController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIImage;
}
class MISAddInputPadView;
enum class MISMessageContentType : uint64_t;
class MISContactUser;
class MISInputBarView;
class MISMessage;
class MISTopic;

class MISChatViewController : public MISTableViewController,
                              public MISChatMessageViewDelegate,
                              public platform::ui::GrowingTextViewDelegate,
                              public QXAudioRecorderDelegate,
                              public QXAudioPlayerDelegate,
                              public MISVoiceStatusViewDelegate,
                              public platform::ui::UIMenuResponder,
                              public platform::ui::UIActionSheetDelegate,
                              public platform::ui::UIAlertViewDelegate {
public:
    // The conversation the caller made current in the chat data handler.
    static std::shared_ptr<MISChatViewController> create();
    // The one-to-one conversation with the contact; none until the first send when
    // the two never wrote.
    static std::shared_ptr<MISChatViewController> initWithUser(const std::shared_ptr<MISContactUser>& user);
    ~MISChatViewController() override;

    // Input modes.
    static constexpr int64_t kEditText = 1, kEditVoice = 2, kEditPad = 3;
    // The room under the input bar that the keyboard or the pad takes.
    static constexpr double kFooterRoom = 216;
    static constexpr double kInputBarHeight = 40;
    static constexpr double kPadHeight = 80;
    // Gaps between messages longer than this show a time tag.
    static constexpr double kTimeTagGap = 300;
    // The longest text sent at once, in UTF-16 units.
    static constexpr size_t kMaxTextLength = 190;
    // The call sheet of a tapped number and the contact-request alert.
    static constexpr int64_t kTagCallSheet = 1011;
    static constexpr int64_t kTagAddContactAlert = 3001;

    struct MessageItem {
        std::shared_ptr<MISChatMessageView> view;
        double height = 0;
    };

    // ---- State ----
    int64_t editType() const { return editType_; }
    // Switches the input mode with its layout; nothing when it is the current one.
    void setEditType(int64_t type);
    const std::vector<MessageItem>& messageItems() const { return messageItems_; }
    // Where the screen last scrolled the table: -1 top, 1 bottom, 0 not yet.
    int64_t offsetType = 0;
    std::shared_ptr<MISContactUser> contactUser;
    bool isShowFlower = false;
    // The message whose menu was opened last: a menu that outlives it acts on nothing.
    std::weak_ptr<MISMessage> currentMessage;
    // The last finished recording.
    std::string voiceFileName;
    int32_t voiceLength = 0;
    // The user id of a contact-request alert.
    int64_t relaContactId = 0;

    // ---- Views, made on first use ----
    // The input area under the table: the input bar at its top, the add pad below it.
    std::shared_ptr<platform::ui::UIView> chatFooterView();
    std::shared_ptr<MISInputBarView> inputBarView();
    std::shared_ptr<MISAddInputPadView> addInputPadView();

    // ---- Screen ----
    void viewDidLoad() override;
    // (0, 0, W, H − 104): the screen less the status, navigation and input bars.
    platform::ui::CGRect tableRect() override;
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Back to the root of the stack, whichever screen opened the chat.
    void goBack() override;

    // ---- Input modes ----
    void toggleLeft();
    void toggleRight();
    // Text mode with only the bar showing.
    void shrinkInputPad();
    void showKeyboardNotify(const platform::Notification& note);
    void hideKeyboardNotify(const platform::Notification& note);

    // ---- Rows ----
    void buildMessageItems();
    void refreshMessageNotify();
    void loadMoreMessageNotify(const platform::Notification& note);
    // The server's older page will not come: the store's page shows and the pull stays.
    void historyLostNotify();
    void scrollToBottom();
    void scrollToTop();
    void didStartRefresh() override;

    // ---- Titles and contact changes ----
    void updateView(const platform::Notification& note);
    void updateChatViewTitle(const platform::Notification& note);
    bool checkContactIsExistWithTopic(const std::shared_ptr<MISTopic>& topic) const;

    // ---- Sending ----
    // Makes the one-to-one conversation with `contactUser` current when none is; false
    // when there is still none (neither conversation nor contact).
    bool checkTopicisCreateOrNot();
    void sendMessageWithText(const std::string& text);
    // One picture as a picture message: its JPEG form kept in the media cache and its
    // WebP form sent, encoded off the main thread. Pictures reach the data handler in
    // the order they were given; an empty picture sends nothing.
    void sendMessageWithImage(const std::shared_ptr<platform::ui::UIImage>& image);
    // The work of one picture off the main thread: a new "%f.webp" file of the media
    // cache holding the picture's JPEG form at quality 1.0, and the WebP form made from
    // those same JPEG bytes. No WebP and no file when either step fails. Any thread.
    struct EncodedPicture {
        std::string path;
        std::optional<std::string> webp;
    };
    static EncodedPicture encodePictureForSending(const std::shared_ptr<platform::ui::UIImage>& image);
    void sendVoiceWithVoiceFileName(const std::string& fileName, int32_t length);
    void sendFlower();

    // ---- Add pad and navigation ----
    // The pad's "相册" (the multi-select picker) and "拍照" (the system camera): every
    // picture returned is sent, in the order returned, while the screen is still there.
    void goPhotoLibrary();
    void goCapture();
    void goScore();
    void goSMS();
    void goHomework();
    void goComment();
    void clickChatDetail();

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

    // ---- Voice: the hold-to-record button, the recorder, the preview ----
    // The recording and preview overlay, (0, 0, W, H − 64), made on first use.
    std::shared_ptr<MISVoiceStatusView> voiceStatusView();
    // The hold-to-record button's touch down, up inside, drag exit, drag inside and up outside.
    void buttonEventDown();
    void buttonEventUp();
    void buttonEventLeave();
    void buttonEventDragInside();
    void buttonEventLeaveUp();
    // QXAudioRecorderDelegate
    void didStartRecord() override;
    void didRecordFailedWithError(int64_t code) override;
    void didRecordingWithMeters(float meters) override;
    void didRecordingWithLength(double length) override;
    void didRecordFinishedWithFilePath(const std::string& path, int64_t length) override;
    void didCancelRecord() override;
    // QXAudioPlayerDelegate: the preview.
    void didPlayingWithLength(int64_t seconds) override;
    void didStartPlay() override;
    void didStopPlay() override;
    // MISVoiceStatusViewDelegate
    void doPlay() override;
    void doStopPlay() override;
    // Stops the recorder and the preview and hides the overlay (also before the details open).
    void doCancel() override;
    void doSend() override;

    // ---- Bubbles and the growing text ----
    void didRelayoutMessage(MISChatMessageView& view) override;
    // A picture opens full screen in the photo browser, growing out of its bubble.
    void didClicekWithImageView(MISChatMessageView& view,
                                const std::shared_ptr<platform::ui::UIImageView>& imageView) override;
    // The picture of a picture message's content full screen, growing out of the view: the
    // big picture of a received one ("thumbnail#picture"), the media file of an own one.
    static void showPictureOfContent(const std::string& content,
                                     const std::shared_ptr<platform::ui::UIImageView>& imageView);
    // A failed message goes out again; its row is measured again.
    void didReSendMessage(MISChatMessageView& view) override;

    // ---- Bubbles: articles and web links open in the in-app browser ----
    void didClickdNewsURL(MISChatMessageView& view, const std::string& url) override;
    void didclickedWithHttp(MISChatMessageView& view, const std::string& url) override;

    void willChangeHeight(platform::ui::GrowingTextView& view, double height) override;

    // ---- Group-send status ----
    // The delivery status of an own group send was tapped: its status page opens.
    void didCheckMessageStatusGroupMessage(MISChatMessageView& view) override;
    std::optional<bool> shouldReturn(platform::ui::GrowingTextView& view) override;

    // ---- Acting on one message (MISChatViewControllerActions.cpp) ----
    // The long-press menu of a bubble, by its style: "复制" for texts, the play mode for
    // voice, "删除" for all, "收藏" for all but news items and messages the server has not
    // acknowledged (a kept copy is known by the server's id).
    void showMenuFormView(MISChatMessageView& view, const std::shared_ptr<platform::ui::UIView>& fromView,
                          ChatMessageStyle style) override;
    // The screen takes the menu's actions as first responder.
    bool canBecomeFirstResponder() const override { return true; }
    // Only the four menu actions; while the input bar's text view is first responder,
    // whatever the text view accepts (its own editing menu).
    bool canPerformAction(const std::string& action) override;
    void performMenuAction(const std::string& action) override;
    // The menu's actions on `currentMessage`, each doing nothing once the message has
    // left the conversation.
    void goCopy();
    // At once, without confirmation.
    void goDelete();
    // Flips the speaker setting and the player's mode with it (0 loudspeaker, 1 earpiece).
    void goChagePlayMode();
    // The folder list in its add mode, for the message.
    void goFavorite();
    // The own avatar opens the own profile, any other the contact's page.
    void didGoUserPage(int64_t userId) override;
    // The call sheet "拨打电话？" for the number.
    void didclickedWithTel(MISChatMessageView& view, const std::string& tel) override;
    void didQuickReplyMessageWithContent(MISChatMessageView& view, const std::string& content) override;
    // The contact-request alert for the user: a greeting is sent with the request, and the
    // conversation's local notes go. No bubble asks for it.
    void didclickedWithUserId(MISChatMessageView& view, int64_t userId);
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alert, int64_t buttonIndex) override;

    // The message if the open conversation still shows it, else nullptr.
    static std::shared_ptr<MISMessage> messageInConversation(const std::shared_ptr<MISMessage>& message);

private:
    void commonInit();
    void observeNotifications();
    // "%@(%@人)": the title with the number of the conversation's contacts.
    static std::string countTitle(const MISTopic& topic);
    // Whether a flower may go to a group or several contacts: one of them is a preset parent.
    static bool topicHasPresetParent(const MISTopic& topic);
    bool showsFlowerItems() const;
    void addPadItems();
    std::shared_ptr<MISMessage> newMessage(MISMessageContentType type, const std::string& content) const;
    // The composer of a group send, presented in a new navigation stack.
    void presentComposer(const std::string& messageFrom);
    // The table ends at `tableBottom`, the footer starts at `footerTop`; the last row
    // stays at the bottom of the table.
    void placeTableAndFooter(double tableBottom, double footerTop);
    void scrollToLastRowInPlace();
    // Voice: the screen hears the recorder from its creation; the button's events.
    void setUpVoiceFlow();
    void wireVoiceButton(const std::shared_ptr<platform::ui::UIButton>& button);
    // The recorder's take starts with the overlay hidden and the button saying "松开 试听".
    void startVoiceRecord();
    void showMicrophoneDeniedAlert();
    // The overlay shows a finished take (states 3, 4, 5 and 7).
    bool isPreviewShown();
    // Ends the recorder's and the preview's work for this screen as it goes.
    void endVoiceFlow();
    // Picture sending.
    void openImagePicker(int64_t sourceType);
    struct PendingPicture;
    void deliverEncodedPictures();

    int64_t editType_ = kEditText;
    std::vector<MessageItem> messageItems_;
    std::shared_ptr<platform::ui::UIView> footerView_;
    std::shared_ptr<MISInputBarView> inputBarView_;
    std::shared_ptr<MISAddInputPadView> addInputPadView_;
    std::shared_ptr<MISVoiceStatusView> voiceStatusView_;
    // Pictures being encoded, in the order given; each leaves once it and all before it are done.
    std::vector<std::shared_ptr<PendingPicture>> pendingPictures_;
};
