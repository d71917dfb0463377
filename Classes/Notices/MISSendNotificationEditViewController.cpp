// The composer's page: its rows for the kind or the forward, the receivers row and the
// recipient picker, the homework subject title, the evaluation comment and templates,
// the body's limits and the scheduled sending.
#include "Notices/MISSendNotificationEditViewController.h"

#include "Core/MISDateUtils.h"
#include "Core/MISEmoji.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Notices/MISDatePickerSheet.h"
#include "Notices/MISNoticeVoiceContentCell.h"
#include "Notices/MISSendNotificationAddVoiceCell.h"
#include "Notices/MISSendNotificationContentCell.h"
#include "Notices/MISSendNotificationEvaluateCell.h"
#include "Notices/MISSendNotificationGirdImageCell.h"
#include "Notices/MISSendNotificationSendToTimeDescCell.h"
#include "Notices/MISSendNotificationSenderCell.h"
#include "Notices/MISSendNotificationSubjectsPicker.h"
#include "Notices/MISSendNotificationTitleCell.h"
#include "Notices/MISSendNotificationTitleSwitchCell.h"
#include "Pickers/MISContactsMultiSelectedViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UTF16.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// The label, the arrow and the view that holds them all share this height.
constexpr double kComposerTitleHeight = 44;
constexpr double kComposerArrowWidth = 30;
// How far the table moves up while the body is edited.
constexpr double kComposerBodyScroll = 60;

// The count with its unit: 3 gives "3组" for an administrator and "3人" for others. A missing
// identity counts as not an administrator.
std::string composerCountFormat(int64_t count) {
    const auto identity = MISSetting::sharedSetting()->mutiIdentifyModel;
    const bool admin = identity && identity->isAdmin == 1;
    return std::to_string(count) + (admin ? "组" : "人");
}
} // namespace

// ---- Making ---------------------------------------------------------------------------------------------------

std::shared_ptr<MISSendNotificationEditViewController> MISSendNotificationEditViewController::initWithType(
    int64_t type, const std::string& receiverIDs, const std::string& receiverName, int64_t selectedCount) {
    // The kind has to be set before initControllerTitle, which chooses the title and the starting
    // codes by it. Fields such as toModel, isForword and items are left for the opener, who must
    // fill them before the view loads.
    auto page = platform::ui::create<MISSendNotificationEditViewController>();
    page->modelType_ = type;
    page->receiverIDs_ = receiverIDs;
    page->receiverName_ = receiverName;
    page->selectedUsersCount_ = selectedCount;
    // Looked up once for the account current at this moment; a later change of account does not
    // reach a page already made.
    page->senderName_ = MISSQLiteHandler::handler()->masterNoticeSenderName(MISSetting::sharedSetting()->currentZuqId());
    for (const auto& subject : kMISHomeworkSubjects) page->subjectArr_.emplace_back(subject.title);
    page->initControllerTitle();
    return page;
}

std::shared_ptr<MISSendNotificationEditViewController> MISSendNotificationEditViewController::initWithType(
    int64_t type) {
    return initWithType(type, "", "", 0);
}

MISSendNotificationEditViewController::~MISSendNotificationEditViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<MISSendNotificationEditViewController> MISSendNotificationEditViewController::self() {
    // Works only while a shared pointer owns the page, so it must not be called from the
    // constructor or the destructor.
    return std::static_pointer_cast<MISSendNotificationEditViewController>(shared_from_this());
}

void MISSendNotificationEditViewController::initControllerTitle() {
    if (modelType_ == 1) {
        setTitle("写通知");
    } else if (modelType_ == 2) {
        // The starting subject code. buildNavigationTitleView takes the title from the first entry
        // of the subject list on its own, so a change to that list's order has to keep the two in
        // step.
        courseType_ = 3;
        buildNavigationTitleView();
    } else if (modelType_ == 4) {
        setTitle("写评价");
        // Stands for no template chosen. setTitileTextWithTile compares the tapped index with it,
        // so a real index here would make the first tap on that template count as a second one.
        evaPictureType_ = -1;
    }
}

