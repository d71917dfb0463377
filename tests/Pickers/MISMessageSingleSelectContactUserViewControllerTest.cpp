// The single receiver picker "选择接收对象": its sections with the preset contacts first,
// its index, the search, and the choice that opens the one-to-one chat.
#include "Pickers/ReceiverPickerTestSupport.h"

#include "Contacts/MISContactHeaderView.h"
#include "Contacts/MISContactTitleSignCell.h"
#include "Core/Utils.h"
#include "Data/Chat/MISTopic.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Pickers/MISMessageSingleSelectContactUserViewController.h"
#include "Shell/MISSignView.h"

#include "Platform/Clock.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"

using namespace platform::ui;
using namespace receiverpicker;

namespace {

using SinglePicker = MISMessageSingleSelectContactUserViewController;

// Presents the picker inside a navigation controller over the fixture's tab page and reads back
// its sections, search results and cells. Tests add their contacts first and open the picker
// afterwards, so the lists are already filled when they are read.
class SinglePickerTest : public ReceiverPickerFixture {
protected:
    // The navigation controller is what gets presented, with the picker as its root. The settle
    // has to come before any check, since the tests read sections and cells straight after this
    // returns.
    void openSingle() {
        single = SinglePicker::create();
        presented = UINavigationController::initWithRootViewController(single);
        tabs->presentViewController(presented, false);
        driver.settle();
    }
    std::vector<std::string> sectionNames() {
        std::vector<std::string> names;
        for (const auto& s : single->sections()) names.push_back(s.sectionName);
        return names;
    }
    // The at() throws for a section that isn't there, which fails the test instead of reading past
    // the end. A contact without a display name shows up as an empty string.
    std::vector<std::string> namesIn(size_t section) {
        std::vector<std::string> names;
        for (const auto& c : single->sections().at(section).items) names.push_back(c->displayName().value_or(""));
        return names;
    }
    // Reads the picker's own result list, not the results table, so a test that cares about the
    // table's rows has to check them as well.
    std::vector<std::string> found() {
        std::vector<std::string> names;
        for (const auto& c : single->searchedDisplayList()) names.push_back(c->displayName().value_or(""));
        return names;
    }
    // Takes the section first and the row second, the reverse of indexPathForRow. The cast gives
    // null for a cell of another type, so callers assert on the result before using it.
    std::shared_ptr<MISContactTitleSignCell> listCell(int64_t section, int64_t row) {
        return std::dynamic_pointer_cast<MISContactTitleSignCell>(
            single->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }

    std::shared_ptr<SinglePicker> single;
    std::shared_ptr<UINavigationController> presented;
};

// ---- Sections -------------------------------------------------------------------------------------------

struct SingleSectionsCase {
    const char* name;
    std::vector<std::string> pinyins;
    // Counts the preset section too, so this list is one longer than items: three names go with
    // two item lists.
    std::vector<std::string> sections;
    // The pinyin names of the sections after the first, one list each.
    std::vector<std::vector<std::string>> items;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure, not
// the raw bytes of the struct.
void PrintTo(const SingleSectionsCase& c, std::ostream* os) { *os << c.name; }

class SingleSectionsTest : public ::testing::TestWithParam<SingleSectionsCase> {};

// Calls the static grouping step directly, with no page on screen. None of these contacts is
// marked as preset, so the first section must be there and yet be empty.
TEST_P(SingleSectionsTest, OthersFallUnderTheLetterOfTheirPinyinAfterThePresetOnes) {
    const auto& c = GetParam();
    SinglePicker::ContactList contacts;
    for (const auto& pinyin : c.pinyins) {
        auto person = MISContactTeacher::create();
        person->pinyinName = pinyin;
        contacts.push_back(person);
    }
    const auto sections = SinglePicker::sectionsWithContacts(contacts);
    std::vector<std::string> names;
    for (const auto& s : sections) names.push_back(s.sectionName);
    EXPECT_EQ(names, c.sections);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections[0].sectionIndex, std::optional<std::string>("师"));
    EXPECT_TRUE(sections[0].items.empty());
    // Starts at 1 because the preset section was checked above. Only that section carries its own
    // index text; the letter sections leave it unset.
    for (size_t s = 1; s < sections.size(); ++s) {
        EXPECT_FALSE(sections[s].sectionIndex.has_value());
        std::vector<std::string> pinyins;
        for (const auto& person : sections[s].items) pinyins.push_back(person->pinyinName);
        // Section s matches items entry s - 1, as items skips the preset section. If there are
        // more sections than expected, at() throws here.
        EXPECT_EQ(pinyins, c.items.at(s - 1)) << names[s];
    }
}

// Within a section the order is by bytes, so "Li" comes before "li" although it was added later.
// Under "#" the empty name sorts first, then "#x", then "张", whose UTF-8 bytes lie above ASCII. A
// digit goes under "#" as well, and with no contacts the preset section still remains.
INSTANTIATE_TEST_SUITE_P(
    Names, SingleSectionsTest,
    ::testing::Values(
        SingleSectionsCase{"LettersAndADigit", {"wang", "Li", "3d"}, {"任课老师", "#", "L", "W"}, {{"3d"}, {"Li"}, {"wang"}}},
        SingleSectionsCase{"CapitalsFirst", {"li", "Li"}, {"任课老师", "L"}, {{"Li", "li"}}},
        SingleSectionsCase{"HashAndEmptyAndNonLatin", {"#x", "", "张", "zhang"}, {"任课老师", "#", "Z"}, {{"", "#x", "张"}, {"zhang"}}},
        SingleSectionsCase{"None", {}, {"任课老师"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SinglePickerTest, APresetContactIsListedOnlyUnderTheSchoolsTeachersAndFoundBySearch) {
    auto preset = addTeacher(1, "周老师", "zhou");
    // Without this flag "zhou" would fall under Z next to "zhang". The checks below therefore show
    // both that the contact moves to the first section and that it is not listed twice.
    preset->isPreset = true;
    addTeacher(2, "张老师", "zhang");
    openSingle();
    EXPECT_EQ(single->title(), "选择接收对象");
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"任课老师", "Z"}));
    EXPECT_EQ(namesIn(0), (std::vector<std::string>{"周老师"}));
    EXPECT_EQ(namesIn(1), (std::vector<std::string>{"张老师"}));
    // The first title is the preset section's own index text; the letter section has none and
    // shows its name.
    EXPECT_EQ(single->table()->sectionIndexTitles(), (std::vector<std::string>{"师", "Z"}));
    auto header = std::dynamic_pointer_cast<MISContactHeaderView>(single->table()->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel()->text(), "任课老师");
    // The search has to reach the preset section too, not just the lettered ones.
    driver.type(single->searchBar()->textField(), "zhou");
    driver.settle();
    EXPECT_EQ(found(), (std::vector<std::string>{"周老师"}));
}

TEST_F(SinglePickerTest, WithoutContactsTheSchoolsTeachersStandAloneWithTheirHeader) {
    openSingle();
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"任课老师"}));
    EXPECT_EQ(single->table()->numberOfSections(), 1);
    EXPECT_EQ(single->table()->numberOfRowsInSection(0), 0);
    // The header keeps its full height even though the section has no rows.
    EXPECT_EQ(single->table()->rectForHeaderInSection(0).height(), MISContactHeaderView::heightForHeader());
    EXPECT_EQ(single->table()->sectionIndexTitles(), (std::vector<std::string>{"师"}));
    // This is the full alphabet, "#" plus 26 letters, and does not depend on the contacts. The
    // table's index titles above list only the sections that exist.
    EXPECT_EQ(single->sectionIndex().size(), 27u);
    EXPECT_EQ(single->sectionIndex().front(), "#");
    EXPECT_EQ(single->sectionIndex().back(), "Z");
}

