// The expandable contact check cell hosted by a recording owner: the group check with
// its three pictures, the sub-rows that choose a person wherever the person is listed,
// the class box, folding with its animations, and the profile a sub-row opens in the
// normal style.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISContactsGroupCell.h"
#include "Core/Utils.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIViewController.h"

#include <numbers>
#include <ostream>

namespace contactscreens {
namespace {

using namespace platform::ui;

// Hosts the expandable contact cell in a plain view controller or on a main page tab, taps its
// parts and checks the contacts, pictures and frames that result. Choosing works on the shared
// contact objects, so the tests read their checked flags directly, while this owner counts
// selection reports and records fold requests. The owner never folds the cell itself: a test calls
// setIsExpanded() in its place, and settles the driver before it looks for sub-rows. The long-name
// cases reuse the same hosting, and the profile tests use the contact screens' navigation stack
// instead.
struct RecordingCellOwner : MISContactsGroupCellDelegate {
    int updates = 0;
    std::vector<bool> folds;
    void updateSelectedContactsWithCell(const std::shared_ptr<MISContactsGroupCell>&,
                                        const std::vector<std::shared_ptr<MISContactBase>>&) override {
        ++updates;
    }
    void foldButtonClickedWithCell(const std::shared_ptr<MISContactsGroupCell>&, bool isExpand) override {
        folds.push_back(isExpand);
    }
};

class GroupCellTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Host and owner are new for each test, so the counts start at zero and the cell goes into
        // a view already on screen.
        host = UIViewController::create();
        show(host);
        owner = std::make_shared<RecordingCellOwner>();
    }

    // The contacts share one child name by default, because a group is titled after the child. The
    // default class has the form school, dash, class, which the class box shortens.
    static std::shared_ptr<MISContactParent> parentOf(int64_t id, const std::string& name, bool checked,
                                                      std::vector<std::string> classes = {"阳光小学-三年级二班"}) {
        auto p = MISContactParent::create();
        p->contactID = id;
        p->contactName = name;
        p->childName = "张小雨";
        p->checked = checked;
        p->childClassInfo = std::move(classes);
        return p;
    }
    std::shared_ptr<MISContactsGroupCell> hostCell(std::vector<std::shared_ptr<MISContactBase>> list,
                                                   int64_t style = MISContactsGroupCell::kStyleSelect) {
        // The select style is built through the overload that takes a reuse identifier, and
        // another style through the one that takes the style number.
        auto cell = style == MISContactsGroupCell::kStyleSelect
                        ? MISContactsGroupCell::initWithContacts(list, "GroupCell")
                        : MISContactsGroupCell::initWithContacts(list, style);
        // A header of 55 plus 40 for each contact, 175 for three, leaves room for the opened
        // sub-rows inside the cell's bounds.
        cell->setFrame(CGRect{{0, 0}, {320, 55 + 40.0 * static_cast<double>(list.size())}});
        // The owner is attached after creation, so it hears only what happens from here on.
        cell->groupCelldelegate = owner;
        host->view()->addSubview(cell);
        driver.settle();
        return cell;
    }
    static std::string checkImage(const std::shared_ptr<MISContactsGroupCell>& cell) {
        auto image = cell->checkedButton()->imageForState(UIControlStateNormal);
        // No picture reads as an empty name, so a failed comparison shows text instead of
        // following a null pointer.
        return image ? image->name() : "";
    }

    std::shared_ptr<UIViewController> host;
    std::shared_ptr<RecordingCellOwner> owner;
};