// Everything starts with a width of 0 or at the left edge, since the title's width is not known
// yet. The call to resizeNavigationTitleView at the end gives the label, the arrow and the holder
// their real places.
void MISSendNotificationEditViewController::buildNavigationTitleView() {
    navigationTitleView_ = UIView::initWithFrame(CGRect{{0, 0}, {0, kComposerTitleHeight}});
    navtitleLabel_ = UILabel::initWithFrame(CGRect{{0, 0}, {0, kComposerTitleHeight}});
    navtitleLabel_->setFont(UIFont::systemFontOfSize(16));
    navtitleLabel_->setTextColor(UIColor::rgb(71, 71, 71));
    navtitleLabel_->setTextAlignment(NSTextAlignment::Center);
    navtitleLabel_->setText(std::string(kMISHomeworkSubjects.front().title));
    navigationTitleView_->addSubview(navtitleLabel_);
    auto arrow = UIImageView::initWithFrame(CGRect{{0, 0}, {kComposerArrowWidth, kComposerTitleHeight}});
    arrow->setImage(UIImage::imageNamed("MISNotification.bundle/MISSelectHomeworkDownArrow"));
    arrow->setContentMode(UIViewContentMode::Center);
    // The arrow is kept in no field; resizeNavigationTitleView finds it again by this tag.
    arrow->setTag(1);
    navigationTitleView_->addSubview(arrow);
    navigationTitleView_->setUserInteractionEnabled(true);
    // The page holds the title view, which holds the recognizer and this closure. A strong pointer
    // in it would close the circle and keep the page alive for good.
    std::weak_ptr<MISSendNotificationEditViewController> weak = self();
    navigationTitleView_->addGestureRecognizer(UITapGestureRecognizer::initWithTarget([weak](UIGestureRecognizer&) {
        if (auto page = weak.lock()) page->selectSubject();
    }));
    resizeNavigationTitleView();
}

void MISSendNotificationEditViewController::resizeNavigationTitleView() {
    // Measured against a width far larger than a title needs, so the text gets its natural width.
    // If that is 32, the arrow starts at 32 and the holder is 32 + 30 = 62 wide.
    const double labelWidth = navtitleLabel_->sizeThatFits(CGSize{1000, kComposerTitleHeight}).width;
    navtitleLabel_->setFrame(CGRect{{0, 0}, {labelWidth, kComposerTitleHeight}});
    if (auto arrow = navigationTitleView_->viewWithTag(1))
        arrow->setFrame(CGRect{{labelWidth, 0}, {kComposerArrowWidth, kComposerTitleHeight}});
    navigationTitleView_->setFrame(CGRect{{0, 0}, {labelWidth + kComposerArrowWidth, kComposerTitleHeight}});
    // Given again, so the bar lays the new width out.
    navigationItem()->setTitleView(navigationTitleView_);
}

void MISSendNotificationEditViewController::selectSubject() {
    auto picker = MISSendNotificationSubjectsPicker::create();
    picker->setSubjectArr(subjectArr_);
    std::weak_ptr<MISSendNotificationEditViewController> weak = self();
    // Brings the title and its code back together, and setSubject stores both. If the page has
    // gone by then, the choice is dropped.
    picker->selectedBlock = [weak](const std::string& title, int64_t code) {
        if (auto page = weak.lock()) page->setSubject(title, static_cast<int32_t>(code));
    };
    picker->show();
}

void MISSendNotificationEditViewController::setSubject(const std::string& title, int32_t code) {
    // Only a homework page builds this label. For another kind the call changes nothing, the code
    // included.
    if (!navtitleLabel_) return;
    navtitleLabel_->setText(title);
    courseType_ = code;
    resizeNavigationTitleView();
}

// ---- Life cycle ---------------------------------------------------------------------------------------------