TEST_F(SinglePickerTest, TheIndexLeadsToTheSectionAtItsPosition) {
    // Twelve rows for each letter make the list long enough to scroll. The two id ranges, from 100
    // and from 200, keep the contacts distinct.
    for (int i = 0; i < 12; ++i) addTeacher(100 + i, "A" + std::to_string(i), "a" + std::to_string(i));
    for (int i = 0; i < 12; ++i) addTeacher(200 + i, "B" + std::to_string(i), "b" + std::to_string(i));
    openSingle();
    auto list = single->table();
    EXPECT_EQ(list->sectionIndexTitles(), (std::vector<std::string>{"师", "A", "B"}));
    driver.tapIndex(list, "B");
    // A table can't scroll past its end, so the last section may stop short of the top. The
    // expected offset is the smaller of the section's start and the content height less the
    // visible height.
    EXPECT_DOUBLE_EQ(list->contentOffset().y, std::min(list->rectForSection(2).origin.y,
                                                       list->contentSize().height - list->bounds().height()));
    // Section A has all of B's rows beneath it, so it can reach the top and no limit is applied
    // here. The index also has to work upwards, coming back from B.
    driver.tapIndex(list, "A");
    EXPECT_DOUBLE_EQ(list->contentOffset().y, list->rectForSection(1).origin.y);
}