TEST_F(GroupCellTest, APartlyChosenGroupIsHalfCheckedAndATapChoosesAll) {
    // Two of three are chosen, which is neither all nor none and brings up the half-checked
    // picture.
    auto a = parentOf(1, "张爸爸", true), b = parentOf(2, "张妈妈", true), c = parentOf(3, "张奶奶", false);
    auto cell = hostCell({a, b, c});
    EXPECT_EQ(cell->groupCellState(), MISContactsGroupCell::kStateSome);
    // checked() is false for a partly chosen group; groupCellState() is what tells it from an
    // empty choice.
    EXPECT_FALSE(cell->checked());
    EXPECT_EQ(checkImage(cell), "ContactHalfselected.png");
    EXPECT_EQ(cell->nameLabel()->text(), "张小雨的家长(3人)");
    EXPECT_FALSE(cell->foldButton()->isHidden());
    EXPECT_FALSE(cell->plusImageView()->isHidden());
    // The check button, avatar and name all centre on 27.5, the middle of the 55 high header, for
    // example 14.5 + 26 / 2.
    EXPECT_EQ(cell->checkedButton()->frame(), (CGRect{{5, 14.5}, {26, 26}}));
    EXPECT_EQ(cell->avatarImageView()->frame(), (CGRect{{36, 10}, {35, 35}}));
    EXPECT_EQ(cell->nameLabel()->frame(), (CGRect{{76, 17.5}, {115, 20}}));
    EXPECT_EQ(cell->foldButton()->frame(), (CGRect{{283, 16.5}, {30, 30}}));

    // From the half state a tap completes the choice instead of clearing it.
    driver.tap(cell->checkedButton());
    EXPECT_TRUE(a->checked && b->checked && c->checked);
    EXPECT_EQ(checkImage(cell), "ContactSelected.png");
    // The tap is reported once for the group, not once for each contact in it.
    EXPECT_EQ(owner->updates, 1);

    // All chosen: a tap clears them all.
    driver.tap(cell->checkedButton());
    EXPECT_FALSE(a->checked || b->checked || c->checked);
    EXPECT_EQ(checkImage(cell), "ContactUnselected.png");
    EXPECT_EQ(owner->updates, 2);
    EXPECT_EQ(cell->groupCellState(), MISContactsGroupCell::kStateNone);
}

TEST_F(GroupCellTest, ASingleContactHasNoFoldButtonAndTogglesAlone) {
    auto only = parentOf(1, "张爸爸", false);
    // For a single contact the alias is shown instead of the registered name, and the child and
    // head count are left out.
    only->alias = "小雨爸爸";
    auto cell = hostCell({only});
    EXPECT_EQ(cell->contact, only);
    EXPECT_TRUE(cell->foldButton()->isHidden());
    EXPECT_EQ(cell->nameLabel()->text(), "小雨爸爸");
    EXPECT_EQ(checkImage(cell), "ContactUnselected.png");
    driver.tap(cell->checkedButton());
    EXPECT_TRUE(only->checked);
    EXPECT_EQ(owner->updates, 1);
}

TEST_F(GroupCellTest, TheClassBoxShowsTheFirstTwoClassNamesWithoutTheSchool) {
    // The third class is there to show that the box stops at two. The second has no dash and must
    // come through whole.
    auto cell = hostCell({parentOf(1, "张爸爸", false, {"校-三年级二班", "四年级一班", "校-五年级三班"})});
    ASSERT_NE(cell->classInfoView()->superview(), nullptr);
    EXPECT_EQ(cell->firstClassLabel()->text(), "三年级二班");
    EXPECT_EQ(cell->secondClassLabel()->text(), "四年级一班");
    EXPECT_FALSE(cell->secondClassLabel()->isHidden());
    const CGRect box = cell->classInfoView()->frame();
    EXPECT_EQ(box.minX(), 206);
    EXPECT_EQ(cell->firstClassLabel()->frame().minX(), 5);
    EXPECT_EQ(cell->firstClassLabel()->frame().minY(), 5);
    EXPECT_EQ(cell->secondClassLabel()->frame().minY(), cell->firstClassLabel()->frame().maxY() + 5);
    // The 12 is made up of 5 above the first label, 5 between the two and 2 below the second.
    EXPECT_DOUBLE_EQ(box.height(),
                     cell->firstClassLabel()->frame().height() + cell->secondClassLabel()->frame().height() + 12);
    // With two classes the box is centred in the 55 high header.
    EXPECT_DOUBLE_EQ(box.minY(), (55 - box.height()) / 2);
    EXPECT_EQ(MISContactsGroupCell::shortClassName("校-三年级二班"), "三年级二班");
    EXPECT_EQ(MISContactsGroupCell::shortClassName("三年级二班"), "三年级二班");
    // Only the part up to the first dash is dropped, so a dash inside the class name survives.
    EXPECT_EQ(MISContactsGroupCell::shortClassName("校-三年级-二班"), "三年级-二班");

    auto one = hostCell({parentOf(2, "李妈妈", false, {"三年级二班"})});
    EXPECT_EQ(one->firstClassLabel()->text(), "三年级二班");
    // A single class gives a box of fixed height, 10 + 35 + 10 = 55, instead of one measured from
    // its labels.
    EXPECT_EQ(one->classInfoView()->frame().minY(), 10);
    EXPECT_EQ(one->classInfoView()->frame().height(), 35);

    // A teacher has no child's class to show, so the box is not in the view tree at all, which the
    // null superview tells.
    auto teacher = MISContactTeacher::create();
    teacher->contactName = "赵敏";
    auto plain = hostCell({teacher});
    EXPECT_EQ(plain->classInfoView()->superview(), nullptr);
    EXPECT_TRUE(plain->plusImageView()->isHidden());
}