std::shared_ptr<UIBarButtonItem> MISSendNotificationEditViewController::rightBarButtonItem() {
    if (!publishItem_)
        publishItem_ = UIBarButtonItem::initWithTitle("发布", UIBarButtonItemStyle::Plain,
                                                      weakAction(this, &MISSendNotificationEditViewController::postMessage));
    return publishItem_;
}

void MISSendNotificationEditViewController::viewDidLoad() {
    // The base class goes first here, because table() is used directly after it.
    MISTableViewController::viewDidLoad();
    auto list = table();
    list->setFrame(view()->bounds());
    list->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    list->setTableHeaderView(nullptr);
    list->setTableFooterView(nullptr);
    // Reads toModel, and through the grid row isForword too, so a value set after the view has
    // loaded no longer shapes the rows.
    prepareCells();
    initSetting();
}

void MISSendNotificationEditViewController::initSetting() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MISSendNoHoEvSuccessNotification,
                       weakAction(this, &MISSendNotificationEditViewController::sendNoHoEvSuccess));
    center.addObserver(this, MISSendNoHoEvFailedNotification,
                       weakAction(this, &MISSendNotificationEditViewController::sendNoHoEvFailed));
    // This one is not tied to a particular field, which is why textFiledEditChanged compares the
    // sender with its own before acting.
    center.addObserver(this, UITextFieldTextDidChangeNotification,
                       weakAction(this, &MISSendNotificationEditViewController::textFiledEditChanged));
}

// Two ways to fill the page. Without toModel the rows are empty and the receivers are those given
// when the page was made; with it, they are filled from the forwarded item. An evaluation has its
// own three rows in both cases.
void MISSendNotificationEditViewController::prepareCells() {
    cells_.clear();
    if (!toModel) {
        if (modelType_ == 4) {
            cells_ = {senderCell(), titleCell(), evaluateCell()};
        } else {
            // The row for the chosen time is not in the list yet; switchSentToTime puts it in when
            // the switch goes on.
            cells_ = {senderCell(), contentCell(), hidePrexCell(), timeToSendCell(), addVoiceCell(), girdImageCell()};
        }
        updateSenderCell();
        return;
    }
    if (modelType_ == 4) {
        cells_ = {senderCell(), titleCell(), evaluateCell()};
        // A forward hands over no more than a comment can hold, its start: a long item
        // laid out whole would hold the page, and could never be sent as it stands.
        titleCell()->titleTextField()->setText(Utils::utf16Prefix(toModel->content, kCommentLimit));
        // The forwarded item's receivers show until new ones are chosen, on one line.
        senderCell()->senderLabel()->setText(Utils::shownText(toModel->receivers, Utils::kShownLineLength));
        // For an evaluation the model's jobType serves as the index of the chosen template, not as
        // a homework subject.
        evaluateCell()->setCurrentIndex(toModel->jobType);
        return;
    }
    if (modelType_ == 2) {
        const int32_t code = toModel->jobType;
        // A code of no subject keeps its code and shows the "other" title (code 0).
        std::string title(kMISHomeworkSubjects.back().title);
        for (const auto& subject : kMISHomeworkSubjects)
            if (subject.code == code) title = subject.title;
        // The label this needs was already built by initControllerTitle, as the page was made for
        // homework.
        setSubject(title, code);
    }
    // The first four rows are fixed; the voice row and the pictures follow below, so the order is
    // the same as for a new item.
    cells_ = {senderCell(), contentCell(), hidePrexCell(), timeToSendCell()};
    // The old receivers are not shown for a notice or homework, unlike for an evaluation above.
    senderCell()->senderLabel()->setText("");
    auto body = contentCell();
    // The body takes what it can send, the start of the forwarded text (see the comment's).
    const std::string forwarded = Utils::utf16Prefix(toModel->content, kBodyLimit);
    body->contentTextView()->setText(forwarded);
    // The row set its hint and counter when it was made, before this text arrived, so both are
    // brought in line by hand. A forwarded text of 37 units hides the hint and gives "37/200".
    if (!forwarded.empty()) body->remarkLabel()->setAlpha(0);
    body->coutLabel()->setText(std::to_string(Utils::utf16Length(forwarded)) + "/200");
    hidePrexCell()->rightSwitch()->setOn(toModel->hiddentag != 0);
    if (toModel->voiceUrl && !toModel->voiceUrl->empty()) {
        auto voice = voiceContentCell();
        voice->setVoiceLength(toModel->voiceLength);
        voice->setFilePath(*toModel->voiceUrl);
        // Locks the row, so the forwarded voice cannot be removed from it by a tap.
        voice->disableEdit();
        cells_.push_back(voice);
    } else {
        // Either the voice itself or the row that offers to record one is in the list, not both.
        cells_.push_back(addVoiceCell());
    }
    // Decided by the item's picture count, while the pictures shown come from its address lists.
    // The full-size list is given before the thumbnails, as on the detail page.
    if (toModel->imgCount > 0) {
        girdImageCell()->setImageURLs(toModel->imgUrls);
        girdImageCell()->setThumbImageURLs(toModel->thumbUrls);
        // The forwarded pictures start out as the page's selection, by their full-size addresses.
        selectedImagePaths_ = toModel->imgUrls;
    }
    // Added even without pictures, since the same row carries the action for adding them.
    cells_.push_back(girdImageCell());
}