TEST_F(SinglePickerTest, ARowShowsOneLineOfALongName) {
    // A name of 64 KB, as the server may send one: the row lays out its start.
    std::string name = "A";
    // Each "张" takes three bytes in UTF-8. The loop runs 65536 / 3 = 21845 times and adds 65535
    // bytes, which with the leading "A" makes exactly 64 KB.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    addTeacher(1, name, "a");
    openSingle();
    auto row = listCell(1, 0);
    ASSERT_NE(row, nullptr);
    // The label must hold the text already cut by the shared helper, not the whole name clipped
    // while drawing.
    EXPECT_EQ(row->nameLabel()->text(), Utils::shownText(name, Utils::kShownLineLength));
}

TEST_F(SinglePickerTest, ARowShowsTheNameTheSmallAvatarAndTheSignature) {
    auto teacher = addTeacher(1, "王老师", "wang", "好好学习");
    // The field packs two addresses, parted by "#". The row must ask for the second one only, as
    // the pending list below shows.
    teacher->avatarAdress = "http://a/big.jpg#http://a/small.jpg";
    // "wang" opens section W and "zhangsan" section Z, so with the preset section at 0 the
    // teacher's row is in section 1 and the parent's in section 2.
    addParent(2, "张三妈妈", "zhangsan", {"一年级-一班"});
    openSingle();
    EXPECT_EQ(single->table()->tableHeaderView(), single->searchBar());
    auto row = listCell(1, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nameLabel()->text(), "王老师");
    EXPECT_EQ(row->signView()->text(), "好好学习");
    // The small picture is still pending at this point, so the row shows the default image.
    EXPECT_EQ(row->avatarImageView()->image()->name(), "Avatar_default_small");
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://a/small.jpg"}));
    EXPECT_EQ(single->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1)).height(), 55);
    // A parent's bubble is its own signature, here none.
    auto parentRow = listCell(2, 0);
    ASSERT_NE(parentRow, nullptr);
    EXPECT_EQ(parentRow->signView()->text(), "");
}

// ---- Search -------------------------------------------------------------------------------------------------

TEST_F(SinglePickerTest, ASearchFindsPinyinOrShownNamesInAnyCase) {
    // Each contact tests one way to match "zh": here only the pinyin has it, "Zhou" has it in the
    // shown name with a capital, and "liZHi" has it in the middle in mixed case. The last contact
    // must not match.
    addTeacher(1, "张老师", "zhanglaoshi");
    addTeacher(2, "Zhou", "zhou");
    addTeacher(3, "李老师", "liZHi");
    addTeacher(4, "王老师", "wang");
    openSingle();
    driver.type(single->searchBar()->textField(), "zh");
    driver.settle();
    // The results come in the order the contacts were added. By section, 李老师 under L would stand
    // before the two under Z.
    EXPECT_EQ(found(), (std::vector<std::string>{"张老师", "Zhou", "李老师"}));
    auto results = single->searchController()->searchResultsTableView();
    // The results are one flat section without header or index, unlike the main list.
    EXPECT_EQ(results->numberOfSections(), 1);
    EXPECT_EQ(results->numberOfRowsInSection(0), 3);
    EXPECT_EQ(results->rectForHeaderInSection(0).height(), 0);
    EXPECT_TRUE(results->sectionIndexTitles().empty());
    driver.clear(single->searchBar()->textField());
    driver.type(single->searchBar()->textField(), "ZH");
    driver.settle();
    EXPECT_EQ(found().size(), 3u);
}

// ---- Choosing -------------------------------------------------------------------------------------------------

