// The detail page: opening, the request, the model from a reply, the rows by kind, the
// title row's texts, the action bar, and the receipts and forward actions.
#include "Notices/MISSendNotificationDetailViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNHEDModel.h"
#include "Data/Notices/MISNoticeReceipt.h"
#include "Notices/MISHomeworkDetailTeacherTitleCell.h"
#include "Notices/MISNoticeDetailContentCell.h"
#include "Notices/MISNoticeDetailGirdImageCell.h"
#include "Notices/MISNoticeDetailTeacherTitleCell.h"
#include "Notices/MISNoticeVoiceContentCell.h"
#include "Notices/MISSendNotificationEditViewController.h"
#include "Notices/MISSendNotificationReceiptViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Shell/MISHUD.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// The only value tested for: the code below treats each other operate type, 0 included, as a
// received item.
constexpr int64_t kDetailSentItem = 1;
// The kinds decide the title, the rows and the buttons. A kind other than these three gets no
// title, and prepareCells leaves its row list as it was.
constexpr int64_t kDetailNoticeKind = 1;
constexpr int64_t kDetailHomeworkKind = 2;
constexpr int64_t kDetailEvaluationKind = 4;

UIColor detailPageGround() { return UIColor::rgb(236, 236, 236); }
UIColor detailScheduledRed() { return UIColor::rgb(242, 102, 103); }
} // namespace

// ---- Making -----------------------------------------------------------------------------------------------------

std::shared_ptr<MISSendNotificationDetailViewController> MISSendNotificationDetailViewController::initWithModelType(
    int64_t modelType, int64_t type, int64_t homeWorkType, int32_t contentType, int64_t messageId) {
    // The kind alone settles the title, so the shorter maker does that part. The other fields have
    // to be in place before the view loads, because viewDidLoad reads the operate type and the id
    // for the read mark and the request.
    auto page = initWithType(modelType);
    page->operateType_ = type;
    page->homeworkType_ = homeWorkType;
    page->contentType_ = contentType;
    page->noticeId_ = messageId;
    return page;
}

std::shared_ptr<MISSendNotificationDetailViewController> MISSendNotificationDetailViewController::initWithType(
    int64_t type) {
    auto page = platform::ui::create<MISSendNotificationDetailViewController>();
    page->modelType_ = type;
    if (type == kDetailNoticeKind) page->setTitle("通知详情");
    else if (type == kDetailHomeworkKind) page->setTitle("作业详情");
    else if (type == kDetailEvaluationKind) page->setTitle("评价详情");
    return page;
}

MISSendNotificationDetailViewController::~MISSendNotificationDetailViewController() {
    // The centre knows the page by its raw address, so the entries have to go before that address
    // can belong to another object.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Opening ----------------------------------------------------------------------------------------------------

void MISSendNotificationDetailViewController::viewDidLoad() {
    // The list is made here and handed over with setTable before the base viewDidLoad runs, so the
    // base class already finds it with its data source and delegate.
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    setTable(list);
    MISTableViewController::viewDidLoad();
    // Listening starts before the request goes out at the end, so no reply can come unheard. The
    // rows are prepared in between, still without a model, so the page has a title and a body row
    // to show while it waits.
    initListens();
    layoutViews();
    prepareCells();
    // Opening a received item is reading it.
    if (operateType_ != kDetailSentItem) MISSQLiteHandler::handler()->updateUnReadWithNoticeMessageId(noticeId_);
    getMessageDetail();
}

void MISSendNotificationDetailViewController::initListens() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MISNoHoEvDetailSuccessNotification,
                       weakAction(this, &MISSendNotificationDetailViewController::getNoticeDetailSuccessNotification));
    center.addObserver(this, MISNoHoEvDetailFailedNotification,
                       weakAction(this, &MISSendNotificationDetailViewController::getNoticeDetailFailedNotification));
}

void MISSendNotificationDetailViewController::layoutViews() {
    view()->setBackgroundColor(detailPageGround());
    const CGRect bounds = view()->bounds();
    auto list = table();
    // A view 667 high leaves the list 667 - 44 = 623. The lower bound of 0 keeps a view shorter
    // than the bar from giving a negative height.
    list->setFrame(CGRect{{0, 0}, {bounds.width(), std::max(0.0, bounds.height() - kActionBarHeight)}});
    list->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    list->setBackgroundColor(detailPageGround());
    list->setTableHeaderView(nullptr);
    list->setTableFooterView(nullptr);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
}

