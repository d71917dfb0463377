#pragma once
// One phone book: people with their mobile numbers, searchable, to call or to invite to
// the phone-book service. Kind 1 is one of the teacher's classes (its entries come with
// the page), kind 2 the school's book, kind 3 the parent-side class book, whose entries
// are teachers and parents told apart by their role.
//
// Each appearance loads the book: kind 1 shows the entries it was given; kinds 2 and 3
// read the store when the book was downloaded on today's phone-book day and otherwise
// ask the server. The refresh button asks the server whatever the day. Replies are
// heard only while the page is on screen, and the page takes only its own book's: the
// entries of its class, the school book or the parent-side book. A reply of another
// book still stamps that book's download day, since the store holds it by then.
//
// A row's invite button asks to confirm, then invites the person; once the server
// agrees the entry keeps today's day (in memory and in the store) and every row that
// shows it, in the book or in the search results, shows it as invited. A person is
// invited at most once a phone-book day. The answer says nothing of whom it is for: it
// answers the oldest invitation still out, so one that got no answer (the connection
// lost, or no answer in time) is given up with kInviteLostText, and a later answer is
// not taken for it.
//
// Every load's overlay ends: with the book, its refusal (the server's text), or as a
// failure (kLoadLostText) when the request was dropped unsent, the connection closed or
// no answer came in time.
//
// The school book asks for the phone-visibility consent when it loads, while none is kept.
#include "Contacts/MISDeviceCall.h"
#include "Contacts/MISPhoneBookTableViewCell.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UISearchDisplayController.h"
#include "Platform/ui/UITableView.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIBarButtonItem;
class UIButton;
} // namespace platform::ui

class MISPhoneBookConsentPanel;
class MISPhoneBookContact;

