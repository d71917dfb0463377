// The person picker's sections by pinyin letter, its folded search, and the two person
// rows: what they show, what a reused row keeps, and the delete button.
#include "Pickers/ReceiverPickerTestSupport.h"

#include "Pickers/MISContactTitleSignDeleteCell.h"
#include "support/Pictures.h"
#include "Shell/MISSignView.h"

#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

#include <ostream>

using namespace platform::ui;
using namespace receiverpicker;

namespace {

// An empty `name` falls back to the pinyin. The person is not entered in the contact handler,
// which is enough for the static section and search functions that take their list as an argument.
std::shared_ptr<MISContactUser> personWithPinyin(const std::string& pinyin, const std::string& name = "") {
    auto person = MISContactTeacher::create();
    person->pinyinName = pinyin;
    person->contactName = name.empty() ? pinyin : name;
    return person;
}

std::vector<std::string> pinyinOf(const ReceiverPage::ContactList& list) {
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p->pinyinName);
    return names;
}

// ---- Sections ------------------------------------------------------------------------------------

struct SectionCase {
    // Becomes part of the gtest name, so it must be unique among the cases and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> pinyin;
    std::vector<std::string> sections;
    // Runs parallel to `sections`: items[i] lists the pinyin names expected under sections[i], in
    // order.
    std::vector<std::vector<std::string>> items;
};
// gtest finds this by argument-dependent lookup and prints the case name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class ReceiverSectionsTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(ReceiverSectionsTest, PersonsFallUnderTheUpperCasedFirstLetterInKeyOrder) {
    const auto& c = GetParam();
    ReceiverPage::ContactList persons;
    for (const auto& p : c.pinyin) persons.push_back(personWithPinyin(p));
    // Called on the class itself, so grouping is tested without a page, a window or a contact
    // handler.
    const auto sections = ReceiverPage::sectionsWithContacts(persons);
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> items;
    for (const auto& s : sections) {
        names.push_back(s.sectionName);
        items.push_back(pinyinOf(s.items));
    }
    // Whole vectors are compared, so the order of the sections and the order inside each one count
    // as much as their content.
    EXPECT_EQ(names, c.sections);
    EXPECT_EQ(items, c.items);
}