// ---- Rows and buttons -------------------------------------------------------------------------------------------

std::shared_ptr<MISNoticeDetailTeacherTitleCell> MISSendNotificationDetailViewController::noticeTitleCell() {
    // The row getters create on demand and keep the object, so prepareCells can build its list
    // again and again without losing what a row already shows. Calling one just to look makes the
    // row too.
    if (!noticeTitleCell_) noticeTitleCell_ = MISNoticeDetailTeacherTitleCell::create();
    return noticeTitleCell_;
}

std::shared_ptr<MISHomeworkDetailTeacherTitleCell> MISSendNotificationDetailViewController::homeworkTitleCell() {
    if (!homeworkTitleCell_) homeworkTitleCell_ = MISHomeworkDetailTeacherTitleCell::create();
    return homeworkTitleCell_;
}

std::shared_ptr<MISNoticeDetailContentCell> MISSendNotificationDetailViewController::contentCell() {
    if (!contentCell_) contentCell_ = MISNoticeDetailContentCell::create();
    return contentCell_;
}

std::shared_ptr<MISNoticeDetailGirdImageCell> MISSendNotificationDetailViewController::girdImageCell() {
    if (!girdImageCell_) girdImageCell_ = MISNoticeDetailGirdImageCell::create();
    return girdImageCell_;
}

std::shared_ptr<MISNoticeVoiceContentCell> MISSendNotificationDetailViewController::voiceContentCell() {
    if (!voiceContentCell_) {
        voiceContentCell_ = MISNoticeVoiceContentCell::create();
        // Done once, as the row is made: the kept row stays this way through each later rebuild of
        // the list.
        voiceContentCell_->disableEdit();
    }
    return voiceContentCell_;
}

namespace {
// The common look of both bar buttons. Their frames are left to updateActionBar; the flexible top
// margin keeps them at the bottom edge if the view's height changes afterwards.
std::shared_ptr<UIButton> detailActionButton(const std::string& title) {
    auto button = UIButton::create();
    button->setBackgroundImage(Utils::imageWithColor(UIColor::whiteColor()), UIControlStateNormal);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(MISNoticeBaseCell::greenColor(), UIControlStateNormal);
    button->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    return button;
}
} // namespace

std::shared_ptr<UIButton> MISSendNotificationDetailViewController::viewReceiptsBtn() {
    if (!viewReceiptsBtn_) {
        viewReceiptsBtn_ = detailActionButton("查看回执");
        viewReceiptsBtn_->addTarget(weakAction(this, &MISSendNotificationDetailViewController::checkReceiptBtnClicked),
                                    UIControlEventTouchUpInside);
    }
    return viewReceiptsBtn_;
}

std::shared_ptr<UIButton> MISSendNotificationDetailViewController::forwardBtn() {
    if (!forwardBtn_) {
        forwardBtn_ = detailActionButton("转发");
        forwardBtn_->addTarget(weakAction(this, &MISSendNotificationDetailViewController::forwordBtnClicked),
                               UIControlEventTouchUpInside);
    }
    return forwardBtn_;
}

std::shared_ptr<UIView> MISSendNotificationDetailViewController::actionDivider() {
    if (!actionDivider_) {
        actionDivider_ = UIView::create();
        actionDivider_->setBackgroundColor(MISNoticeBaseCell::lineColor());
        // Follows the buttons beside it when the view's height changes.
        actionDivider_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    }
    return actionDivider_;
}

// ---- The request and its replies --------------------------------------------------------------------------------

void MISSendNotificationDetailViewController::getMessageDetail() {
    auto session = MISMessageHandler::handler();
    if (!session->isConnected()) return;
    // From here the overlay is up, and both ways out have to take it down: the success handler and
    // detailFailed each do.
    MISHUD::showWait(*this);
    auto request = MISNoticeDetailProtocol::create();
    request->zuqid = MISSetting::sharedSetting()->currentZuqId();
    // The id goes into just one of the two fields; isReplyForOwnItem compares the same one when
    // the reply comes.
    if (operateType_ == kDetailSentItem) request->sendMessageID = noticeId_;
    else request->recvMessageID = noticeId_;
    // The session is given this callback and may outlast the page. A weak pointer lets a page that
    // was left be destroyed, and the callback then does nothing.
    std::weak_ptr<MISSendNotificationDetailViewController> weak =
        std::static_pointer_cast<MISSendNotificationDetailViewController>(shared_from_this());
    session->getNoticeDetailWithProtocol(request, detailWait_, [weak] {
        if (auto self = weak.lock()) self->detailFailed();
    });
}

