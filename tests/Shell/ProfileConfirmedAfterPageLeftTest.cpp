// A change of the own profile whose confirmation comes after the teacher has left the page
// that asked for it (the answer slow, the page closed and gone): the account takes the
// item all the same, in memory and in the store, and 我的信息 opened afterwards shows it.
// One row per item, from the page that changes it.
#include "Shell/ProfileTestSupport.h"

#include "support/Pictures.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Shell/Profile/MISAvatarUpdate.h"
#include "Shell/Profile/MISModifyNameViewController.h"
#include "Shell/Profile/MISModifySignViewController.h"
#include "Shell/Profile/MISUserChildViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <functional>
#include <string>
#include <vector>

namespace lateprofiletest {

using namespace profiletest;
using namespace platform::ui;

const char kOK[] = "NavigationAndTabBar.bundle/NavigationButtonOK";

class LateProfileConfirmationTest;

struct LateConfirmation {
    const char* name;
    // Opens the page, makes the change there, and returns the page once the update has
    // reached the server (unanswered).
    std::function<std::shared_ptr<UIViewController>(LateProfileConfirmationTest&)> change;
    uint8_t type;
    // What the server's confirmation carries after the type.
    std::vector<uint8_t> confirmation;
    // The item as the account holds it, and as the user table stores it.
    std::function<std::string(LateProfileConfirmationTest&)> held;
    std::string before;
    std::string after;
    // The row of 我的信息 that shows the item (section, row), and what it shows then;
    // none for an item the page does not show (the child's sex).
    std::optional<std::pair<int64_t, int64_t>> row;
    std::string rowShows;
};
void PrintTo(const LateConfirmation& c, std::ostream* os) { *os << c.name; }

class LateProfileConfirmationTest : public ProfileFixture, public ::testing::WithParamInterface<LateConfirmation> {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        setting->userName = "王老师";
        setting->signature = "教书育人";
        setting->sex = 1;
        setting->childSex = 1;
        setting->saveToDB();
    }

public:
    // For the rows' steps.
    using ProfileFixture::driver;
    using ProfileFixture::nav;
    using ProfileFixture::open;
    using ProfileFixture::postedCount;
    using ProfileFixture::runUntil;

    void tapRow(const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
        driver.tapRow(table, NSIndexPath::indexPathForRow(row, section));
    }
    // The update the page sent has reached the server, which leaves it unanswered.
    void updateSent() { updates(1); }

    // A text column of the user table, or a number or date column as its text.
    std::string storedText(const std::string& column) {
        auto rows = MISSQLiteHandler::handler()->queryUser();
        if (!rows || !rows->next()) return "no row";
        const std::string text = rows->stringForColumn(column).value_or("NULL");
        rows->close();
        return text;
    }
    std::string storedBirthday() {
        auto rows = MISSQLiteHandler::handler()->queryUser();
        if (!rows || !rows->next()) return "no row";
        const auto date = rows->dateForColumn("birthday");
        rows->close();
        return date ? Utils::stringFromDate(date, "yyyy-MM-dd") : "none";
    }
    static std::string birthdayHeld() {
        const auto& date = MISSetting::sharedSetting()->birthday.get();
        return date ? Utils::stringFromDate(date, "yyyy-MM-dd") : "none";
    }

    // The labels of a row of a new 我的信息, joined with "|".
    std::string profileRow(int64_t section, int64_t row) {
        auto profile = open(MISUserInfoViewController::create());
        driver.settle();
        auto cell = profile->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section));
        if (!cell) return "(none)";
        std::string texts;
        for (const auto& v : driver.all(Driver::byKind<UILabel>().within(cell))) {
            const std::string& text = std::static_pointer_cast<UILabel>(v)->text();
            if (!text.empty()) texts += (texts.empty() ? "" : "|") + text;
        }
        return texts;
    }

    // A picture of the device's photo library, the first its picker lists.
    static void addLibraryPicture() {
        auto library = platform::media::PhotoLibrary::shared();
        library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(32, 32), 1);
    }
};

std::string sexes(LateProfileConfirmationTest& t) {
    return "sex " + std::to_string(MISSetting::sharedSetting()->sex.get()) + " (stored " + t.storedText("sex") +
           "), child " + std::to_string(MISSetting::sharedSetting()->childSex.get()) + " (stored " +
           t.storedText("childSex") + ")";
}

