// Publishing from the composer: the checks, the item filled on the next main-queue turn,
// the 0x6103 request in wire order and the two replies.
#include "Notices/MISSendNotificationEditViewController.h"

#include "Core/MISDateUtils.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Notices/MISSendNotificationContentCell.h"
#include "Notices/MISSendNotificationSendToTimeDescCell.h"
#include "Notices/MISSendNotificationSenderCell.h"
#include "Notices/MISSendNotificationTitleCell.h"
#include "Notices/MISSendNotificationTitleSwitchCell.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"
#include "Shell/MISHUD.h"

#include "Platform/DispatchQueue.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>

using namespace platform::ui;

// Only 1 and 2 are tested, so 4 and any other value get the evaluation wording. lostTitle,
// lostText and successText split the same way; a new type needs its own branch in all four.
std::string MISSendNotificationEditViewController::failureText() const {
    if (modelType_ == 1) return "通知发送失败";
    if (modelType_ == 2) return "作业发送失败";
    return "评价发送失败";
}

std::string MISSendNotificationEditViewController::lostTitle() const {
    if (modelType_ == 1) return "通知可能未发送成功";
    if (modelType_ == 2) return "作业可能未发送成功";
    return "评价可能未发送成功";
}

std::string MISSendNotificationEditViewController::lostText() const {
    const char* records = modelType_ == 1 ? "通知记录" : modelType_ == 2 ? "作业记录" : "评价记录";
    // Whether the connection dropped or the server kept silent, the notice may have gone out.
    return std::string("没有收到服务器的答复。请先到“") + records + "”中查看，没有再重新发布。";
}

std::string MISSendNotificationEditViewController::successText() const {
    if (modelType_ == 1) return "通知发送成功";
    if (modelType_ == 2) return "作业发送成功";
    return "评价发送成功";
}

void MISSendNotificationEditViewController::showCheckAlert(const std::string& message) {
    Utils::alertWithTitle(message, "", nullptr, std::string("知道了"))->show();
}

// Publishing runs in a fixed order: the checks, the connection, the wait state, the item, the
// request. A stop at either of the first two leaves the page usable, since the wait display and
// the disabled button come after them. From then on sendLost, sendNoHoEvSuccess or
// sendNoHoEvFailed has to undo both.
void MISSendNotificationEditViewController::postMessage() {
    if (!sendMessageCheck()) return;
    // A request made while the session is down would be dropped without a word and the
    // page would wait for a reply that never comes: say at once that it failed.
    if (!MISMessageHandler::handler()->isConnected()) {
        Utils::showFailedWithMessage(failureText());
        return;
    }
    // Counted only once the checks and the connection test have passed, but before the server has
    // answered: a send that later fails is counted too. Types other than 1, 2 and 4 record
    // nothing.
    if (modelType_ == 1) platform::sdk::Analytics::event(std::string(MISUMEventNotifyReview));
    else if (modelType_ == 2) platform::sdk::Analytics::event(std::string(MISUMEventHomeworkPublish));
    else if (modelType_ == 4) platform::sdk::Analytics::event(std::string(MISUMEventEvaluationPublish));
    MISHUD::showWait(*this);
    // Disabled in this turn, not in the queued one, so a second tap cannot start another send
    // while the item is still waiting to be filled.
    if (publishItem_) publishItem_->setEnabled(false);
    updateToModelWithCompletion(weakAction(this, &MISSendNotificationEditViewController::sendMasterNoticeMessage));
}

