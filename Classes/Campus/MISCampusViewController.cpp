#include "Campus/MISCampusViewController.h"

#include "Contacts/MISContactsViewController.h"
#include "Core/MISUMEvent.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr const char* kCampusContactsRow = "通讯录";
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

int64_t MISCampusViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISCampusViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath&) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCampusRowIdentifier);
    if (!cell) cell = platform::ui::create<UITableViewCell>(UITableViewCellStyle::Default, std::string(kCampusRowIdentifier));
    cell->textLabel()->setText(kCampusContactsRow);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void MISCampusViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    goContactPage();
}

void MISCampusViewController::goContactPage() {
    platform::sdk::Analytics::event(std::string(MISUMEventSchoolyardContacts));
    auto page = MISContactsViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}
