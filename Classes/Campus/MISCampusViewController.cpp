#include "Campus/MISCampusViewController.h"

#include "Contacts/MISContactsViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Core/MISUMEvent.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr const char* kCampusContactsRow = "通讯录";
constexpr const char* kCampusPublicAccountsRow = "订阅号";
constexpr const char* kCampusRowIdentifier = "campusEntryCell";
} // namespace

std::shared_ptr<MISCampusViewController> MISCampusViewController::create() { return platform::ui::create<MISCampusViewController>(); }

void MISCampusViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    setTitle("校园");
    const CGRect screen = UIScreen::mainScreen()->bounds();
    table_ = UITableView::initWithFrame(CGRectMake(0, 0, screen.width(), screen.height() - 20 - 44 - 49),
                                        UITableViewStyle::Plain);
    table_->setDataSource(sharedAs<UITableViewDataSource>(this));
    table_->setDelegate(sharedAs<UITableViewDelegate>(this));
    view()->addSubview(table_);
}

std::shared_ptr<UIBarButtonItem> MISCampusViewController::leftBarButtonItem() { return nullptr; }

int64_t MISCampusViewController::numberOfRowsInSection(UITableView&, int64_t) { return 2; }

std::shared_ptr<UITableViewCell> MISCampusViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCampusRowIdentifier);
    if (!cell) cell = platform::ui::create<UITableViewCell>(UITableViewCellStyle::Default, std::string(kCampusRowIdentifier));
    cell->textLabel()->setText(ip.row == 1 ? kCampusPublicAccountsRow : kCampusContactsRow);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void MISCampusViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.row == 1) goPublicAccountPage();
    else goContactPage();
}

void MISCampusViewController::goContactPage() {
    platform::sdk::Analytics::event(std::string(MISUMEventSchoolyardContacts));
    auto page = MISContactsViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISCampusViewController::goPublicAccountPage() {
    platform::sdk::Analytics::event(std::string(MISUMEventSchoolyardPublicoffice));
    auto contacts = MISContactDataHandler::handler();
    auto page = MISGroupsListViewController::initWithGroups(
        contacts->GetSortedContacts(std::vector<std::shared_ptr<MISContactBase>>(contacts->publicAccounts.begin(),
                                                                                 contacts->publicAccounts.end())),
        1);
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}