// ---- Rows -----------------------------------------------------------------------------------------------------

std::shared_ptr<MISSendNotificationSenderCell> MISSendNotificationEditViewController::senderCell() {
    if (!senderCell_) {
        senderCell_ = MISSendNotificationSenderCell::create();
        // didSelectRowAtIndexPath tells the rows apart by such tags, so each row gets its own as
        // it is made.
        senderCell_->setTag(kSenderTag);
    }
    return senderCell_;
}

std::shared_ptr<MISSendNotificationTitleCell> MISSendNotificationEditViewController::titleCell() {
    if (!titleCell_) {
        titleCell_ = MISSendNotificationTitleCell::create();
        titleCell_->setTag(kTitleTag);
        // The page hears when editing starts and ends here; the changes to the text come by
        // notification instead.
        titleCell_->titleTextField()->setDelegate(sharedAs<UITextFieldDelegate>(this));
        // Only an evaluation uses the row for a comment. The placeholder merely tells the limit;
        // the cut itself is made in textFiledEditChanged.
        if (modelType_ == 4) {
            titleCell_->titleLabel()->setText("评语:");
            titleCell_->titleTextField()->setPlaceholder("评语不多于50个字");
        }
    }
    return titleCell_;
}

std::shared_ptr<MISSendNotificationContentCell> MISSendNotificationEditViewController::contentCell() {
    if (!contentCell_) {
        contentCell_ = MISSendNotificationContentCell::create();
        contentCell_->setTag(kContentTag);
        // Brings the text view's editing callbacks to the page, which keeps the hint, the counter
        // and the length limit with them.
        contentCell_->contentTextView()->setDelegate(sharedAs<UITextViewDelegate>(this));
    }
    return contentCell_;
}

std::shared_ptr<MISSendNotificationTitleSwitchCell> MISSendNotificationEditViewController::hidePrexCell() {
    if (!hidePrexCell_) {
        hidePrexCell_ = MISSendNotificationTitleSwitchCell::create();
        hidePrexCell_->setTag(kHidePrexTag);
        hidePrexCell_->titleLabel()->setText("是否隐藏前缀");
    }
    return hidePrexCell_;
}

std::shared_ptr<MISSendNotificationTitleSwitchCell> MISSendNotificationEditViewController::timeToSendCell() {
    if (!timeToSendCell_) {
        timeToSendCell_ = MISSendNotificationTitleSwitchCell::create();
        timeToSendCell_->setTag(kTimeToSendTag);
        timeToSendCell_->titleLabel()->setText("定时发送");
        // Of the two switch rows only this one gets an action here, because turning it changes the
        // list of rows.
        timeToSendCell_->rightSwitch()->addTarget(
            weakAction(this, &MISSendNotificationEditViewController::switchSentToTime), UIControlEventValueChanged);
    }
    return timeToSendCell_;
}

