#include "Data/Forum/MISForumModel.h"

#include "Core/Notifications.h"
#include "Data/Forum/MISForum.h"
#include "Platform/NotificationCenter.h"
#include "Protocol/Forum/MISForumListProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Store/MISSQLiteHandler.h"

#include <any>

namespace {
// The reply code of the forum list.
constexpr int16_t kForumListReply = 0x4102;
} // namespace

std::shared_ptr<MISForumModel> MISForumModel::initWithDelegate(const std::shared_ptr<MISForumModelDelegate>& delegate) {
    auto model = std::make_shared<MISForumModel>();
    model->delegate = delegate;
    Notifications::observe(model, {
        {MISNotifyForumList, &MISForumModel::forumListNotify},
        {MISNotifyForumRequestFailed, &MISForumModel::forumRequestFailedNotify},
    });
    return model;
}

MISForumModel::~MISForumModel() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISForumModel::requestForums() {
    // A request made without a socket would be dropped unanswered.
    if (MISNetworkMonitor::currentNetworkStatus() == 0 || !MISMessageHandler::handler()->isConnected()) {
        readForumsFromStore();
        return;
    }
    std::weak_ptr<MISForumModel> weak = std::static_pointer_cast<MISForumModel>(shared_from_this());
    MISMessageHandler::handler()->requestForumList(listWait_, [weak] {
        if (auto self = weak.lock()) self->readForumsFromStore();
    });
}

void MISForumModel::readForumsFromStore() {
    forumArray = MISSQLiteHandler::handler()->queryForums();
    if (auto d = delegate.lock()) d->didReceiveForumArray(*this, forumArray);
}

void MISForumModel::forumListNotify(const platform::Notification& notification) {
    // Another forum page's list is that page's to store and show.
    auto reply = Notifications::replyOf<MISForumListProtocol>(notification);
    if (!reply || !MISMessageHandler::handler()->isAnswerTo(listWait_)) return;
    listWait_.end();
    forumArray = reply->forums;
    MISSQLiteHandler::handler()->insertIntoForumWithForums(forumArray);
    readForumsFromStore();
}

void MISForumModel::forumRequestFailedNotify(const platform::Notification& notification) {
    const auto* code = std::any_cast<int16_t>(&notification.object);
    if (!code || *code != kForumListReply || !MISMessageHandler::handler()->isAnswerTo(listWait_)) return;
    listWait_.end();
    readForumsFromStore();
}