std::string MISSendNotificationDetailViewController::getDateWithDate(const std::optional<platform::Date>& date) {
    return Utils::stringFromDate(date, "yyyy-MM-dd HH:mm");
}

std::shared_ptr<MISNHEDModel> MISSendNotificationDetailViewController::modelFromReply(const MISNoticeDetailProtocol& reply,
                                                                                    int64_t homeworkType,
                                                                                    int32_t contentType) {
    // Works from its arguments alone, without a page. The subject and the content type are taken
    // from the caller, since the page knew them before it asked; the rest is copied from the
    // reply.
    auto model = MISNHEDModel::create();
    model->sendMessageID = reply.sendMessageID;
    model->msgId = reply.recvMessageID;
    // The creation time becomes text here, while scheduleTime stays a date and is formatted by
    // fillTitleCell when the item is a scheduled one.
    model->time = getDateWithDate(reply.createtime);
    // A missing content turns into an empty text, so readers of the model need no check. The voice
    // address is handed on as it came, which is why prepareCells tests it for both absent and
    // empty.
    model->content = reply.content.value_or("");
    model->receivers = reply.receiverName;
    model->isReceipt = reply.isReceipt;
    model->isReceiptNum = reply.isReceiptNum;
    model->authorName = reply.senderName;
    model->imgCount = reply.imgCount;
    model->thumbUrls = reply.thumbUrl;
    model->imgUrls = reply.imgUrl;
    model->voiceUrl = reply.voiceUrl;
    model->voiceLength = reply.voiceLength;
    model->isSchedule = static_cast<int8_t>(reply.isSchedule);
    model->scheduleTime = reply.scheduleTime;
    model->systemType = reply.systemType;
    model->noticeReceipts = reply.noticeReceipts;
    model->jobType = static_cast<int32_t>(homeworkType);
    model->contentType = contentType;
    return model;
}

void MISSendNotificationDetailViewController::getNoticeDetailSuccessNotification(const platform::Notification& note) {
    // Every open detail page hears every detail; only the answer to its own request is its.
    if (!MISMessageHandler::handler()->isAnswerTo(detailWait_)) return;
    // The pointer form of any_cast gives null for an object of another type instead of throwing.
    // The wait ends only after all three checks, so a reply turned away here leaves both the wait
    // and the overlay as they were.
    const auto* reply = std::any_cast<std::shared_ptr<MISNoticeDetailProtocol>>(&note.object);
    if (!reply || !*reply || !isReplyForOwnItem(**reply)) return;
    detailWait_.end();
    MISHUD::hideWait(*this);
    showDetail(**reply);
}

void MISSendNotificationDetailViewController::showDetail(const MISNoticeDetailProtocol& reply) {
    // Each reply makes a new model instead of changing the old one, so a composer opened from this
    // page earlier keeps the content it was given.
    model_ = modelFromReply(reply, homeworkType_, contentType_);
    updateUI();
}

void MISSendNotificationDetailViewController::getNoticeDetailFailedNotification(const platform::Notification&) {
    // A refusal names no item: only the answer to this page's own request closes it,
    // not another page's refused request while this one still waits.
    if (!MISMessageHandler::handler()->isAnswerTo(detailWait_)) return;
    // Ended before the page leaves, so the request no longer counts as out when detailFailed runs.
    detailWait_.end();
    detailFailed();
}

bool MISSendNotificationDetailViewController::isReplyForOwnItem(const MISNoticeDetailProtocol& reply) const {
    return (operateType_ == kDetailSentItem ? reply.sendMessageID : reply.recvMessageID) == noticeId_;
}

// The shared end of the failure notification and of the callback given to the session. The overlay
// is taken down while the page is still there to name as its owner, and leaving comes last.
void MISSendNotificationDetailViewController::detailFailed() {
    MISHUD::hideWait(*this);
    Utils::showFailedWithMessage(kFailureText);
    leavePage();
}

// ---- Showing the model ------------------------------------------------------------------------------------------

void MISSendNotificationDetailViewController::updateUI() {
    // The contents are set first and the table is reloaded last, because during the reload the
    // data source reads cells_ and asks each row object for its height. Without a model the body
    // and the receipts are emptied, so nothing of an earlier item stays.
    contentCell()->contentTextView()->setText(model_ ? Utils::shownText(model_->content) : "");
    receiptArr_ = model_ ? model_->noticeReceipts : std::vector<std::shared_ptr<MISNoticeReceipt>>{};
    prepareCells();
    updateSubjectIcon();
    updateActionBar();
    if (isViewLoaded()) table()->reloadData();
}

