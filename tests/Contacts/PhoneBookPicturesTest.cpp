// The phone-book pages drawn as a person sees them: the class list under the consent
// panel, a class book, the school book, a search in it and the parent-side book. Every
// picture is a PNG of the screen's pixel size that shows more than one colour and
// differs from the one before it.
#include "Contacts/PhoneBookTestSupport.h"
#include "Shell/ScreenPictures.h"

#include "Contacts/MISPhoneBookDay.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"

using namespace phonebooktest;
using namespace platform::ui;

namespace {

// The fixture stays thin: it inherits the signed-in session and the tab's stack, and keeps one
// picture taker per test object, so the count at the end covers this test's pictures alone.
class PhoneBookPicturesTest : public PhoneBookFixture {
protected:
    void picture(const std::string& name) { pictures.take(driver, root(), name); }
    ScreenPictures pictures;
};

TEST_F(PhoneBookPicturesTest, EachPhoneBookPageIsDrawn) {
    // SetUp stores the consent as 1 under this key. It has to go before the class list opens, or
    // the first picture would lack the panel.
    platform::UserDefaults::standardUserDefaults()->removeObjectForKey(kTeacherPhone);
    auto list = openClassList();
    // Code 0x5104 answers twice in this test: here with three classes and no people, and after the
    // row tap with three people and no classes.
    reply(0x5104, 0, testsupport::classPhoneBookBody({{11, "一年级1班"}, {12, "二年级3班"}, {13, "三年级2班"}}, {}, 1));
    picture("class-list-consent");
    // The panel lies over the list, so it is answered before row 0 is tapped.
    driver.tap(Driver::byText("完成"));

    driver.tapRow(list->classTable(), NSIndexPath::indexPathForRow(0, 0));
    reply(0x5104, 0,
          testsupport::classPhoneBookBody({}, {{.userId = 21, .name = "李明妈妈", .mobile = "13812345601", .pinyin = "limingmama"},
                                               {.userId = 22, .name = "王芳爸爸", .mobile = "13912345602", .flag = 1, .pinyin = "wangfangbaba"},
                                               {.userId = 23, .name = "张伟妈妈", .mobile = "15012345603", .pinyin = "zhangweimama"}},
                                          2));
    picture("class-book");
    // Going back to the root first puts the next book directly on the tab's root page instead of
    // on top of the class book.
    nav->popToRootViewControllerAnimated(false);
    driver.settle();

    auto school = openBook(2);
    reply(0x5106, 0,
          testsupport::phoneBookBody({{.userId = 31, .name = "陈老师", .mobile = "13800138001", .flag = 1, .pinyin = "chenlaoshi"},
                                      {.userId = 32, .name = "赵老师", .mobile = "13800138002", .pinyin = "zhaolaoshi"},
                                      {.userId = 33, .name = "周老师", .mobile = "13800138003", .pinyin = "zhoulaoshi"},
                                      {.userId = 34, .name = "张校长", .mobile = "13800138004", .pinyin = "zhangxiaozhang"}},
                                     false));
    picture("school-book");
    // "zh" occurs in zhaolaoshi, zhoulaoshi and zhangxiaozhang but not in chenlaoshi, so a search
    // by pinyin drops one of the four rows and the picture changes.
    driver.type(school->searchBar()->textField(), "zh");
    picture("school-book-search");
    nav->popToRootViewControllerAnimated(false);
    driver.settle();

    openBook(3);
    // The entries mix role 1 with role 2, and one has its flag set, so the picture covers more
    // than one kind of row.
    reply(0x5102, 0,
          testsupport::phoneBookBody({{.userId = 41, .name = "刘老师", .mobile = "13700137001", .pinyin = "liulaoshi", .role = 1},
                                      {.userId = 42, .name = "孙家长", .mobile = "13700137002", .pinyin = "sunjiazhang", .role = 2},
                                      {.userId = 43, .name = "吴家长", .mobile = "13700137003", .flag = 1, .pinyin = "wujiazhang", .role = 2}},
                                     true));
    picture("parent-side-book");
    EXPECT_EQ(pictures.count(), 5u);
}

} // namespace