TEST_F(GroupCellTest, OnePersonListedTwiceIsChosenAndClearedTogether) {
    // Two separate objects carry the same id 7, so the cell has to match people by id, not by
    // pointer, to keep them in step.
    auto first = parentOf(7, "张爸爸", false);
    auto again = parentOf(7, "张爸爸", false);
    auto other = parentOf(8, "张妈妈", false);
    auto cell = hostCell({first, again, other});
    cell->setIsExpanded(true);
    driver.settle();
    // The table returns a cell only for a row it has laid out, so the layout is forced before the
    // row is asked for.
    cell->subTable()->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<MISContactsSubCell>(cell->subTable()->cellForRowAtIndexPath(NSIndexPath{0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->checkedButton()->frame(), (CGRect{{40.5, 7}, {26, 26}}));
    EXPECT_EQ(row->nameLabel()->frame(), (CGRect{{76, 10}, {115, 20}}));
    driver.tap(row->checkedButton());
    EXPECT_TRUE(first->checked);
    EXPECT_TRUE(again->checked);
    EXPECT_FALSE(other->checked);
    // Two objects changed, but the owner gets one report for the tap.
    EXPECT_EQ(owner->updates, 1);

    auto second = std::dynamic_pointer_cast<MISContactsSubCell>(cell->subTable()->cellForRowAtIndexPath(NSIndexPath{0, 1}));
    ASSERT_NE(second, nullptr);
    // Clearing through the second listing shows that the link works in both directions.
    driver.tap(second->checkedButton());
    EXPECT_FALSE(first->checked);
    EXPECT_FALSE(again->checked);
    EXPECT_EQ(owner->updates, 2);
}

TEST_F(GroupCellTest, FoldingIsAskedForAndAnimatedByTheOwner) {
    auto cell = hostCell({parentOf(1, "张爸爸", false), parentOf(2, "张妈妈", false), parentOf(3, "张奶奶", false)});
    driver.tap(cell->foldButton());
    // The recording owner only notes the request, so the test makes the setIsExpanded() calls an
    // owner would make.
    EXPECT_EQ(owner->folds, std::vector<bool>{false});

    // Emptying the log first leaves only the animations started by the next call.
    AnimationLog::clear();
    cell->setIsExpanded(true);
    // Three sub-rows of 40 make 120, placed directly under the 55 high header.
    EXPECT_EQ(cell->subTable()->frame().height(), 120);
    EXPECT_EQ(cell->subTable()->frame().minY(), 55);
    EXPECT_FALSE(cell->isExpanded());
    // The entries are copied, so the iterators found below stay valid and can be compared with
    // this log's end.
    const auto log = AnimationLog::entries();
    auto turn = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.key == "rotateDisclosureButt"; });
    ASSERT_NE(turn, log.end());
    EXPECT_DOUBLE_EQ(turn->duration, 0.2);
    ASSERT_EQ(turn->values.size(), 1u);
    // 2.5 pi is one full turn and a quarter, so the arrow spins once and comes to rest at 90
    // degrees. The cast throws unless the stored value is exactly a double.
    EXPECT_DOUBLE_EQ(std::any_cast<double>(turn->values[0]), 2.5 * std::numbers::pi);
    // This animation is found by the property it changes rather than by a key.
    auto fold = std::find_if(log.begin(), log.end(), [](const auto& e) {
        return std::find(e.changes.begin(), e.changes.end(), "UITableView.frame") != e.changes.end();
    });
    ASSERT_NE(fold, log.end());
    EXPECT_DOUBLE_EQ(fold->duration, 0.3);
    // The rotation also stays on the button as its transform; folding later brings it back to the
    // identity.
    EXPECT_EQ(cell->foldButton()->transform(), CGAffineTransformMakeRotation(2.5 * std::numbers::pi));

    driver.tap(cell->foldButton());
    EXPECT_EQ(owner->folds, (std::vector<bool>{false, false}));
    cell->setIsExpanded(false);
    EXPECT_EQ(cell->subTable()->frame().height(), 0);
    EXPECT_TRUE(cell->isExpanded());
    EXPECT_TRUE(cell->foldButton()->transform().isIdentity());
}