// In the first case "li" and "Li" share "L", "#abc" keeps a section of its own, and "1abc" and the
// empty name fall under "*". The keys follow their code units: "#" is 0x23, "*" is 0x2A and "L" is
// 0x4C. Items sort the same way, so "Li" precedes "li" and the empty name comes first. In the last
// case "éric" is not folded to E: it goes under "*", after "[x" and before "张".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiverSectionsTest,
    ::testing::Values(
        SectionCase{"LettersHashDigitAndEmpty",
                    {"li", "Li", "#abc", "1abc", ""},
                    {"#", "*", "L"},
                    {{"#abc"}, {"", "1abc"}, {"Li", "li"}}},
        SectionCase{"NoPersonNoSection", {}, {}, {}},
        SectionCase{"KeysComeInCodeUnitOrderNotInListOrder",
                    {"zhang", "an", "wang", "Bai"},
                    {"A", "B", "W", "Z"},
                    {{"an"}, {"Bai"}, {"wang"}, {"zhang"}}},
        SectionCase{"PunctuationAndNonLatinStartsGoUnderStar",
                    {"@home", "éric", "张", "[x", "zoe"},
                    {"*", "Z"},
                    {{"@home", "[x", "éric", "张"}, {"zoe"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiverSectionsOrder, EqualPinyinNamesKeepTheHandlersOrder) {
    auto first = personWithPinyin("wang", "王一");
    auto second = personWithPinyin("wang", "王二");
    // "wa" sorts ahead of both, which leaves the equal pair at indexes 1 and 2 in the order given
    // here. That order is the reverse of their shown names' code order, so an unstable sort or a
    // tie-break on the name could be noticed.
    const auto sections = ReceiverPage::sectionsWithContacts({second, personWithPinyin("wa"), first});
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].items.size(), 3u);
    EXPECT_EQ(sections[0].items[1], second);
    EXPECT_EQ(sections[0].items[2], first);
}

// ---- Search ----------------------------------------------------------------------------------------

TEST(ReceiverSearch, PinyinOrShownNameContainsTheTextIgnoringCaseAndMarks) {
    auto zhang = personWithPinyin("Zhangsan", "张三");
    // Here only the shown name can match "zh", since the pinyin is "lisi".
    auto zhou = personWithPinyin("lisi", "ZHOU老师");
    // With an empty pinyin this person can only be found through the shown name, and "zoe" matches
    // it only once the mark on the ë is dropped.
    auto zoe = personWithPinyin("", "Zoë");
    auto wang = personWithPinyin("wangwu", "王五");
    const ReceiverPage::ContactList all{zhang, zhou, zoe, wang};
    // Hits come back in the order of the input list, not ranked by which field matched.
    EXPECT_EQ(ReceiverPage::contactsMatching(all, "zh"), (ReceiverPage::ContactList{zhang, zhou}));
    EXPECT_EQ(ReceiverPage::contactsMatching(all, "zoe"), (ReceiverPage::ContactList{zoe}));
    // The search text is folded as well as the names: "ZOË" and "Zoë" both come down to the same
    // letters.
    EXPECT_EQ(ReceiverPage::contactsMatching(all, "ZOË"), (ReceiverPage::ContactList{zoe}));
    EXPECT_EQ(ReceiverPage::contactsMatching(all, "王"), (ReceiverPage::ContactList{wang}));
    EXPECT_TRUE(ReceiverPage::contactsMatching(all, "xyz").empty());
}

// ---- Rows ----------------------------------------------------------------------------------------------

struct SignCase {
    const char* name;
    // Picks the class of the person built by the test; `classInfo` is used for parents only.
    bool parent;
    std::vector<std::string> classInfo;
    std::string signature;
    std::string shown;
};
void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class ReceiverRowSignTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(ReceiverRowSignTest, TheBubbleShowsAParentsClassesOrAnyoneElsesSignature) {
    const auto& c = GetParam();
    std::shared_ptr<MISContactUser> person;
    if (c.parent) {
        auto parent = MISContactParent::create();
        parent->childClassInfo = c.classInfo;
        person = parent;
    } else {
        person = MISContactTeacher::create();
    }
    // Set for parents as well, so that a case can show a parent's signature being ignored.
    person->signature = c.signature;
    EXPECT_EQ(MISContactTitleSignPickerCell::signatureTextForContact(*person), c.shown);
}

// An entry with exactly one dash shows the part after it: "一年级-三年级二班" gives "三年级二班". With no dash,
// or with two as in "a-b-c", the entry is shown whole. Several entries are joined by line breaks
// with none at the end. A parent without classes gets an empty text even when a signature is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiverRowSignTest,
    ::testing::Values(SignCase{"GradeAndClassShowsTheClass", true, {"一年级-三年级二班"}, "不显示", "三年级二班"},
                      SignCase{"OneEntryALine", true, {"一年级-一班", "二年级-二班"}, "", "一班\n二班"},
                      SignCase{"NoDashShowsWhole", true, {"三年级二班"}, "", "三年级二班"},
                      SignCase{"TwoDashesShowWhole", true, {"a-b-c"}, "", "a-b-c"},
                      SignCase{"ParentWithoutClassesShowsNothing", true, {}, "签名", ""},
                      SignCase{"TeacherShowsTheSignature", false, {"x-y"}, "好好学习", "好好学习"}),
    [](const auto& info) { return std::string(info.param.name); });

// The picker fixture supplies the held avatar loads, the contact handler and the window. Except
// for the reuse test with two teachers, these tests build a single cell and never call open().
class ReceiverRowTest : public ReceiverPickerFixture {};

TEST_F(ReceiverRowTest, ARowShowsTheSmallAvatarTheShownNameAndTheBubble) {
    auto teacher = addTeacher(1, "王老师", "wang", "认真");
    // Two addresses joined by "#": the part after it is the small picture, and the row is expected
    // to request that one alone.
    teacher->avatarAdress = "http://a/big.jpg#http://a/small.jpg";
    auto cell = platform::ui::create<MISContactTitleSignSelectCell>();
    cell->showContact(*teacher);
    EXPECT_EQ(cell->nameLabel()->text(), "王老师");
    EXPECT_FALSE(cell->signView()->isHidden());
    EXPECT_EQ(cell->signView()->text(), "认真");
    // Loads are held, so the placeholder is still in place when the row is looked at.
    EXPECT_EQ(cell->avatarImageView()->image()->name(), MISContactTitleSignPickerCell::kAvatarPlaceholder);
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://a/small.jpg"}));
}

