/*
 * Lets the user write a forum topic with text and pictures, and hands it to the publisher as a
 * finished command. The table has two sections of one row: a text cell that is kept, and a picture
 * grid built afresh from the images list whenever the table asks for it. The picker, the preview
 * and the grid work on that one list, so a change to it is followed by a table reload. Posting
 * checks the text and the connection, copies what it needs, encodes the pictures on a background
 * queue and calls the publisher on the main one, while the composer closes without waiting.
 */
#include "Forum/MISPostTopicViewController.h"

#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/UIView+AutoLayout.h"
#include "Shell/XButton.h"

#include "Platform/Bundle.h"
#include "Platform/DispatchQueue.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

using namespace platform::ui;

namespace {

constexpr double kComposerGridGap = 4;
// The square's size has this count built in as well: its divisor 4, and its 20 points, which are
// five gaps of 4 around four columns. Change them together.
constexpr size_t kComposerGridColumns = 4;
constexpr double kComposerTextRowHeight = 90;
constexpr const char* kComposerPictureSuffix = "webp";
constexpr int8_t kComposerTopicType = 1;

} // namespace

double kPostTopicLayoutCellGirdSize() {
    // atof stops at the second dot, so "7.1.2" reads as 7.1. Below 7.0 another 20 points come off,
    // since grouped tables there inset their cells.
    const double a = std::atof(platform::Device::systemVersion().c_str()) >= 7.0 ? 0 : 20;
    // On a screen 320 wide a square is 75, or 70 below 7.0. Four squares of 75 and five gaps of 4
    // fill the 320 exactly.
    return (UIScreen::mainScreen()->bounds().width() - 20 - a) / 4;
}

// ---- Creation ----------------------------------------------------------------------------------

std::shared_ptr<MISPostTopicViewController> MISPostTopicViewController::create() {
    auto composer = platform::ui::create<MISPostTopicViewController>();
    // The list must never be null: the grid, its height, the picker's block and the posting
    // dereference it without a check.
    composer->images = std::make_shared<std::vector<std::shared_ptr<UIImage>>>();
    return composer;
}

void MISPostTopicViewController::setPostBlock(std::function<void()> block) {
    // An empty function is ignored, so a block set earlier stays in place.
    if (block) block_ = std::move(block);
}

std::shared_ptr<UITextView> MISPostTopicViewController::contentTextView() {
    // Built on first use and then kept, so the cell, the focus call and the posting share one view
    // whichever of them asks first.
    if (!contentTextView_) {
        contentTextView_ = AutoLayout::autoLayoutTextView();
        contentTextView_->setFont(UIFont::systemFontOfSize(14));
        contentTextView_->setBackgroundColor(UIColor::clearColor());
        contentTextView_->setShowsVerticalScrollIndicator(true);
        contentTextView_->setShowsHorizontalScrollIndicator(false);
        contentTextView_->setDelegate(sharedAs<UITextViewDelegate>(this));
    }
    return contentTextView_;
}

std::shared_ptr<UILabel> MISPostTopicViewController::placeHolderLabel() {
    if (!placeHolderLabel_) {
        placeHolderLabel_ = AutoLayout::autoLayoutLabel();
        placeHolderLabel_->setText("说点什么呢...");
        placeHolderLabel_->setTextColor(UIColor::lightGrayColor());
        placeHolderLabel_->setFont(UIFont::systemFontOfSize(14));
        placeHolderLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return placeHolderLabel_;
}

// ---- Screen ------------------------------------------------------------------------------------

std::shared_ptr<UIBarButtonItem> MISPostTopicViewController::leftBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonCancel",
                                               "NavigationAndTabBar.bundle/NavigationButtonCancelHL",
                                               weakAction(this, &MISPostTopicViewController::goCancel));
    item->setAccessibilityLabel("取消");
    return item;
}

std::shared_ptr<UIBarButtonItem> MISPostTopicViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonOK",
                                               "NavigationAndTabBar.bundle/NavigationButtonOKHL",
                                               weakAction(this, &MISPostTopicViewController::doPost));
    item->setAccessibilityLabel("发布");
    return item;
}

void MISPostTopicViewController::viewDidLoad() {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Grouped);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(UIColor::clearColor());
    table->setDataSource(sharedAs<UITableViewDataSource>(this));
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    table->setRowHeight(44);
    // The table is set before the base class's viewDidLoad, so that the base finds this grouped
    // table already in place.
    setTable(table);
    MISTableViewController::viewDidLoad();
}

void MISPostTopicViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // This also runs when the user comes back from the picture preview, so the keyboard opens
    // again then.
    contentTextView()->becomeFirstResponder();
}

// ---- Table -------------------------------------------------------------------------------------

std::optional<int64_t> MISPostTopicViewController::numberOfSectionsInTableView(UITableView&) { return 2; }

int64_t MISPostTopicViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISPostTopicViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    return ip.section == 0 ? textCell() : layoutCellWithReuseIdentifier();
}

std::optional<double> MISPostTopicViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    return ip.section == 0 ? kComposerTextRowHeight : heightForLayoutCell();
}

std::shared_ptr<UITableViewCell> MISPostTopicViewController::textCell() {
    // The same cell is returned on every reload, so the views are added and their constraints
    // installed only once, and the typed text stays on screen when the pictures change.
    if (textCell_) return textCell_;
    textCell_ = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    textCell_->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto content = textCell_->contentView();
    auto text = contentTextView();
    auto hint = placeHolderLabel();
    content->addSubview(text);
    // Added after the text view, so the hint lies above it.
    content->addSubview(hint);
    // The keys must match the names in the format strings below. The hint starts 5 points further
    // in than the text view, which keeps about that much padding before its first letter.
    const std::map<std::string, std::shared_ptr<UIView>> views{{"contentTextView", text}, {"placeHolderLabel", hint}};
    for (const char* format : {"|-10-[contentTextView]-10-|", "|-15-[placeHolderLabel(100)]", "V:|[contentTextView]|",
                               "V:|-6-[placeHolderLabel(20)]"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    return textCell_;
}

std::shared_ptr<UITableViewCell> MISPostTopicViewController::layoutCellWithReuseIdentifier() {
    // No cell is reused. The indexes stored in the buttons hold only for the list as it is now, so
    // each change of the list has to be followed by a reload.
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    const double s = kPostTopicLayoutCellGirdSize();
    double x = kComposerGridGap, y = kComposerGridGap;
    for (size_t i = 0; i < images->size(); ++i) {
        const CGRect frame{{x, y}, {s, s}};
        auto picture = UIImageView::initWithFrame(frame);
        picture->setContentMode(UIViewContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setImage((*images)[i]);
        content->addSubview(picture);
        // A clear button of the same frame lies over the picture and takes its tap.
        auto button = XButton::initWithFrame(frame);
        button->setBackgroundColor(UIColor::clearColor());
        // The index is stored as exactly int64_t because viewImages casts to that type; any other
        // integer type would make the cast fail and the tap do nothing.
        button->obj = static_cast<int64_t>(i);
        button->addTargetWithSender(weakAction(this, &MISPostTopicViewController::viewImages),
                                    UIControlEventTouchUpInside);
        content->addSubview(button);
        x += s + kComposerGridGap;
        // After the fourth picture the next one starts a new row: with squares of 75, x returns to
        // 4 and y goes from 4 to 83.
        if ((i + 1) % kComposerGridColumns == 0) {
            x = kComposerGridGap;
            y += s + kComposerGridGap;
        }
    }
    // The loop leaves x and y at the next free place, which the add button takes. With a full list
    // there is no button.
    if (images->size() < kMaxPictures) {
        auto add = UIButton::initWithFrame(CGRect{{x, y}, {s, s}});
        add->setBackgroundImage(UIImage::imageNamed("Forum.bundle/Class_post_photo_btn.png"), UIControlStateNormal);
        add->setAccessibilityLabel("添加图片");
        add->setBackgroundImage(UIImage::imageNamed("Forum.bundle/Class_post_photo_btn_pressed.png"),
                                UIControlStateHighlighted);
        add->addTarget(weakAction(this, &MISPostTopicViewController::goAddImage), UIControlEventTouchUpInside);
        content->addSubview(add);
    }
    return cell;
}

double MISPostTopicViewController::heightForLayoutCell() const {
    // This must count cells as the grid lays them out, the add button included while there is room
    // for it.
    const size_t cells = images->size() + (images->size() < kMaxPictures ? 1 : 0);
    // The cast keeps the division from dropping a part-filled row. With squares of 75, three
    // pictures and the add button make 4 cells, one row and 75 + 2 * 4 = 83; a fourth picture
    // makes 5 cells, two rows and 150 + 3 * 4 = 162.
    const double rows = std::ceil(static_cast<double>(cells) / kComposerGridColumns);
    return kPostTopicLayoutCellGirdSize() * rows + (rows + 1) * kComposerGridGap;
}

void MISPostTopicViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    // Dragging puts the keyboard away, which uncovers the picture row.
    contentTextView()->resignFirstResponder();
}

// ---- Text --------------------------------------------------------------------------------------

void MISPostTopicViewController::textViewDidChange(UITextView& textView) {
    placeHolderLabel()->setHidden(!textView.text().empty());
}

std::optional<bool> MISPostTopicViewController::shouldChangeTextInRange(UITextView& textView, NSRange,
                                                                        const std::string& text) {
    // An empty replacement is a deletion and always goes through.
    if (text.empty()) return true;
    const auto units = Utils::utf16Units(text);
    // The first UTF-16 unit of the inserted text decides. If it is not supported, the insertion is
    // refused and the placeholder word is added to the text instead.
    if (!units.empty() && !Utils::isSupportUChar(units.front())) {
        textView.setText(textView.text() + "[表情]");
        // Text set from code does not bring a textViewDidChange call, so the hint is hidden here
        // by hand.
        placeHolderLabel()->setHidden(true);
        return false;
    }
    return true;
}

// ---- Pictures ----------------------------------------------------------------------------------

void MISPostTopicViewController::goAddImage() {
    contentTextView()->resignFirstResponder();
    auto delegate = sharedAs<UIActionSheetDelegate>(this);
    std::shared_ptr<UIActionSheet> sheet;
    // The tag records which sheet was shown, because the same button index means different things:
    // index 0 is the camera on the first sheet and the album on the second.
    if (MISImagePickerController::isCameraAvailable()) {
        sheet = Utils::sheetWithTitle("选择图片", delegate, "取消", std::nullopt, {"拍照", "手机相册"});
        sheet->setTag(kCameraSheetTag);
    } else {
        sheet = Utils::sheetWithTitle("选择图片", delegate, "取消", std::nullopt, {"手机相册"});
        sheet->setTag(kAlbumSheetTag);
    }
    sheet->showInView(view());
}

void MISPostTopicViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Cancel is sorted out first, so the indexes compared below belong to the picture sources.
    if (buttonIndex == sheet.cancelButtonIndex()) return;
    if (sheet.tag() == kCameraSheetTag) {
        if (buttonIndex == 0) goCapture();
        else if (buttonIndex == 1) goPhotoLibrary();
    } else if (sheet.tag() == kAlbumSheetTag && buttonIndex == 0) {
        goPhotoLibrary();
    }
}

void MISPostTopicViewController::goCapture() { presentPicker(MISImagePickerController::Camera); }

void MISPostTopicViewController::goPhotoLibrary() { presentPicker(MISImagePickerController::MultiImage); }

void MISPostTopicViewController::presentPicker(int64_t sourceType) {
    auto picker = MISImagePickerController::create();
    picker->setSourceType(sourceType);
    // The picker is asked for no more than the places still free. Both counts are made signed
    // before the subtraction, so it cannot wrap around.
    picker->setMaxImageCount(static_cast<int64_t>(kMaxPictures) - static_cast<int64_t>(images->size()));
    // The picker's block holds the composer weakly, so it does not keep it alive; if the composer
    // has gone by the time the pictures arrive, they are dropped.
    std::weak_ptr<MISPostTopicViewController> weak =
        std::static_pointer_cast<MISPostTopicViewController>(shared_from_this());
    picker->setSelectedFinishBlock([weak](const std::vector<MISImagePickerController::Image>& picked) {
        auto self = weak.lock();
        if (!self) return;
        // The limit is checked again for each picture as it arrives, and null pictures are
        // skipped, so the list stays within kMaxPictures whatever the picker returns.
        for (const auto& image : picked)
            if (image && self->images->size() < kMaxPictures) self->images->push_back(image);
        if (self->isViewLoaded()) self->table()->reloadData();
    });
    picker->presentImagePickerInViewController(shared_from_this());
}

void MISPostTopicViewController::viewImages(UIControl& sender) {
    auto* button = dynamic_cast<XButton*>(&sender);
    const auto* index = button ? std::any_cast<int64_t>(&button->obj) : nullptr;
    // A sender that is not an XButton, or one whose obj is not an int64_t, is ignored.
    if (!index) return;
    auto preview = MISPostImagePreViewController::create();
    preview->delegate = sharedAs<MISPostImagePreViewControllerDelegate>(this);
    // The pointer is shared, not the pictures copied: a deletion in the preview takes the picture
    // out of this composer's list too.
    preview->images = images;
    preview->currentIndex = *index;
    if (auto stack = navigationController()) stack->pushViewController(preview, true);
}

// The index goes unused because the preview has already erased the picture from the shared list;
// erasing here as well would lose a second one. Only the grid and its height need building again.
void MISPostTopicViewController::deleteImageWithIndex(int64_t) {
    if (isViewLoaded()) table()->reloadData();
}

// ---- Leaving -----------------------------------------------------------------------------------

void MISPostTopicViewController::goCancel() {
    // The text is not trimmed here, so a text of blanks alone still brings up the question,
    // although doPost would count it as empty.
    if (contentTextView()->text().empty() && images->empty()) {
        doCancel();
        return;
    }
    auto alert = Utils::alertWithTitle("", "取消发布内容？", sharedAs<UIAlertViewDelegate>(this), "否", {"是"});
    alert->setTag(kCancelAlertTag);
    alert->show();
}

void MISPostTopicViewController::didDismissWithButtonIndex(UIAlertView& alert, int64_t buttonIndex) {
    // Index 1 is the "是" button; "否" leaves the composer as it was.
    if (alert.tag() == kCancelAlertTag && buttonIndex == 1) doCancel();
}

void MISPostTopicViewController::doCancel() { dismissViewControllerAnimated(true); }

// Works from its arguments alone, as it runs on a background queue when the composer may already
// be gone.
std::shared_ptr<MISForumPublishTopicProtocol> MISPostTopicViewController::makePublishCommand(
    const std::string& text, int64_t forumId, const std::vector<std::shared_ptr<UIImage>>& pictures) {
    auto command = MISForumPublishTopicProtocol::create();
    command->text = text;
    command->type = kComposerTopicType;
    command->forumId = forumId;
    for (const auto& picture : pictures) {
        // The two lists are read in step: a picture without bytes keeps no suffix either.
        auto webp = Utils::dataInWebPWithImage(picture);
        if (!webp) continue;
        // The encoded bytes are copied into the command, which therefore does not depend on the
        // encoder's buffer.
        command->image.emplace_back(webp->begin(), webp->end());
        command->imageSuffixs.emplace_back(kComposerPictureSuffix);
    }
    return command;
}

void MISPostTopicViewController::doPost() {
    // The checks and the command both use the trimmed text. Pictures without text may be posted,
    // but blanks without pictures may not.
    const std::string text = Utils::trim(contentTextView()->text());
    if (text.empty() && images->empty()) {
        Utils::showAlert("写点什么吧");
        return;
    }
    // The length is counted in UTF-16 units, so a character outside the basic plane, such as most
    // emoji, counts as two.
    if (Utils::utf16Length(text) > kMaxTextLength) {
        Utils::showAlert("文本内容太长");
        return;
    }
    // A command sent while the socket is down is dropped without a word: the topic would
    // be lost with the composer, so the composer stays.
    if (!MISMessageHandler::handler()->isConnected()) {
        Utils::showFailedWithMessage("没有连接网络");
        return;
    }
    // The publisher (and the feed's model it holds) goes back to the main thread with the
    // command, and the background block keeps no copy: it is let go where it lives.
    platform::DispatchQueue::global()->async(
        [text, forumId = forumId, pictures = *images, publisher = publisher_]() mutable {
            // The WebP encoding is done here, off the main thread. The block has its own copy of
            // the picture list and does not capture the composer, so closing it or changing its
            // list does not affect the topic.
            auto command = makePublishCommand(text, forumId, pictures);
            platform::DispatchQueue::main()->async(
                [command = std::move(command), publisher = std::move(publisher)] {
                    // With no publisher set, the command is dropped here.
                    if (publisher) publisher(command);
                });
        });
    // The composer closes before the encoding is known to be done. Since doPost runs on the main
    // thread, the publisher's block has to wait its turn there, so block_ is called before the
    // publisher gets the command.
    doCancel();
    // Called only after a post was accepted; cancelling and the failed checks above do not reach
    // it.
    if (block_) block_();
}