TEST_F(GroupCellTest, ACellMadeBeforeItsContactsStartsFolded) {
    auto cell = MISContactsGroupCell::initWithIndentifier("GroupCell");
    EXPECT_EQ(cell->subTable()->frame().height(), 0);
    // This picture and a true checked() are the starting state of a cell that has been given no
    // contacts.
    EXPECT_EQ(checkImage(cell), "ContactDelete.png");
    EXPECT_TRUE(cell->checked());
    auto made = MISContactsGroupCell::initWithContacts({parentOf(1, "张爸爸", false), parentOf(2, "张妈妈", false)},
                                                                MISContactsGroupCell::kStyleSelect);
    // A cell made with contacts has its sub-table at full height, 2 * 40 = 80, before any call to
    // setIsExpanded().
    EXPECT_EQ(made->subTable()->frame().height(), 80);
}

TEST_F(GroupCellTest, ReuseClearsPicturesAndName) {
    auto cell = hostCell({parentOf(1, "张爸爸", false), parentOf(2, "张妈妈", false)});
    cell->prepareForReuse();
    EXPECT_EQ(cell->checkedButton()->imageForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(cell->avatarImageView()->image(), nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), "");
    // A group of two shows its fold button, so finding it hidden means reuse reset it.
    EXPECT_TRUE(cell->foldButton()->isHidden());
}

// ---- Long names ------------------------------------------------------------------------------------------

// A name of 64 KB, as the server may send one: the row lays out one line of its start, and
// keeps what it adds after it.
const std::string kLongName = std::string(1, 'A') + [] {
    std::string name;
    // 21845 characters of three bytes make 65535, and the leading A brings the name to exactly
    // 65536 bytes. The A also makes each character start at byte 1, 4, 7 and so on, off the
    // multiples of three.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    return name;
}();
// The expected text is cut by the shared helper with its own limit, so the cases follow if that
// limit changes.
std::string oneLine(const std::string& name) { return Utils::shownText(name, Utils::kShownLineLength); }

// Picks the label a case reads: the title of a lone contact, the title of a group, or the name in
// the first sub-row.
enum class GroupCellLabel { OnePerson, Parents, SubRow };
struct GroupCellLongNameCase {
    const char* name;
    GroupCellLabel label;
    int64_t style;
    std::string expected;
};
// Prints the case name alone, which keeps the very long expected text out of the parameter's
// description.
void PrintTo(const GroupCellLongNameCase& c, std::ostream* os) { *os << c.name; }

class GroupCellLongNameTest : public GroupCellTest, public ::testing::WithParamInterface<GroupCellLongNameCase> {};

TEST_P(GroupCellLongNameTest, ARowShowsTheStartOfALongName) {
    const auto& c = GetParam();
    std::string shown;
    if (c.label == GroupCellLabel::OnePerson) {
        auto cell = hostCell({parentOf(1, kLongName, false)}, c.style);
        shown = cell->nameLabel()->text();
        // Over twenty thousand characters at a normal font size would be far wider than 10000, so
        // the bound fails if the label is measured from the full name.
        EXPECT_LT(cell->nameLabel()->frame().width(), 10000) << "measured as shown, not as the whole name";
    } else {
        auto a = parentOf(1, kLongName, false), b = parentOf(2, "张妈妈", false);
        // The group's title is built from the child's name and the sub-row's from the contact's
        // own, so both are made long.
        a->childName = b->childName = kLongName;
        auto cell = hostCell({a, b}, c.style);
        if (c.label == GroupCellLabel::Parents) {
            // The name is cut before the ending is added, so the head count stays visible after
            // it.
            shown = cell->nameLabel()->text();
            EXPECT_LT(cell->nameLabel()->frame().width(), 10000) << "measured as shown, not as the whole name";
        } else {
            // Sub-rows are read only after the cell is opened and settled. Row 0 is the contact
            // with the long name, and it gets no ending.
            cell->setIsExpanded(true);
            driver.settle();
            auto row = std::dynamic_pointer_cast<MISContactsSubCell>(
                cell->subTable()->cellForRowAtIndexPath(NSIndexPath{0, 0}));
            ASSERT_NE(row, nullptr);
            shown = row->nameLabel()->text();
        }
    }
    EXPECT_EQ(shown, c.expected);
}