std::shared_ptr<MISSendNotificationSendToTimeDescCell> MISSendNotificationEditViewController::timeToSendDescCell() {
    if (!timeToSendDescCell_) {
        timeToSendDescCell_ = MISSendNotificationSendToTimeDescCell::create();
        timeToSendDescCell_->setTag(kTimeToSendDescTag);
    }
    return timeToSendDescCell_;
}

std::shared_ptr<MISSendNotificationAddVoiceCell> MISSendNotificationEditViewController::addVoiceCell() {
    if (!addVoiceCell_) {
        addVoiceCell_ = MISSendNotificationAddVoiceCell::create();
        addVoiceCell_->setTag(kAddVoiceTag);
    }
    return addVoiceCell_;
}

std::shared_ptr<MISNoticeVoiceContentCell> MISSendNotificationEditViewController::voiceContentCell() {
    if (!voiceContentCell_) {
        voiceContentCell_ = MISNoticeVoiceContentCell::create();
        voiceContentCell_->setTag(kVoiceContentTag);
        voiceContentCell_->deleteBlock = weakAction(this, &MISSendNotificationEditViewController::deleteVoiceContent);
    }
    return voiceContentCell_;
}

std::shared_ptr<MISSendNotificationGirdImageCell> MISSendNotificationEditViewController::girdImageCell() {
    if (!girdImageCell_) {
        girdImageCell_ = MISSendNotificationGirdImageCell::create();
        girdImageCell_->setTag(kGirdImageTag);
        // Read just once, as the row is made: isForword has to be set before the first call of
        // this method.
        girdImageCell_->setIsForword(isForword);
        // The grid begins without pictures; for a forward, prepareCells gives it the item's
        // pictures afterwards.
        girdImageCell_->setThumbImageURLs({});
        girdImageCell_->addImageBlock = weakAction(this, &MISSendNotificationEditViewController::addImage);
        girdImageCell_->deleteImageBlock = weakAction(this, &MISSendNotificationEditViewController::deleteImageAtIndex);
        girdImageCell_->viewImageBlock = weakAction(this, &MISSendNotificationEditViewController::viewImageAtIndex);
    }
    return girdImageCell_;
}

std::shared_ptr<MISSendNotificationEvaluateCell> MISSendNotificationEditViewController::evaluateCell() {
    if (!evaluateCell_) {
        evaluateCell_ = MISSendNotificationEvaluateCell::create();
        evaluateCell_->setTag(kEvaluateTag);
        // A tap on a template arrives in setTitileTextWithTile with its text and index.
        evaluateCell_->selectedBlock = weakAction(this, &MISSendNotificationEditViewController::setTitileTextWithTile);
    }
    return evaluateCell_;
}

std::optional<size_t> MISSendNotificationEditViewController::indexOfCell(
    const std::shared_ptr<MISNoticeBaseCell>& cell) const {
    // Compares the objects, not their contents. That is enough because each row is made once and
    // kept, and the position found is also the row number in the table's section 0.
    auto it = std::find(cells_.begin(), cells_.end(), cell);
    if (it == cells_.end()) return std::nullopt;
    return static_cast<size_t>(it - cells_.begin());
}

// Exchanges one row for another at the same place. The count and the other rows' positions stay
// the same, so a reload of that one row is enough; if the current row is not in the list, nothing
// happens.
void MISSendNotificationEditViewController::replaceCell(const std::shared_ptr<MISNoticeBaseCell>& current,
                                                        const std::shared_ptr<MISNoticeBaseCell>& replacement) {
    const auto at = indexOfCell(current);
    if (!at) return;
    // The list changes before the table is told, because the reload asks cellForRowAtIndexPath for
    // the new row.
    cells_[*at] = replacement;
    if (isViewLoaded())
        table()->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(static_cast<int64_t>(*at), 0)},
                                        UITableViewRowAnimation::None);
}

// ---- Table ----------------------------------------------------------------------------------------------------

int64_t MISSendNotificationEditViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(cells_.size());
}

