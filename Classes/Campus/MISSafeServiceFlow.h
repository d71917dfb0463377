#pragma once
// The steps that the pages leading to the child-location service share (the care page,
// the safe-use page and the message tab): the disclaimer before the service, the choice
// of the school whose safety information is asked for, and the location page's opening.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class UIActionSheet;
class UIActionSheetDelegate;
class UIViewController;
} // namespace platform::ui

namespace MISSafeServiceFlow {

// The tag of the school sheet.
inline constexpr int64_t kTagSchoolSheet = 1000;

// With isHidenSafeStatement of MISSetting set, `next` runs at once; otherwise the
// disclaimer whose block is `next` is presented, animated, as the root of a new
// navigation stack over `presenter`.
void showStatementThen(platform::ui::UIViewController& presenter, std::function<void()> next);

// What the schools of ecCodeInfos (MISSetting) call for.
enum class SchoolQuery {
    NoSchool,  // nothing to ask for
    OneSchool, // `ecCode` holds the one school's EC code
    SheetShown // the sheet "选择学校" is up; the choice comes to the delegate
};
// Two or more schools: the action sheet "选择学校" with one button per school (its name,
// in the array's order) and "取消" last, tag 1000, shown in the key window with the
// delegate. One school: its EC code. None: nothing.
SchoolQuery querySchool(const std::shared_ptr<platform::ui::UIActionSheetDelegate>& delegate, std::string& ecCode);
// The EC code of the school picked on the school sheet; nullopt for another sheet, the
// cancel button or an index that is no school (the list may have changed meanwhile).
std::optional<std::string> chosenEcCode(const platform::ui::UIActionSheet& sheet, int64_t buttonIndex);

// hasSafeNotice of MISSetting becomes NO and, on system version 7 or later, the
// navigation bar and the tab bar of the screen become opaque. No page opens.
void goLocationPage(platform::ui::UIViewController& screen);

} // namespace MISSafeServiceFlow