TEST_F(SinglePickerTest, AStoredConversationIsReusedAndTheChatOpensOnTheTab) {
    // The stored title differs from the teacher's present name, so the title check below fails if
    // the picker builds a new topic or renames the old one.
    auto teacher = addTeacher(1, "王老师", "wang");
    auto stored = MISTopic::initWithReceiverId(1, MISTopicReceiverType::Contact);
    stored->mTopicTilte = "王老师旧称";
    chat->saveTopic(stored);
    chat->loadTopics();
    // Fetched after the reload so that the later comparison is by pointer: the picker must make
    // this very object current, not an equal copy.
    auto held = chat->getTopicWithContactId(1, 100);
    ASSERT_NE(held, nullptr);
    openSingle();
    // Section 1 is the first lettered section. Section 0 is the preset one, which is empty here.
    driver.tapRow(single->table(), NSIndexPath::indexPathForRow(0, 1));
    driver.settle();
    EXPECT_EQ(chat->topic, held);
    EXPECT_EQ(chat->topic->mTopicTilte, "王老师旧称");
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    const auto stack = tabStack->viewControllers();
    // The chat page sits on top of the tab's root page, and the picker itself has already been
    // dismissed.
    ASSERT_EQ(stack.size(), 2u);
    auto chatPage = std::dynamic_pointer_cast<MISChatViewController>(stack[1]);
    ASSERT_NE(chatPage, nullptr);
    EXPECT_TRUE(chatPage->hidesBottomBarWhenPushed());
}

TEST_F(SinglePickerTest, AContactWithoutAConversationGetsANewOneTitledWithItsAlias) {
    // The name and the alias differ, so the title shows which of them was used. The alias wins
    // when there is one; the next test covers the fallback to the name.
    auto parent = addParent(2, "张丽", "zhangli");
    parent->alias = "张小雨妈妈";
    advance(90);
    openSingle();
    driver.tapRow(single->table(), NSIndexPath::indexPathForRow(0, 1));
    driver.settle();
    ASSERT_NE(chat->topic, nullptr);
    EXPECT_EQ(chat->topic->mReceiverType, MISTopicReceiverType::Contact);
    EXPECT_EQ(chat->topic->mReceiverId, 2);
    EXPECT_EQ(chat->topic->mTopicTilte, "张小雨妈妈");
    // This exact comparison relies on the clock standing still between the tap and this line.
    EXPECT_EQ(chat->topic->mLatestRecTime.timeIntervalSince1970(), platform::Clock::now());
    EXPECT_EQ(chat->getTopicWithContactId(2, 100), nullptr); // in memory until a message is sent
}

TEST_F(SinglePickerTest, AContactWithoutAliasIsTitledWithItsName) {
    addTeacher(3, "李明", "liming");
    openSingle();
    driver.tapRow(single->table(), NSIndexPath::indexPathForRow(0, 1));
    driver.settle();
    ASSERT_NE(chat->topic, nullptr);
    EXPECT_EQ(chat->topic->mTopicTilte, "李明");
}

TEST_F(SinglePickerTest, AChoiceInTheResultsOpensThatContactsChat) {
    addTeacher(1, "张老师", "zhang");
    addTeacher(2, "王老师", "wang");
    openSingle();
    driver.type(single->searchBar()->textField(), "wang");
    driver.settle();
    // Row 0 of section 0 is 王老师 only in the results. In the main list the same path points into
    // the empty preset section, so the choice must be looked up in the list that belongs to the
    // tapped table.
    driver.tapRow(single->searchController()->searchResultsTableView(), NSIndexPath::indexPathForRow(0, 0));
    driver.settle();
    ASSERT_NE(chat->topic, nullptr);
    EXPECT_EQ(chat->topic->mReceiverId, 2);
    EXPECT_NE(std::dynamic_pointer_cast<MISChatViewController>(tabStack->viewControllers().back()), nullptr);
}

TEST_F(SinglePickerTest, WithoutATabStackTheConversationIsStillCurrentAndNothingIsPushed) {
    addTeacher(1, "王老师", "wang");
    // The picker over a plain page: no tab bar, so no tab stack.
    auto plain = platform::ui::create<MessageTabStandIn>();
    show(plain);
    single = SinglePicker::create();
    presented = UINavigationController::initWithRootViewController(single);
    plain->presentViewController(presented, false);
    driver.settle();
    driver.tapRow(single->table(), NSIndexPath::indexPathForRow(0, 1));
    driver.settle();
    // Making the topic current must not depend on having somewhere to push the chat page.
    ASSERT_NE(chat->topic, nullptr);
    EXPECT_EQ(chat->topic->mReceiverId, 1);
    EXPECT_EQ(plain->presentedViewController(), nullptr);
    EXPECT_EQ(plain->navigationController(), nullptr);
}

TEST_F(SinglePickerTest, CancelDismissesThePicker) {
    addTeacher(1, "王老师", "wang");
    openSingle();
    // The button is found by its image name. Nothing was chosen, so no topic becomes current and
    // the tab's stack keeps its single page.
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel"));
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(chat->topic, nullptr);
    EXPECT_EQ(tabStack->viewControllers().size(), 1u);
}

} // namespace