class MISPhoneBookViewController : public MISViewController,
                                   public platform::ui::UITableViewDataSource,
                                   public platform::ui::UITableViewDelegate,
                                   public platform::ui::UISearchBarDelegate,
                                   public platform::ui::UISearchDisplayDelegate,
                                   public platform::ui::UIAlertViewDelegate,
                                   public MISPhoneBookTableViewCellDelegate {
public:
    using Entries = std::vector<std::shared_ptr<MISPhoneBookContact>>;

    static constexpr double kRowHeight = 60;
    static constexpr double kSearchBarHeight = 44;
    // Dialog tags.
    static constexpr int64_t kTagCall = 1000;
    static constexpr int64_t kTagInvite = 1001;
    // Reuse identifiers of the book's rows and of the search results' rows.
    static constexpr const char* kCellId = "phoneBookCellId";
    static constexpr const char* kSearchCellId = "phoneBookSearchCellId";
    // The device models that cannot call.
    static constexpr const auto& kNoPhoneModels = MISDeviceCall::kNoPhoneModels;
    // Said when a load or an invitation got no answer.
    static constexpr const char* kLoadLostText = "加载失败，请稍后再试";
    static constexpr const char* kInviteLostText = "邀请开通失败，请稍后再试";

    // A page of the kind (MISPhonebookTypeCode) with the title. A class book (kind 1)
    // is the book of MISSetting's currentPBClassId at this moment.
    static std::shared_ptr<MISPhoneBookViewController> initTitle(const std::string& title, int64_t bookType);
    ~MISPhoneBookViewController() override;

    // The table with the search bar as its header, the search display, the title by
    // kind; the school book checks the consent.
    void viewDidLoad() override;
    // Observes the replies, then loads the book.
    void viewDidAppear(bool animated) override;
    // Stops observing.
    void viewDidDisappear(bool animated) override;
    // The refresh button (reLoad).
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Sets the left item again and reloads the table.
    void updateLeftBarButtonItem();

    // ---- State ----------------------------------------------------------------------
    // The kind, 1 to 3.
    int64_t bookType = 0;
    // Kind 1: the class of the book, and its name (the title).
    int64_t classId = 0;
    std::string selectedClassName;
    // The book, sorted by pinyin.
    const Entries& pbContacts() const { return pbContacts_; }
    // Keeps a copy of the list (the same entries) sorted by pinyin.
    void setPbContacts(const Entries& contacts);
    // The entries that match the search text.
    const Entries& pbSearchContacts() const { return pbSearchContacts_; }
    // The entry a call is about, and the one being invited with its row.
    std::shared_ptr<MISPhoneBookContact> currentPbContact;
    std::shared_ptr<MISPhoneBookContact> inviteContact;
    std::optional<platform::ui::NSIndexPath> inviteIndexPath;

    // ---- Views, each made once on first use -----------------------------------------------
    const std::shared_ptr<platform::ui::UITableView>& table();
    const std::shared_ptr<platform::ui::UISearchBar>& searchBar();
    const std::shared_ptr<platform::ui::UISearchDisplayController>& searchController();
    const std::shared_ptr<MISPhoneBookConsentPanel>& consentPanel();

    // ---- Operations -------------------------------------------------------------------
    // Kind 1 reloads; kinds 2 and 3 read the store when the book is of today, else show
    // the wait overlay and ask the server.
    void requestPhoneBook();
    // Without network "没有连接网络"; else the wait overlay and the request of the kind.
    void reLoad();
    // The consent panel over the page, while no choice is kept.
    void showRemindAlertView();
    // A fetch reply: stamps its book; the page's own book becomes the list.
    void updateUI(const platform::Notification& notification);
    // An invitation of this page was accepted: the entry it was sent for is marked and its
    // rows redraw.
    void updateInviteState(const platform::Notification& notification);
    // A refused request: the wait overlay goes and the server's text shows.
    void dismissLoadingWithNotification(const platform::Notification& notification);
    // A refused invitation: the oldest one out is answered; the server's text shows.
    void inviteRefused(const platform::Notification& notification);
    // Filters the book by the text: pinyin, name or mobile contains it, ignoring case
    // and diacritics.
    void filterContentForSearchText(const std::string& searchText);

    // ---- Table, search, dialogs and rows ------------------------------------------------
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void textDidChange(platform::ui::UISearchBar& searchBar, const std::string& searchText) override;
    void clickedButtonAtIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;
    void inviteButtonSelectedWithCell(const platform::ui::NSIndexPath& indexPath,
                                      const std::shared_ptr<MISPhoneBookContact>& contact) override;

private:
    bool isSearchTable(const platform::ui::UITableView& tableView) const;
    // The entry of the row in that table; nullptr out of range.
    std::shared_ptr<MISPhoneBookContact> entryAt(const platform::ui::UITableView& tableView,
                                                 const platform::ui::NSIndexPath& ip) const;
    // The stored invitation day of the entry in this kind's book.
    std::string storedInviteTime(const MISPhoneBookContact& contact) const;
    // Redraws every row of either table that shows the entry.
    void redrawRowsOf(const std::shared_ptr<MISPhoneBookContact>& contact);
    // The entries of the reply when it holds the page's own book; nullptr otherwise.
    const Entries* ownBookIn(const platform::Notification& notification) const;

    Entries pbContacts_;
    Entries pbSearchContacts_;
    // An invitation sent from this page whose answer has not come.
    struct Invitation {
        std::shared_ptr<MISPhoneBookContact> entry;
        std::unique_ptr<MISRequestWait> wait;
    };
    // The overlay, and the request of this page's book, awaited.
    void askForBook();
    void invite(const std::shared_ptr<MISPhoneBookContact>& contact);
    // The invitation whose wait that is was given up.
    void invitationLost(const MISRequestWait* wait);

    // Oldest first.
    std::deque<Invitation> invitationsSent_;
    // Inside the handling of an invitation's answer: the invitation of this page's it
    // answers, or the end.
    std::deque<Invitation>::iterator answeredInvitation();
    MISRequestWait loadWait_;
    std::shared_ptr<platform::ui::UITableView> table_;
    std::shared_ptr<platform::ui::UISearchBar> searchBar_;
    std::shared_ptr<platform::ui::UISearchDisplayController> searchController_;
    std::shared_ptr<MISPhoneBookConsentPanel> consentPanel_;
};