TEST_F(ReceiverRowTest, AReusedRowOfAPersonWithoutSignatureShowsNoBubble) {
    addTeacher(1, "王老师", "wang", "认真");
    // "wbng" puts this teacher in section W just after "wang", so both are rows of section 0; a
    // pinyin starting with "l" would open a section of its own.
    addTeacher(2, "李老师", "wbng", "");
    open();
    auto first = rowCell(list(), 0, 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->signView()->isHidden());
    // Reloading twice hands the queued rows out again, the other way round.
    contacts->contacts = {contacts->contactCache.at(2), contacts->contactCache.at(1)};
    page->buildSections();
    list()->reloadData();
    list()->reloadData();
    for (int64_t r = 0; r < 2; ++r) {
        auto cell = rowCell(list(), 0, r);
        // Comparing the two flags checks both directions: the row without a signature hides the
        // bubble, and the other one must show it again after reuse.
        EXPECT_EQ(cell->signView()->isHidden(), cell->nameLabel()->text() == "李老师") << r;
    }
}

TEST_F(ReceiverRowTest, ReuseEmptiesTheRowAndCancelsItsAvatarLoad) {
    auto teacher = addTeacher(1, "王老师", "wang", "认真");
    teacher->avatarAdress = "http://a/one.jpg";
    auto cell = platform::ui::create<MISContactTitleSignSelectCell>();
    cell->showContact(*teacher);
    cell->setIsChecked(true);
    cell->prepareForReuse();
    EXPECT_EQ(cell->nameLabel()->text(), "");
    EXPECT_TRUE(cell->signView()->isHidden());
    EXPECT_EQ(cell->avatarImageView()->image(), nullptr);
    // An emptied row has no check picture at all, which differs from the unchecked picture that
    // setIsChecked(false) sets.
    EXPECT_EQ(cell->checkImageView()->image(), nullptr);
    // The picture that arrives later does not land on the emptied row.
    ImageLoader::completeLoad("http://a/one.jpg", testsupport::redPNG(4, 4));
    driver.settle();
    EXPECT_EQ(cell->avatarImageView()->image(), nullptr);
}

TEST_F(ReceiverRowTest, TheCheckImageFollowsTheFlag) {
    auto cell = platform::ui::create<MISContactTitleSignSelectCell>();
    cell->setIsChecked(true);
    // These names carry no ".png", unlike those of the class filter's check button. The comparison
    // is on the plain string, so the two forms are not interchangeable.
    EXPECT_EQ(cell->checkImageView()->image()->name(), "ContactSelected");
    cell->setIsChecked(false);
    EXPECT_EQ(cell->checkImageView()->image()->name(), "ContactUnselected");
}

TEST_F(ReceiverRowTest, ADeleteRowWithoutACompletionDoesNothing) {
    auto teacher = addTeacher(1, "王老师", "wang");
    auto cell = platform::ui::create<MISContactTitleSignDeleteCell>();
    // The person is set, so the completion is the one thing the row lacks.
    cell->obj = teacher;
    cell->toggleDelete(); // nothing to call, nothing breaks
    EXPECT_EQ(cell->deleteButton()->currentImage()->name(), "ContactDelete");
}

TEST_F(ReceiverRowTest, TheDeleteButtonHandsOverThePersonTheRowShowsAtThatMoment) {
    auto first = addTeacher(1, "王老师", "wang");
    auto second = addTeacher(2, "李老师", "li");
    auto cell = platform::ui::create<MISContactTitleSignDeleteCell>();
    // The cell belongs to no table here, so it gets a row-sized frame and a place in the window
    // for the driver to tap it.
    cell->setFrame(CGRectMake(0, 0, 375, 55));
    window->addSubview(cell);
    std::vector<std::shared_ptr<MISContactUser>> handed;
    cell->deletedCompletion = [&](const std::shared_ptr<MISContactUser>& obj) { handed.push_back(obj); };
    cell->obj = first;
    // Replaces the person after the completion was set. A button that had remembered the person
    // from the first assignment would hand over `first`.
    cell->obj = second;
    driver.tap(cell->deleteButton());
    EXPECT_EQ(handed, (std::vector<std::shared_ptr<MISContactUser>>{second}));
}

} // namespace