void MISSendNotificationDetailViewController::updateSubjectIcon() {
    // Checked before the getter is called, since homeworkTitleCell() would otherwise create a row
    // that a page of another kind does not show.
    if (modelType_ != kDetailHomeworkKind || !model_) return;
    homeworkTitleCell()->subjectIcon()->setImage(UIImage::imageNamed(Utils::getHomeworkIconName(model_->jobType)));
}

void MISSendNotificationDetailViewController::prepareCells() {
    // The grid depends on the thumbnails actually received, not on the model's imgCount.
    const size_t pictures = model_ ? model_->thumbUrls.size() : 0;
    const bool voice = model_ && model_->voiceUrl && !model_->voiceUrl->empty();
    // Assigns the list afresh, so a repeated call replaces the rows instead of adding to them.
    // Three thumbnails and a voice give title, body, grid, voice; with neither, just title and
    // body.
    auto withMedia = [&](const std::shared_ptr<MISNoticeBaseCell>& title) {
        cells_ = {title, contentCell()};
        if (pictures > 0) cells_.push_back(girdImageCell());
        if (voice) cells_.push_back(voiceContentCell());
    };
    switch (modelType_) {
    case kDetailNoticeKind: withMedia(noticeTitleCell()); break;
    case kDetailHomeworkKind: withMedia(homeworkTitleCell()); break;
    // An evaluation keeps to its title and body, whatever media the model carries.
    case kDetailEvaluationKind: cells_ = {noticeTitleCell(), contentCell()}; break;
    default: break;
    }
    if (pictures > 0) {
        // The full-size list first: the thumbnails lay the grid out.
        girdImageCell()->setImageURLs(model_->imgUrls);
        girdImageCell()->setThumbImageURLs(model_->thumbUrls);
        // Into the image cache now, so that the photo browser opens without waiting.
        for (const auto& url : model_->imgUrls) ImageLoader::prefetchURL(url, 0);
    }
    if (voice) {
        voiceContentCell()->setVoiceLength(model_->voiceLength);
        // Can be dereferenced without a test: `voice` is true only with a model whose address is
        // present and not empty.
        voiceContentCell()->setFilePath(*model_->voiceUrl);
    }
    // Runs on each rebuild, so the title row has its labels filled both before the first reply and
    // after it.
    fillTitleCell();
}

// The two title rows are different classes with labels of the same use. The labels are picked out
// first, and one piece of code then writes the texts for both.
void MISSendNotificationDetailViewController::fillTitleCell() {
    std::shared_ptr<UILabel> names, time, status, source;
    if (modelType_ == kDetailHomeworkKind) {
        auto row = homeworkTitleCell();
        names = row->titleLabel();
        time = row->timeLabel();
        status = row->statusLabel();
        source = row->sourceLabel();
    } else {
        // Each kind but homework comes here, so an unknown kind also makes a notice title row,
        // although prepareCells does not list it.
        auto row = noticeTitleCell();
        names = row->namesLabel();
        time = row->timeLabel();
        status = row->statusLabel();
        source = row->sourceLabel();
    }
    const std::string t = model_ ? model_->time : "";
    const UIColor green = MISNoticeBaseCell::greenColor();
    if (operateType_ == kDetailSentItem) {
        // Who sent it, or whom it went to, is one line of the row: a long name shows its start.
        names->setText("发送给:" + Utils::shownText(model_ ? model_->receivers : std::string(), Utils::kShownLineLength));
        status->setHidden(false);
        // A scheduled item shows the time it will go out instead of its creation time, in red and
        // marked as waiting.
        if (model_ && model_->isSchedule != 0) {
            time->setText("定时发送时间:" + getDateWithDate(model_->scheduleTime));
            status->setText("待发送");
            time->setTextColor(detailScheduledRed());
            status->setTextColor(detailScheduledRed());
        } else {
            time->setText("时间:" + t);
            status->setText("已发送");
            // The colours are set in both branches because the row is kept: if a later reply says
            // the item has gone out, the red of the scheduled state must not remain.
            time->setTextColor(green);
            status->setTextColor(green);
        }
        return;
    }
    names->setText("来自:" + Utils::shownText(model_ ? model_->authorName : std::string(), Utils::kShownLineLength));
    time->setText("时间:" + t);
    time->setTextColor(green);
    status->setHidden(true);
    // Without a model the text is the same as for system type 0.
    source->setText(model_ && model_->systemType != 0 ? "自平台" : "自App");
}