// The first check that fails shows its alert and ends the test, so the user sees one message at a
// time. Nothing in the item is changed here.
bool MISSendNotificationEditViewController::sendMessageCheck() {
    view()->endEditing(true);
    if (selectedUsersCount_ == 0) {
        showCheckAlert("发送者不能为空");
        return false;
    }
    // The receiver list and its names each go out in a string field of at most 65,535
    // bytes. A few thousand parents ticked one by one do not fit, and a cut list would
    // leave as broken JSON; a whole class takes one id.
    if (!MISData::fitsUTF8String(receiverIDs_) || !MISData::fitsUTF8String(senderCell()->senderLabel()->text())) {
        showCheckAlert(kTooManyReceivers);
        return false;
    }
    if (modelType_ == 4) {
        const std::string& comment = titleCell()->titleTextField()->text();
        if (comment.empty()) {
            showCheckAlert("评语不能为空");
            return false;
        }
        // Counted in UTF-16 units, not in visible characters: an emoji such as 😀 takes two. A
        // comment exactly at the limit passes.
        if (Utils::utf16Length(comment) > kCommentLimit) {
            showCheckAlert("评语字数不能超过50");
            return false;
        }
        // An evaluation is done here: its text comes from the title field, so the body and the
        // send time below do not concern it.
        return true;
    }
    const std::string& body = contentCell()->contentTextView()->text();
    if (body.empty()) {
        showCheckAlert("正文不能为空");
        return false;
    }
    if (Utils::utf16Length(body) > kBodyLimit) {
        showCheckAlert("正文字数不能超过200");
        return false;
    }
    if (timeToSendCell()->rightSwitch()->isOn()) {
        const auto when = timeToSendDescCell()->date();
        // Only a date that is set and already past stops the send. With no date the item gets no
        // schedule time, and the request's datetime goes out as 0.
        if (when && *when < MISDateUtils::now()) {
            showCheckAlert("定时发送时间要大于当前系统时间");
            return false;
        }
    }
    return true;
}

// Works in two steps: the content type and the hidden tag are set at once, the rest on a later
// main-queue turn, followed by the completion. If the page is gone by then, neither the filling
// nor the completion happens. The voice is not touched, because processVoice has already written
// it into the item.
void MISSendNotificationEditViewController::updateToModelWithCompletion(const std::function<void()>& completion) {
    if (!toModel) toModel = MISNHEDModel::create();
    toModel->contentType = contentType;
    toModel->hiddentag = hidePrexCell()->rightSwitch()->isOn() ? 1 : 0;
    std::weak_ptr<MISSendNotificationEditViewController> weak =
        std::static_pointer_cast<MISSendNotificationEditViewController>(shared_from_this());
    platform::DispatchQueue::main()->async([weak, completion] {
        auto page = weak.lock();
        if (!page) return;
        auto& model = *page->toModel;
        std::optional<platform::Date> when;
        const bool evaluation = page->modelType_ == 4;
        // Stays empty for an evaluation whatever the switch says, and for the other types when the
        // switch is off; an empty value means no scheduled sending.
        if (!evaluation && page->timeToSendCell()->rightSwitch()->isOn()) when = page->timeToSendDescCell()->date();
        model.hiddentag = page->hidePrexCell()->rightSwitch()->isOn() ? 1 : 0;
        if (page->isForword) {
            model.msgId = 0;
            model.clientId = 0;
        }
        model.receivers = page->senderCell()->senderLabel()->text();
        model.receiverIDs = page->receiverIDs_;
        if (evaluation) {
            model.type = 4;
            model.content = page->titleCell()->titleTextField()->text();
            // The item may still hold a schedule or pictures from an earlier filling, and
            // sendMasterNoticeMessage copies whatever it finds there, so an evaluation clears them
            // explicitly.
            model.scheduleTime.reset();
            model.imageSuffixs.clear();
            model.images.clear();
        } else {
            model.type = static_cast<int32_t>(page->modelType_);
            model.content = page->contentCell()->contentTextView()->text();
            model.scheduleTime = when;
            // Suffix i belongs to picture i. processImagesWithCompletion appends to both lists
            // together and deleteImageAtIndex erases the same position in both, so they can be
            // copied separately.
            model.imageSuffixs = page->processedImageSuffixs_;
            // The item survives a failed send and is filled again on the next try. Without this
            // clear, two pictures would become four on the second attempt, with only two suffixes.
            model.images.clear();
            for (const auto& data : page->processedImageDatas_) model.images.emplace_back(data.begin(), data.end());
        }
        if (completion) completion();
    });
}