// The cases named Normal pass the style as the number 2, the value the profile test below uses as
// well.
INSTANTIATE_TEST_SUITE_P(
    Rows, GroupCellLongNameTest,
    ::testing::Values(
        GroupCellLongNameCase{"OnePersonSelect", GroupCellLabel::OnePerson, MISContactsGroupCell::kStyleSelect,
                              oneLine(kLongName)},
        GroupCellLongNameCase{"OnePersonNormal", GroupCellLabel::OnePerson, 2, oneLine(kLongName)},
        GroupCellLongNameCase{"ParentsSelect", GroupCellLabel::Parents, MISContactsGroupCell::kStyleSelect,
                              oneLine(kLongName) + "的家长(2人)"},
        GroupCellLongNameCase{"ParentsNormal", GroupCellLabel::Parents, 2, oneLine(kLongName) + "的家长(2人)"},
        GroupCellLongNameCase{"SubRow", GroupCellLabel::SubRow, MISContactsGroupCell::kStyleSelect,
                              oneLine(kLongName)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Normal style, on a tab of the main page -------------------------------------------------------------

class GroupCellProfileTest : public ContactScreensFixture {};

TEST_F(GroupCellProfileTest, ASubRowOpensTheProfileInTheNormalStyle) {
    auto dad = parent(10001, "张爸爸", true);
    auto mum = parent(10002, "张妈妈", true);
    dad->childName = mum->childName = "张小雨";
    auto cell = MISContactsGroupCell::initWithContacts({dad, mum}, 2);
    // 135 is the header of 55 and two sub-rows of 40.
    cell->setFrame(CGRect{{0, 0}, {320, 135}});
    // The cell goes on the root page of the navigation stack, so that a profile it opens can be
    // found on top of that stack.
    root->view()->addSubview(cell);
    driver.settle();
    // Without the check button in the view tree everything moves left: the avatar starts at 10 and
    // the name at 10 + 35 + 10 = 55.
    EXPECT_EQ(cell->checkedButton()->superview(), nullptr);
    EXPECT_EQ(cell->avatarImageView()->frame(), (CGRect{{10, 10}, {35, 35}}));
    EXPECT_EQ(cell->nameLabel()->frame().minX(), 55);
    EXPECT_GE(cell->nameLabel()->frame().width(), 115);
    EXPECT_EQ(cell->foldButton()->frame(), (CGRect{{269, 16.5}, {22, 22}}));
    cell->setIsExpanded(true);
    driver.settle();
    auto row = std::dynamic_pointer_cast<MISContactsSubCell>(cell->subTable()->cellForRowAtIndexPath(NSIndexPath{0, 1}));
    ASSERT_NE(row, nullptr);
    // The sub-row's name lines up with the name in the header, at 55 in this style and at 76 in
    // the select style.
    EXPECT_EQ(row->nameLabel()->frame(), (CGRect{{55, 10}, {115, 20}}));
    // The tap goes to the row itself, since this style offers no check button to aim for.
    driver.tapRow(cell->subTable(), NSIndexPath{0, 1});
    auto profile = std::dynamic_pointer_cast<MISContactDetailViewController>(stack->topViewController());
    ASSERT_NE(profile, nullptr);
    // Row 1 is the second contact in the list, and the profile receives that same object.
    EXPECT_EQ(profile->contact(), mum);
    EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
    // Opening the profile leaves the contact unchosen.
    EXPECT_FALSE(mum->checked);
}

TEST_F(GroupCellProfileTest, ASubRowChoosesInTheSelectStyle) {
    auto dad = parent(10001, "张爸爸", true);
    auto mum = parent(10002, "张妈妈", true);
    auto cell = MISContactsGroupCell::initWithContacts({dad, mum}, MISContactsGroupCell::kStyleSelect);
    cell->setFrame(CGRect{{0, 0}, {320, 135}});
    root->view()->addSubview(cell);
    cell->setIsExpanded(true);
    driver.settle();
    // The same tap on the same row as in the normal style, but here it chooses the contact, and
    // the root page stays on top.
    driver.tapRow(cell->subTable(), NSIndexPath{0, 1});
    EXPECT_TRUE(mum->checked);
    EXPECT_EQ(stack->topViewController(), root);
}

} // namespace
} // namespace contactscreens