void MISSendNotificationDetailViewController::updateActionBar() {
    // Taken down before anything else, so each call starts from an empty strip. If the first reply
    // has receipts and the next has none, the buttons of the first would otherwise stay on the
    // page.
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{viewReceiptsBtn(), forwardBtn(), actionDivider()})
        view->removeFromSuperview();
    if (!model_) return;
    const CGRect bounds = view()->bounds();
    // Measured from the list's own frame, so layoutViews has to have run. With a view 667 high and
    // a list ending at 623, the strip starts at 623 and is 44 high.
    const double top = table()->frame().maxY();
    const double height = std::max(0.0, bounds.height() - top);
    // An item with receipts gets both buttons, whatever its kind and whether it was sent or
    // received.
    if (model_->isReceipt != 0) {
        const double half = bounds.width() / 2;
        viewReceiptsBtn()->setFrame(CGRect{{0, top}, {half, height}});
        // Takes the rest of the width rather than a second half, so the two buttons together fill
        // the bar exactly.
        forwardBtn()->setFrame(CGRect{{half, top}, {bounds.width() - half, height}});
        // One device pixel in points: at scale 2 it is 0.5. In a bar 375 wide the half is 187.5,
        // and the divider starts at 187.5 - 0.25 = 187.25, centred on the seam.
        const double pixel = 1 / UIScreen::mainScreen()->scale();
        actionDivider()->setFrame(CGRect{{half - pixel / 2, top}, {pixel, height}});
        view()->addSubview(viewReceiptsBtn());
        view()->addSubview(forwardBtn());
        // Added last, because it overlaps the edges of both buttons and would be covered by them.
        view()->addSubview(actionDivider());
    } else if (operateType_ == kDetailSentItem && modelType_ != kDetailEvaluationKind) {
        // Without receipts only a sent notice or homework can be forwarded, and its button takes
        // the whole width. A received item or an evaluation leaves the strip empty.
        forwardBtn()->setFrame(CGRect{{0, top}, {bounds.width(), height}});
        view()->addSubview(forwardBtn());
    }
}

// ---- Actions ----------------------------------------------------------------------------------------------------

void MISSendNotificationDetailViewController::checkReceiptBtnClicked() {
    auto receipts = MISSendNotificationReceiptViewController::create();
    receipts->setReceiptArr(receiptArr_);
    // Outside a navigation controller there is nowhere to push to, and the tap has no effect.
    if (auto nav = navigationController()) nav->pushViewController(receipts, true);
}

void MISSendNotificationDetailViewController::forwordBtnClicked() {
    // The button is on the page only once there is a model; this covers a call that does not come
    // from the button.
    if (!model_) return;
    // The composer's fields have to be filled before the push. Its viewDidLoad prepares the rows
    // from toModel, and its picture grid reads isForword just once, as it is made.
    auto composer = MISSendNotificationEditViewController::initWithType(modelType_);
    composer->schools = MISMasterNoticeHandler::handler()->masterSchools;
    composer->isForword = true;
    composer->contentType = model_->contentType;
    // The page's own model: the composer takes the forwarded content from it.
    composer->toModel = model_;
    composer->oldSendMsgID = noticeId_;
    if (auto nav = navigationController()) nav->pushViewController(composer, true);
}

// ---- Table ------------------------------------------------------------------------------------------------------

int64_t MISSendNotificationDetailViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(cells_.size());
}

std::shared_ptr<UITableViewCell> MISSendNotificationDetailViewController::cellForRowAtIndexPath(UITableView&,
                                                                                               const NSIndexPath& ip) {
    // The same bounds as in the height method below. An index beyond the list, such as one from
    // before a rebuild to fewer rows, gives no cell and a height of 0.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cells_.size()) return nullptr;
    // The row object itself is handed out, with no reuse, so what was set on it earlier is what
    // the table shows.
    return cells_[static_cast<size_t>(ip.row)];
}

std::optional<double> MISSendNotificationDetailViewController::heightForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cells_.size()) return 0.0;
    return cells_[static_cast<size_t>(ip.row)]->height();
}

void MISSendNotificationDetailViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // The rows have no action on a tap here; this just takes the highlight away.
    tableView.deselectRowAtIndexPath(ip, true);
}