// Expects the item filled by updateToModelWithCompletion, which calls it as the completion in the
// same turn; the receivers read from the page here are therefore the ones just stored in the item.
// A schedule time of 12.3456 seconds goes out as 12345.
void MISSendNotificationEditViewController::sendMasterNoticeMessage() {
    if (!toModel) return;
    auto request = MISSendNoticeMessageProtocol::create();
    request->sender = MISSetting::sharedSetting()->currentZuqId();
    request->senderName = senderName_;
    request->messageType = toModel->type;
    request->homeworkType = courseType_;
    request->contentType = toModel->contentType;
    request->receiverIDs = receiverIDs_;
    request->receiverName = senderCell()->senderLabel()->text();
    request->memberType = static_cast<int32_t>(memberType);
    request->content.assign(toModel->content.begin(), toModel->content.end());
    // A forward carries no attachments of its own: the server keeps the original's.
    if (oldSendMsgID == 0) {
        // The five attachment fields are set together or not at all; for a forward they keep the
        // values the new request was created with.
        request->imageSuffixs = toModel->imageSuffixs;
        request->image = toModel->images;
        request->voiceSuffix = toModel->voiceSuffix;
        request->voice = toModel->voice;
        request->voiceLength = toModel->voiceLength;
    }
    // Milliseconds, the fraction cut toward zero.
    request->datetime =
        toModel->scheduleTime ? static_cast<int64_t>(std::trunc(toModel->scheduleTime->seconds * 1000)) : 0;
    request->hiddentag = toModel->hiddentag;
    request->isReceipt = 0;
    request->oldSendMsgID = oldSendMsgID;
    std::weak_ptr<MISSendNotificationEditViewController> weak = self();
    // sendWait_ ties the request to its outcome: the two reply handlers test answers against it,
    // and the callback leads to sendLost. The callback holds the page weakly, so a pending request
    // does not keep a closed composer alive.
    MISMessageHandler::handler()->sendMasterNoticeMessageWithProtocol(request, sendWait_, [weak] {
        if (auto page = weak.lock()) page->sendLost();
    });
}

// The outcome is unknown here, so the page neither closes nor reports a failure. The item and the
// fields stay, and the user can publish again after looking at the records.
void MISSendNotificationEditViewController::sendLost() {
    MISHUD::hideWait(*this);
    if (publishItem_) publishItem_->setEnabled(true);
    Utils::alertWithTitle(lostTitle(), lostText(), nullptr, std::string("知道了"))->show();
}

// Every composer hears every answer: only the one that waits takes it.
// Another composer's answer (one sent while this one's waits its turn) is not this one's.
void MISSendNotificationEditViewController::sendNoHoEvSuccess(const platform::Notification&) {
    if (!MISMessageHandler::handler()->isAnswerTo(sendWait_)) return;
    sendWait_.end();
    MISHUD::hideWait(*this);
    if (publishItem_) publishItem_->setEnabled(true);
    // The sent item is finished with; the next filling or voice change creates a new one. The
    // failure handler keeps it instead.
    toModel = nullptr;
    Utils::showSucessWithMessage(successText());
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

// Unlocks the page as a success does but leaves it open with its text, pictures and voice, so the
// user can publish again without entering them anew.
void MISSendNotificationEditViewController::sendNoHoEvFailed(const platform::Notification&) {
    if (!MISMessageHandler::handler()->isAnswerTo(sendWait_)) return;
    sendWait_.end();
    MISHUD::hideWait(*this);
    if (publishItem_) publishItem_->setEnabled(true);
    Utils::showFailedWithMessage(failureText());
}