std::shared_ptr<UITableViewCell> MISSendNotificationEditViewController::cellForRowAtIndexPath(UITableView&,
                                                                                             const NSIndexPath& ip) {
    // An index outside the list throws here instead of reading past the end; a negative row
    // becomes a huge number in the cast and is caught as well.
    return cells_.at(static_cast<size_t>(ip.row));
}

std::optional<double> MISSendNotificationEditViewController::heightForRowAtIndexPath(UITableView&,
                                                                                     const NSIndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cells_.size()) return 0.0;
    return cells_[static_cast<size_t>(ip.row)]->height();
}

void MISSendNotificationEditViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cells_.size()) return;
    // Goes by tag and not by position, because positions move: the add-voice row of a new notice
    // is at 4, and at 5 once the row for the chosen time is shown above it.
    switch (cells_[static_cast<size_t>(ip.row)]->tag()) {
    case kAddVoiceTag: addVoice(); break;
    case kTimeToSendDescTag: addTimeToSend(); break;
    case kSenderTag: reSelectedSender(); break;
    default: break;
    }
}

void MISSendNotificationEditViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) {
    MISTableViewController::scrollViewDidEndDragging(scrollView, decelerate);
    // The page is also the body text view's delegate, and a text view scrolls too. Without this
    // test, dragging inside the body would close the keyboard on the teacher.
    if (&scrollView == table().get()) view()->endEditing(true);
}

// ---- Receivers ------------------------------------------------------------------------------------------------

void MISSendNotificationEditViewController::updateSenderCell() {
    // For the first filling: these are the names the page was made with. A later choice writes its
    // names straight to the label and leaves receiverName_ alone.
    senderCell()->senderLabel()->setText(receiverName_);
    updateSenderCountLabel();
}

void MISSendNotificationEditViewController::updateSenderCountLabel() {
    senderCell()->senderCountLabel()->setText(composerCountFormat(selectedUsersCount_));
}