const LateConfirmation kItems[] = {
    {"Name",
     [](LateProfileConfirmationTest& t) -> std::shared_ptr<UIViewController> {
         auto editor = t.open(MISModifyNameViewController::initWithNibName());
         t.driver.clear(editor->textFieldCell()->textField());
         t.driver.type(editor->textFieldCell()->textField(), "李老师");
         t.driver.tap(Driver::byImage(kOK));
         t.updateSent();
         return editor;
     },
     2, {},
     [](LateProfileConfirmationTest& t) {
         return MISSetting::sharedSetting()->userName.get() + " (stored " + t.storedText("userName") + ")";
     },
     "王老师 (stored 王老师)", "李老师 (stored 李老师)", std::pair<int64_t, int64_t>{0, 1}, "名字|李老师"},
    {"Signature",
     [](LateProfileConfirmationTest& t) -> std::shared_ptr<UIViewController> {
         auto editor = t.open(MISModifySignViewController::create());
         t.driver.clear(editor->contentTextView());
         t.driver.type(editor->contentTextView(), "有教无类");
         t.driver.tap(Driver::byImage(kOK));
         t.updateSent();
         return editor;
     },
     5, {},
     [](LateProfileConfirmationTest& t) {
         return MISSetting::sharedSetting()->signature.get() + " (stored " + t.storedText("signature") + ")";
     },
     "教书育人 (stored 教书育人)", "有教无类 (stored 有教无类)", std::pair<int64_t, int64_t>{1, 2}, "个性签名|有教无类"},
    {"Sex",
     [](LateProfileConfirmationTest& t) -> std::shared_ptr<UIViewController> {
         auto page = t.open(MISUserInfoViewController::create());
         t.tapRow(page->table(), 1, 1);
         t.driver.pickButton("女");
         t.updateSent();
         return page;
     },
     4, {}, sexes, "sex 1 (stored 1), child 1 (stored 1)", "sex 2 (stored 2), child 1 (stored 1)",
     std::pair<int64_t, int64_t>{1, 1}, "性别|女"},
    {"Birthday",
     [](LateProfileConfirmationTest& t) -> std::shared_ptr<UIViewController> {
         auto page = t.open(MISUserInfoViewController::create());
         t.tapRow(page->table(), 1, 0);
         t.driver.pickDate(t.driver.get<UIDatePicker>(Driver::byKind<UIDatePicker>()),
                           *Utils::dateFromString("1990-05-01", "yyyy-MM-dd"));
         t.driver.tap(Driver::byText("完成"));
         t.updateSent();
         return page;
     },
     3, {},
     [](LateProfileConfirmationTest& t) { return t.birthdayHeld() + " (stored " + t.storedBirthday() + ")"; },
     "none (stored none)", "1990-05-01 (stored 1990-05-01)", std::pair<int64_t, int64_t>{1, 0}, "生日|1990-05-01"},
    {"Avatar",
     [](LateProfileConfirmationTest& t) -> std::shared_ptr<UIViewController> {
         t.addLibraryPicture();
         auto page = t.open(MISUserInfoViewController::create());
         t.tapRow(page->table(), 0, 0);
         t.driver.pickButton("手机相册");
         EXPECT_TRUE(t.runUntil([&] { return t.nav->presentedViewController() != nullptr; }));
         t.driver.settle();
         t.driver.tap(Driver::byText("照片1"));
         t.updateSent();
         t.driver.settle();
         return page;
     },
     1, field("http://a/new.jpg#http://a/new_s.jpg"),
     [](LateProfileConfirmationTest& t) {
         return MISSetting::sharedSetting()->avatarURL.get() + " (stored " + t.storedText("avatarURL") + "), " +
                std::to_string(t.postedCount(MISNotifyUserInfoHasUpdated)) + " first avatar announced";
     },
     " (stored ), 0 first avatar announced",
     "http://a/new.jpg#http://a/new_s.jpg (stored http://a/new.jpg#http://a/new_s.jpg), 1 first avatar announced",
     std::pair<int64_t, int64_t>{0, 0}, "头像"},
    // A parent account's child page changes the child's sex, not the account's own.
    {"ChildsSex",
     [](LateProfileConfirmationTest& t) -> std::shared_ptr<UIViewController> {
         MISSetting::sharedSetting()->role = 2;
         auto page = t.open(MISUserChildViewController::create());
         t.tapRow(page->table(), 0, 2);
         t.driver.pickButton("女");
         t.updateSent();
         return page;
     },
     4, {}, sexes, "sex 1 (stored 1), child 1 (stored 1)", "sex 1 (stored 1), child 2 (stored 2)", std::nullopt, ""},
};

TEST_P(LateProfileConfirmationTest, TheAccountTakesTheItemWhenItsConfirmationComesAfterThePageWasLeft) {
    const LateConfirmation& c = GetParam();
    std::weak_ptr<UIViewController> page = c.change(*this);
    ASSERT_FALSE(page.expired());
    EXPECT_EQ(c.held(*this), c.before) << "nothing is taken before the server confirms it";

    // The teacher goes back before the answer comes: the page is gone.
    driver.back();
    driver.settle();
    ASSERT_EQ(nav->viewControllers().back(), home);
    ASSERT_TRUE(page.expired());

    confirm(c.type, c.confirmation);
    driver.settle();
    EXPECT_EQ(c.held(*this), c.after);
    if (c.row) {
        EXPECT_EQ(profileRow(c.row->first, c.row->second), c.rowShows);
    }
    if (c.type == 1) {
        // The profile's picture row loads the new small picture.
        const auto pending = ImageLoader::pendingURLs();
        ASSERT_FALSE(pending.empty());
        EXPECT_EQ(pending.back(), "http://a/new_s.jpg");
    }
}

INSTANTIATE_TEST_SUITE_P(Items, LateProfileConfirmationTest, ::testing::ValuesIn(kItems),
                         [](const ::testing::TestParamInfo<LateConfirmation>& info) {
                             return std::string(info.param.name);
                         });

// The answer comes while the page is still open: the account takes it all the same, and
// the page shows it; the page itself writes nothing into the account.
TEST_F(LateProfileConfirmationTest, AConfirmationInTimeIsTheAccountsAndThePageOnlyShowsIt) {
    auto page = open(MISUserInfoViewController::create());
    tapRow(page->table(), 1, 1);
    driver.pickButton("女");
    updateSent();
    // The page's pending choice changes after the update went out: the account takes
    // what the server confirmed, not what the page holds now.
    page->sex = 1;
    confirm(4);
    driver.settle();
    EXPECT_EQ(setting->sex.get(), 2);
    EXPECT_EQ(storedText("sex"), "2");
    EXPECT_FALSE(page->awaitsUpdate());
}

} // namespace lateprofiletest
