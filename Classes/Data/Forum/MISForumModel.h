#pragma once
// The request model of the forum list screen: the forums of the signed-in user, as the
// store holds them after the server's last list.
//
// Every instance hears every forum-list reply and takes only the answer to its own
// request (the session says which request a reply answers): the store is replaced by
// the reply's forums and the delegate gets them as read back. Without a way to the
// server (no network, or no socket), and when its list is refused, the delegate gets
// the stored forums at once; so it does when the list will not come (the connection
// closed, or the server kept silent).
#include "Protocol/MISRequestWait.h"
#include "Shell/MISModel.h"

#include <memory>
#include <vector>

namespace platform {
struct Notification;
}

class MISForum;
class MISForumModel;

class MISForumModelDelegate : public MISModelDelegate {
public:
    // The forums as the store holds them.
    virtual void didReceiveForumArray(MISForumModel& model, const std::vector<std::shared_ptr<MISForum>>& forumArray) {
        (void)model;
        (void)forumArray;
    }
};

class MISForumModel : public MISModel {
public:
    using Forums = std::vector<std::shared_ptr<MISForum>>;

    // Stores the delegate and observes the forum-list replies.
    static std::shared_ptr<MISForumModel> initWithDelegate(const std::shared_ptr<MISForumModelDelegate>& delegate);
    ~MISForumModel() override;

    // The forums last read from the store.
    Forums forumArray;
    // The forum list screen (the base's delegate is not used).
    std::weak_ptr<MISForumModelDelegate> delegate;

    // Asks the server for the list (0x4101); without network or socket, answers from
    // the store at once.
    void requestForums();

private:
    // Every stored forum becomes forumArray and goes to the delegate.
    void readForumsFromStore();
    void forumListNotify(const platform::Notification& notification);
    void forumRequestFailedNotify(const platform::Notification& notification);

    // This model's list request.
    MISRequestWait listWait_;
};
