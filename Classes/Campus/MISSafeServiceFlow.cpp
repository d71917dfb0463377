/*
 * Free functions that keep no state of their own: what they decide on is read from the shared
 * MISSetting at each call. A page hands its next step to showStatementThen, then asks querySchool
 * for a school. It either goes on at once with the code it gets back or waits for its action-sheet
 * callback, where chosenEcCode turns the button index into a code. The callers run goLocationPage
 * last, once a code is known.
 */
#include "Campus/MISSafeServiceFlow.h"

#include "Campus/MISSafeStatementController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/Bundle.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UIWindow.h"

#include <cstdlib>

using namespace platform::ui;

namespace MISSafeServiceFlow {

void showStatementThen(UIViewController& presenter, std::function<void()> next) {
    if (MISSetting::sharedSetting()->isHidenSafeStatement()) {
        if (next) next();
        return;
    }
    auto statement = MISSafeStatementController::create();
    statement->setBlock(std::move(next));
    presenter.presentViewController(MISNavigationViewController::initWithRootViewController(statement), true);
}

SchoolQuery querySchool(const std::shared_ptr<UIActionSheetDelegate>& delegate, std::string& ecCode) {
    const auto& schools = MISSetting::sharedSetting()->ecCodeInfos;
    if (schools.size() >= 2) {
        std::vector<std::string> names;
        // A null entry still gets a row, with an empty name, so that button n stays school n;
        // chosenEcCode relies on that match.
        for (const auto& school : schools) names.push_back(school ? school->schoolname : "");
        // A row per school, then "取消" last.
        auto sheet = Utils::sheetWithTitle("选择学校", delegate, std::string("取消"), std::nullopt, names);
        sheet->setTag(kTagSchoolSheet);
        if (auto window = UIApplication::sharedApplication()->keyWindow()) sheet->showInView(window);
        return SchoolQuery::SheetShown;
    }
    if (schools.empty()) return SchoolQuery::NoSchool;
    // `ecCode` is written on this path alone; for the other two results the caller's string stays
    // as it was.
    ecCode = schools.front() ? schools.front()->ecCode : "";
    return SchoolQuery::OneSchool;
}

// With three schools, index 1 gives the second school's code and index 3, the cancel button, gives
// nullopt. A null entry gives an empty string, which callers must tell apart from nullopt.
std::optional<std::string> chosenEcCode(const UIActionSheet& sheet, int64_t buttonIndex) {
    if (sheet.tag() != kTagSchoolSheet || buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0) return std::nullopt;
    const auto& schools = MISSetting::sharedSetting()->ecCodeInfos;
    if (static_cast<size_t>(buttonIndex) >= schools.size()) return std::nullopt;
    const auto& school = schools[static_cast<size_t>(buttonIndex)];
    return school ? school->ecCode : std::string();
}

void goLocationPage(UIViewController& screen) {
    MISSetting::sharedSetting()->hasSafeNotice = false;
    // atof reads the leading number: "6.1.3" gives 6.1 and stops here, "10.2" gives 10.2 and goes
    // on, where a text comparison would put "10" before "7". The flag above is cleared on either
    // path.
    if (std::atof(platform::Device::systemVersion().c_str()) < 7.0) return;
    if (auto nav = screen.navigationController()) nav->navigationBar()->setTranslucent(false);
    if (auto tabs = screen.tabBarController()) tabs->tabBar()->setTranslucent(false);
}

} // namespace MISSafeServiceFlow
