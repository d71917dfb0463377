/*
 * Lists the configured partner apps and opens an app or its store page from the row's button. The
 * section number is the app's index throughout: it picks the configuration entry for the cell and
 * is captured by the button for jumpWithAppAtIndex. A second path leads from showStatementPage
 * through queryEcCode to goLocationPage, directly for one school or by way of the sheet's callback
 * for several; MISSafeServiceFlow does the shared work.
 */
#include "Campus/MISSecurityUseViewController.h"

#include "Campus/MISSafeServiceFlow.h"
#include "Campus/MISSecurityUseCell.h"
#include "Core/MISConfig.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Shell/MISHUD.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/WeakAction.h"

#include <iterator>

using namespace platform::ui;

namespace {

// Taken from the configuration array, so the section count and both index checks follow when an
// app is added or removed.
constexpr size_t kSecurityUseAppCount = std::size(MISConfig::kPartnerSafetyApps);

bool securityUseAppInstalled(const MISConfig::PartnerSafetyApp& app) {
    return UIApplication::sharedApplication()->canOpenURL(app.scheme);
}

} // namespace

std::shared_ptr<MISSecurityUseViewController> MISSecurityUseViewController::create() {
    auto page = platform::ui::create<MISSecurityUseViewController>();
    page->setTitle("安全使用");
    return page;
}

void MISSecurityUseViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    auto list = table();
    list->setFrame(view()->bounds());
    // The bounds at load time need not be the final ones; the mask lets the table follow later
    // size changes.
    list->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    list->setRowHeight(MISSecurityUseCell::heightForCell());
}

// ---- The location service ----------------------------------------------------------------------

void MISSecurityUseViewController::showStatementPage() {
    MISSafeServiceFlow::showStatementThen(*this, weakAction(this, &MISSecurityUseViewController::queryEcCode));
}

void MISSecurityUseViewController::queryEcCode() {
    // Sent before the schools are looked at, so the event also counts queries that end in the
    // error overlay.
    platform::sdk::Analytics::event(std::string(MISUMEventSafePingan));
    std::string ecCode;
    switch (MISSafeServiceFlow::querySchool(sharedAs<UIActionSheetDelegate>(this), ecCode)) {
    case MISSafeServiceFlow::SchoolQuery::OneSchool:
        setUserInfoWithEcCode(ecCode);
        goLocationPage();
        break;
    case MISSafeServiceFlow::SchoolQuery::NoSchool:
        MISHUD::showErrorMessage(*this, "没有安全信息");
        break;
    // Nothing more to do yet: didDismissWithButtonIndex goes on once the sheet closes.
    case MISSafeServiceFlow::SchoolQuery::SheetShown:
        break;
    }
}

void MISSecurityUseViewController::goLocationPage() { MISSafeServiceFlow::goLocationPage(*this); }

void MISSecurityUseViewController::setUserInfoWithEcCode(const std::string&) {}

void MISSecurityUseViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    auto ecCode = MISSafeServiceFlow::chosenEcCode(sheet, buttonIndex);
    // Only nullopt ends the flow. An empty code, as a null school entry gives, still counts as a
    // choice.
    if (!ecCode) return;
    setUserInfoWithEcCode(*ecCode);
    goLocationPage();
}

// ---- The partner apps ----------------------------------------------------------------------------

void MISSecurityUseViewController::jumpWithAppAtIndex(size_t index) {
    if (index >= kSecurityUseAppCount) return;
    const auto& app = MISConfig::kPartnerSafetyApps[index];
    platform::sdk::Analytics::event(std::string(app.event));
    // The system is asked again at the tap. An app installed after the row was drawn therefore
    // opens, even if its button still reads "下载".
    UIApplication::sharedApplication()->openURL(securityUseAppInstalled(app) ? app.scheme : app.storeURL);
}

std::optional<int64_t> MISSecurityUseViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(kSecurityUseAppCount);
}

// One row per section, which is why the cell code looks at the section and ignores the row.
int64_t MISSecurityUseViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISSecurityUseViewController::cellForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath& ip) {
    // A new cell is made at each call, so its button carries just the one action added below; a
    // reused cell would gather one more at every pass.
    auto cell = MISSecurityUseCell::create();
    // An index outside the configuration gets a blank cell rather than null. The sign is tested
    // before the cast, which would turn -1 into a huge value.
    if (ip.section < 0 || static_cast<size_t>(ip.section) >= kSecurityUseAppCount) return cell;
    const size_t index = static_cast<size_t>(ip.section);
    const auto& app = MISConfig::kPartnerSafetyApps[index];
    cell->titleLabel()->setText(app.name);
    cell->iconImageView()->setImage(UIImage::imageNamed(app.icon));
    const bool installed = securityUseAppInstalled(app);
    auto button = cell->jumpButton();
    button->setTitle(std::string(installed ? "打开" : "下载"), UIControlStateNormal);
    button->setBackgroundImage(Utils::imageWithColor(installed ? UIColor::rgb(253, 129, 33) : UIColor::rgb(44, 184, 232)),
                               UIControlStateNormal);
    // The button may outlive the page's interest in it: the weak pointer keeps it from holding the
    // page, and the index is copied because the local variable is gone by the time of the tap.
    std::weak_ptr<MISSecurityUseViewController> weak = sharedAs<MISSecurityUseViewController>(this);
    button->addTarget(
        [weak, index] {
            if (auto self = weak.lock()) self->jumpWithAppAtIndex(index);
        },
        UIControlEventTouchUpInside);
    return cell;
}