void MISSendNotificationEditViewController::reSelectedSender() {
    // Opened with the lists and the member kind the page holds now, which the second callback
    // below renews, so each visit starts from the last choice.
    auto picker = MISContactsMultiSelectedViewController::initWithItems(items, schools, memberType);
    picker->isForword = isForword;
    picker->setModelType(modelType_);
    std::weak_ptr<MISSendNotificationEditViewController> weak = self();
    // The first of two results: the ids and names as texts, with the count. The weak pointer lets
    // the page go even if the picker still holds the closure.
    picker->selectedBlock = [weak](const std::string& ids, const std::string& names, int64_t count, uint64_t kind) {
        auto page = weak.lock();
        if (!page) return;
        page->receiverIDs_ = ids;
        // Has to be stored before updateSenderCountLabel, which reads the count from this field.
        page->selectedUsersCount_ = count;
        page->senderCell()->senderLabel()->setText(names);
        page->memberType = kind;
        page->updateSenderCountLabel();
    };
    // The second result: the chosen items themselves, kept for the next opening of the picker.
    picker->ReSelectedUserCompletion = [weak](const ItemList& chosen, const ItemList& tops, uint64_t kind) {
        auto page = weak.lock();
        if (!page) return;
        page->items = chosen;
        page->schools = tops;
        page->memberType = kind;
        // Optional, so it is tested first. It is told after the fields are renewed and receives
        // the new values.
        if (page->SelectedUserCompletion) page->SelectedUserCompletion(page->items, page->memberType);
    };
    if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

// ---- Evaluation comment and templates -----------------------------------------------------------------------

void MISSendNotificationEditViewController::setTitileTextWithTile(const std::string& text, int64_t index) {
    auto field = titleCell()->titleTextField();
    // A second tap on the chosen template takes it back: the field is emptied, whatever it holds,
    // and no template is chosen.
    if (index == evaPictureType_) {
        field->setText("");
        evaPictureType_ = -1;
        return;
    }
    // The choice is recorded even when the text below is not used.
    evaPictureType_ = static_cast<int32_t>(index);
    // A typed comment is not overwritten. Say template 0 fills the field and the teacher then
    // types: a tap on 2 changes just the choice. Once the field is emptied, a tap on 1 puts its
    // text in and clears the flag, so the next template may replace it again.
    if (isEdited_) {
        if (field->text().empty()) {
            field->setText(text);
            isEdited_ = false;
        }
    } else {
        field->setText(text);
    }
}

void MISSendNotificationEditViewController::textFiledEditChanged(const platform::Notification& note) {
    // Uses the member and not the getter, which would create the row on a page that has none.
    auto field = titleCell_ ? titleCell_->titleTextField() : nullptr;
    if (!field || !note.object.has_value()) return;
    const auto* sender = std::any_cast<std::shared_ptr<UITextField>>(&note.object);
    // Other text fields post the same notification, and their edits are not this page's concern.
    if (!sender || *sender != field) return;
    // Set before the tests below, so typing counts even while a syllable is being composed or the
    // text is within the limit.
    if (modelType_ == 4) isEdited_ = true;
    // Nothing is cut while a syllable is being composed.
    if (UITextInputMode::primaryLanguage() == "zh-Hans" && field->markedRange()) return;
    if (Utils::utf16Length(field->text()) <= kCommentLimit) return;
    // Read before the text is replaced, as setting a new text may move the caret.
    const NSRange selected = field->selectedRange();
    // The cut falls before a character that would cross the limit, never inside it.
    const std::string cut = Utils::utf16Prefix(field->text(), kCommentLimit);
    field->setText(cut);
    const size_t length = Utils::utf16Length(cut);
    // Keeps the old selection inside the shortened text. For a text cut to 50, a caret at 53 goes
    // to 50, and a selection of 5 from 48 becomes 2 from 48.
    const size_t location = std::min(selected.location, length);
    field->setSelectedRange(NSRange{location, std::min(selected.length, length - location)});
}

void MISSendNotificationEditViewController::textFieldDidBeginEditing(UITextField& textField) {
    if (!titleCell_ || &textField != titleCell_->titleTextField().get()) return;
    // Back to the top, so that the receivers row lies exactly where the cover is placed.
    table()->setContentOffset(CGPoint{0, 0}, true);
    // A clear view in the page, not in the table, over the receivers row. While the comment is
    // edited it takes the taps there, so the recipient picker does not open.
    if (!senderCover_) {
        senderCover_ = UIView::initWithFrame(CGRect{{0, 0}, senderCell()->bounds().size});
        senderCover_->setBackgroundColor(UIColor::clearColor());
    }
    view()->addSubview(senderCover_);
}

void MISSendNotificationEditViewController::textFieldDidEndEditing(UITextField& textField) {
    if (!titleCell_ || &textField != titleCell_->titleTextField().get()) return;
    if (senderCover_) senderCover_->removeFromSuperview();
    // Dropped as well, so the next edit makes a cover with the size the receivers row has then.
    senderCover_ = nullptr;
}

// ---- Body -------------------------------------------------------------------------------------------------------

void MISSendNotificationEditViewController::textViewDidBeginEditing(UITextView& textView) {
    // Compared by address, and with the member first, so a page without a body row does not create
    // one here.
    if (!contentCell_ || &textView != contentCell_->contentTextView().get()) return;
    table()->setContentOffset(CGPoint{0, kComposerBodyScroll}, true);
}

void MISSendNotificationEditViewController::textViewDidEndEditing(UITextView& textView) {
    if (!contentCell_ || &textView != contentCell_->contentTextView().get()) return;
    table()->setContentOffset(CGPoint{0, 0}, true);
}

void MISSendNotificationEditViewController::textViewDidChange(UITextView& textView) {
    if (!contentCell_ || &textView != contentCell_->contentTextView().get()) return;
    // Both the hint and the limit go by the text without its emoji.
    const std::string plain = MISEmoji::stringByReplacingEmojiWithString(textView.text(), "");
    contentCell_->remarkLabel()->setHidden(!plain.empty());
    // While a syllable is still being composed the text is provisional, so neither the cut nor the
    // counter runs; the hint above is already up to date.
    if (textView.markedRange()) return;
    if (Utils::utf16Length(plain) > kBodyLimit) {
        // Taken before setText, which may move the caret. The replacement is made from the text
        // without emoji, so a text over the limit loses them along with its end.
        const NSRange selected = textView.selectedRange();
        textView.setText(Utils::utf16Prefix(plain, kBodyLimit));
        // Only a plain caret before the limit is put back. A range, or a caret at or beyond the
        // limit, might no longer fit the shorter text and stays where setText leaves it.
        if (selected.length == 0 && selected.location < kBodyLimit) textView.setSelectedRange(selected);
    }
    contentCell_->coutLabel()->setText(std::to_string(Utils::utf16Length(textView.text())) + "/200");
}

// ---- Scheduled sending ----------------------------------------------------------------------------------------

void MISSendNotificationEditViewController::switchSentToTime() {
    // Ends any editing before the rows move.
    view()->endEditing(true);
    const auto at = indexOfCell(timeToSendCell());
    if (!at) return;
    // The chosen time belongs directly under its switch: with the switch at 3, its row goes in at
    // 4 and pushes the voice and picture rows to 5 and 6.
    const size_t row = *at + 1;
    const bool on = timeToSendCell()->rightSwitch()->isOn();
    // Asked of the list, not of the switch, so an event that changes nothing neither adds the row
    // twice nor removes a wrong one.
    const bool shown = indexOfCell(timeToSendDescCell()).has_value();
    const NSIndexPath path = NSIndexPath::indexPathForRow(static_cast<int64_t>(row), 0);
    if (on && !shown) {
        // The list changes first: after an insertion or a deletion the table checks its row count
        // against numberOfRowsInSection, and the two have to agree.
        cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(row), timeToSendDescCell());
        if (isViewLoaded()) table()->insertRowsAtIndexPaths({path}, UITableViewRowAnimation::Fade);
    } else if (!on && shown) {
        // Erased by position, which holds because the row is inserted nowhere but right under the
        // switch. The row object is kept with its date, so turning the switch on again shows the
        // same time.
        cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(row));
        if (isViewLoaded()) table()->deleteRowsAtIndexPaths({path}, UITableViewRowAnimation::Fade);
    }
}

