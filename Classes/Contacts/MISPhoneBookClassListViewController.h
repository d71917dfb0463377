#pragma once
// The class phone-book list ("班级电话本"): the teacher's classes that have a phone book;
// a class opens its book (a class phone book page). The list and each class's entries
// are kept in the store and asked of the server at most once per phone-book day; the
// refresh button asks for the list whatever the day.
//
// Opening a class records it as MISSetting's currentPBClassId (the class the book's
// refresh asks for). Replies are heard only while the list is on screen; an entries
// reply opens a book only when it answers the class being opened (its classId), and
// stamps its own class's download day in any case.
//
// Every request's overlay ends: with its reply, its refusal (the server's text), or as a
// failure (kLoadLostText) when the request was dropped unsent, the connection closed or
// no answer came in time; the list and its classes answer taps again.
//
// The first time for a phone number it asks for the phone-visibility consent.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISViewController.h"

#include "Platform/ui/UITableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIBarButtonItem;
}

class MISClassInfo;
class MISPhoneBookConsentPanel;
class MISPhoneBookContact;

class MISPhoneBookClassListViewController : public MISViewController,
                                            public platform::ui::UITableViewDataSource,
                                            public platform::ui::UITableViewDelegate {
public:
    static constexpr double kRowHeight = 60;
    static constexpr const char* kCellId = "pbClassesCellId";
    // Said when a request got no answer.
    static constexpr const char* kLoadLostText = "加载失败，请稍后再试";

    // Titled "班级电话本".
    static std::shared_ptr<MISPhoneBookClassListViewController> create();
    ~MISPhoneBookClassListViewController() override;

    // The list, then the consent check.
    void viewDidLoad() override;
    // Observes the class-book replies, then loads the list.
    void viewDidAppear(bool animated) override;
    // Stops observing.
    void viewDidDisappear(bool animated) override;
    // The refresh button (reLoad).
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;

    // ---- State ----------------------------------------------------------------------
    std::vector<std::shared_ptr<MISClassInfo>> pbClasses;
    // The entries of the class being opened, and its name.
    std::vector<std::shared_ptr<MISPhoneBookContact>> pbContacts;
    std::string selectedClassName;

    const std::shared_ptr<platform::ui::UITableView>& classTable();
    const std::shared_ptr<MISPhoneBookConsentPanel>& consentPanel();

    // ---- Operations -------------------------------------------------------------------
    // The stored list when it is of today, else the wait overlay and the request (0).
    void requestPhoneBook();
    // Without network "没有连接网络"; else the wait overlay and the list's request.
    void reLoad();
    // The consent panel over the page, while no choice is kept.
    void showRemindAlertView();
    // Pushes the class's book with the entries; none: "您查询的班级没有联系人".
    void goPhoneBookPageWithContacts(const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts);
    // A class-book reply: the list, or the entries of the class being opened.
    void updateUI(const platform::Notification& notification);
    // A refused request: the wait overlay goes and the server's text shows.
    void dismissLoadingWithNotification(const platform::Notification& notification);

    // ---- Table ------------------------------------------------------------------------
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    // Opens the class: from the store when its book is of today, else from the server
    // (online only; offline the row stays selected under "没有连接网络").
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    std::shared_ptr<platform::ui::UITableView> classTable_;
    std::shared_ptr<MISPhoneBookConsentPanel> consentPanel_;
    // The wait of the request under the overlay: the list, or the class being opened.
    MISRequestWait loadWait_;
    // The overlay, and the request of the class list (0) or a class's entries, awaited.
    void askForBook(int64_t classId);
};