void MISSendNotificationEditViewController::addTimeToSend() {
    view()->endEditing(true);
    auto sheet = MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode::DateAndTime);
    // Taken once, so the lower bound of the sheet and the test of the held date use the same
    // moment.
    const platform::Date now = MISDateUtils::now();
    sheet->setMinDate(now);
    sheet->setMaxDate(MISDateUtils::dateAfterNowDay(kScheduleHours));
    const auto held = timeToSendDescCell()->date();
    // A date chosen earlier may have passed meanwhile and would lie below the sheet's lower bound;
    // then the sheet keeps its own starting date.
    if (held && *held > now) sheet->setDate(held);
    std::weak_ptr<MISSendNotificationEditViewController> weak = self();
    // The date is stored in the row itself, which is also where the next opening looks for it.
    sheet->setDateBlock([weak](platform::Date date) {
        if (auto page = weak.lock()) page->timeToSendDescCell()->setDate(date);
    });
    sheet->show();
}

// ---- Content type ---------------------------------------------------------------------------------------------

void MISSendNotificationEditViewController::updateContentType() {
    // Judged by what the grid holds at the moment of the call, so it has to run after the last
    // change to the pictures.
    const bool pictures = !girdImageCell()->imageURLs().empty();
    // Only a voice the item carries counts: an unreadable recording sends none.
    const bool voice = toModel && !toModel->voice.empty();
    // Both together are tested first, or the voice test would take that case: pictures with a
    // voice give 4, a voice alone 3, pictures alone 2, text alone 1.
    if (pictures && voice) contentType = 4;
    else if (voice) contentType = 3;
    else if (pictures) contentType = 2;
    else contentType = 1;
}
