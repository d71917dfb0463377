// The chosen-receivers strip and the receiver section header, hosted by a recording
// owner: the confirm button's count, the chips in order with their widths, a chip's tap
// taking its item out of the owner's list, and the header's check states.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Contacts/MISNoticeSelectReceiverSectionView.h"
#include "Contacts/MISNoticeSelectedUsersViewController.h"
#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactTeacher.h"

#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace platform::ui;

// Stands in for the strip's owner and keeps removed groups and users apart, so a test can tell
// which callback an item came through. It only records and never touches the item list, so
// whatever disappears from the list in these tests was taken out by the strip itself.
struct RecordingOwner : MISNoticeSelectedUsersViewControllerDelegate {
    int confirms = 0;
    std::vector<std::shared_ptr<MISContactGroup>> groupsGone;
    std::vector<std::shared_ptr<MISContactUser>> usersGone;
    void doMasterConfirmNormal() override { ++confirms; }
    void updateUIWithCancelSelectedGroup(const std::shared_ptr<MISContactGroup>& group) override {
        groupsGone.push_back(group);
    }
    void updateUIWithCancelSelectedUser(const std::shared_ptr<MISContactUser>& user) override {
        usersGone.push_back(user);
    }
};

// Hosts a new strip for each test and offers helpers that read what it shows. The usual path is to
// build an ItemList, hand it over with setGroups, settle the driver and then look at the chips and
// the confirm button. The test and the strip share that one list, so removals can be checked on
// the test's own pointer.
class ReceiverStripTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        host = UIViewController::create();
        show(host);
        strip = MISNoticeSelectedUsersViewController::create();
        // The fixture holds the owner in a member, so it lives through the whole test however the
        // strip keeps its delegate.
        owner = std::make_shared<RecordingOwner>();
        strip->delegate = owner;
        host->view()->addSubview(strip->view());
        driver.settle();
    }

    // Returning the base type lets groups and persons stand in the same ItemList.
    static std::shared_ptr<MISContactBase> group(const std::string& name) {
        auto g = MISContactGroupClass::create();
        g->groupName = name;
        return g;
    }
    static std::shared_ptr<MISContactBase> person(const std::string& name) {
        auto t = MISContactTeacher::create();
        t->contactName = name;
        // The alias differs from the contact name on purpose: the chip tests expect the contact
        // name, so a chip showing the alias would fail them.
        t->alias = "别名";
        return t;
    }
    // The search is limited to the table, which keeps the confirm button out of the result. Call
    // it again after each change to the list, since buttons found earlier may no longer match the
    // items.
    std::vector<std::shared_ptr<UIButton>> chips() {
        std::vector<std::shared_ptr<UIButton>> found;
        for (const auto& v : driver.all(Driver::byKind<UIButton>().within(strip->table())))
            found.push_back(std::static_pointer_cast<UIButton>(v));
        return found;
    }
    std::vector<std::string> chipTitles() {
        std::vector<std::string> titles;
        // A chip without a title yields an empty string, so the comparison fails with a readable
        // list instead of throwing.
        for (const auto& chip : chips()) titles.push_back(chip->titleForState(UIControlStateNormal).value_or(""));
        return titles;
    }
    std::string confirmTitle() { return strip->confirmButton()->titleForState(UIControlStateNormal).value_or(""); }
    std::string confirmImage() {
        return strip->confirmButton()->backgroundImageForState(UIControlStateNormal)->name();
    }

    std::shared_ptr<UIViewController> host;
    std::shared_ptr<MISNoticeSelectedUsersViewController> strip;
    std::shared_ptr<RecordingOwner> owner;
};

TEST_F(ReceiverStripTest, AnEmptyStripHasADisabledConfirm) {
    // This is an empty list, not a null one: null would leave the strip's current list in place.
    strip->setGroups(std::make_shared<MISNoticeSelectedUsersViewController::ItemList>());
    EXPECT_TRUE(chips().empty());
    EXPECT_EQ(confirmTitle(), "确定");
    EXPECT_FALSE(strip->confirmButton()->isEnabled());
    EXPECT_EQ(confirmImage(), "ConfirmNoPressed.png");
    const double W = UIScreen::mainScreen()->bounds().width();
    EXPECT_EQ(strip->footerView()->frame(), (CGRect{{0, 0}, {W, 44}}));
    // The table stops 80 short of the right edge and the confirm button starts 75 short of it. For
    // a width of 320 the table ends at 240 and the button runs from 245 to 310.
    EXPECT_EQ(strip->table()->frame(), (CGRect{{0, 0}, {W - 80, 44}}));
    EXPECT_EQ(strip->confirmButton()->frame(), (CGRect{{W - 75, 5}, {65, 40}}));
    EXPECT_EQ(strip->view()->layer().borderWidth, 1);
}

TEST_F(ReceiverStripTest, ChipsStandInOrderAndTheConfirmCountsThem) {
    auto list = std::make_shared<MISNoticeSelectedUsersViewController::ItemList>(
        MISNoticeSelectedUsersViewController::ItemList{group("三年级二班"), person("赵敏"), group("教研组")});
    strip->setGroups(list);
    driver.settle();
    EXPECT_EQ(chipTitles(), (std::vector<std::string>{"三年级二班", "赵敏", "教研组"}));
    // The count covers every item, persons included: two groups and one person give 3.
    EXPECT_EQ(confirmTitle(), "确定(3组)");
    EXPECT_TRUE(strip->confirmButton()->isEnabled());
    EXPECT_EQ(confirmImage(), "ConfirmPressed.png");
    const UIFont font = UIFont::boldSystemFontOfSize(12);
    const auto all = chips();
    ASSERT_EQ(all.size(), 3u);
    // A chip is its text width plus 8, set 8 into its row, and its height of 39 fills the strip's
    // 44 below the top inset of 5. A text 60 wide gives a chip of 68.
    EXPECT_EQ(all[0]->frame(), (CGRect{{8, 5}, {MISCommen::mis_sizeWithFont("三年级二班", font).width + 8, 39}}));
    // The tag is the item's index in the list, which links a chip to its item.
    EXPECT_EQ(all[0]->tag(), 0);
    EXPECT_EQ(all[2]->tag(), 2);
    // Rows run along the strip, so a row's height is the space it takes from left to right: the
    // inset of 8 plus the chip's text width and 8, or text width plus 16.
    EXPECT_DOUBLE_EQ(strip->table()->rectForRowAtIndexPath(NSIndexPath{0, 1}).height(),
                     MISCommen::mis_sizeWithFont("赵敏", font).width + 16);

    driver.tap(strip->confirmButton());
    EXPECT_EQ(owner->confirms, 1);
}

TEST_F(ReceiverStripTest, AChipsTapTellsTheOwnerAndTakesItsItemOut) {
    auto first = group("三年级二班");
    auto second = person("赵敏");
    auto third = group("教研组");
    auto list = std::make_shared<MISNoticeSelectedUsersViewController::ItemList>(
        MISNoticeSelectedUsersViewController::ItemList{first, second, third});
    strip->setGroups(list);
    driver.settle();

    // Each tap removes the first item and the others move up, so index 0 stands for the first,
    // then the second, then the third item. This only works if the chips are renumbered after each
    // removal.
    driver.tap(chips().at(0));
    ASSERT_EQ(owner->groupsGone.size(), 1u);
    EXPECT_EQ(owner->groupsGone[0], first);
    // The list is read through the test's own pointer, which shows that the strip edits the shared
    // list and not a copy.
    EXPECT_EQ(*list, (MISNoticeSelectedUsersViewController::ItemList{second, third}));
    EXPECT_EQ(confirmTitle(), "确定(2组)");

    driver.tap(chips().at(0));
    // The second item is a person, so it arrives through the user callback, while the first came
    // through the group one.
    ASSERT_EQ(owner->usersGone.size(), 1u);
    EXPECT_EQ(owner->usersGone[0], second);

    driver.tap(chips().at(0));
    // Removing the last item brings back the look of an empty strip: no count, a disabled button
    // and its other image.
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(confirmTitle(), "确定");
    EXPECT_FALSE(strip->confirmButton()->isEnabled());
    EXPECT_EQ(confirmImage(), "ConfirmNoPressed.png");
}

TEST_F(ReceiverStripTest, NoListKeepsTheCurrentOne) {
    auto list = std::make_shared<MISNoticeSelectedUsersViewController::ItemList>(
        MISNoticeSelectedUsersViewController::ItemList{group("三年级二班")});
    strip->setGroups(list);
    strip->setGroups(nullptr);
    // Pointers are compared here, so the strip must still hold the very same list object after the
    // null call.
    EXPECT_EQ(strip->groups(), list);
    EXPECT_EQ(confirmTitle(), "确定(1组)");
}

TEST_F(ReceiverStripTest, TheStripDrawsItsChipsInOrder) {
    auto list = std::make_shared<MISNoticeSelectedUsersViewController::ItemList>(
        MISNoticeSelectedUsersViewController::ItemList{group("三年级二班"), group("教研组")});
    strip->setGroups(list);
    driver.settle();
    // The chips lie left to right on the strip, upright, the first 8 points in.
    const auto all = chips();
    ASSERT_EQ(all.size(), 2u);
    // A chip's frame is relative to its own cell and says nothing about its place on the strip, so
    // both chips are converted to the footer view's coordinates.
    const CGRect a = all[0]->convertRectToView(all[0]->bounds(), strip->footerView().get());
    const CGRect b = all[1]->convertRectToView(all[1]->bounds(), strip->footerView().get());
    EXPECT_NEAR(a.minX(), 8, 0.01);
    EXPECT_NEAR(a.minY(), 5, 0.01);
    // The height in footer coordinates is still the chip's own 39. A chip lying on its side would
    // have its width and height swapped here.
    EXPECT_NEAR(a.height(), 39, 0.01);
    EXPECT_GT(b.minX(), a.maxX());
}

// The strip as drawn: green chips, each its name plus 8 wide, in order from the left,
// 8 points apart, on white.
TEST_F(ReceiverStripTest, TheChipsAreDrawnInOrderLeftToRight) {
    auto list = std::make_shared<MISNoticeSelectedUsersViewController::ItemList>(
        MISNoticeSelectedUsersViewController::ItemList{group("三年级二班"), group("教研组")});
    strip->setGroups(list);
    driver.settle();
    // At scale 1 one point is one pixel, so layout numbers can be used directly as pixel
    // positions.
    auto picture = Renderer::view(*strip->footerView(), 1);
    ASSERT_TRUE(picture);
    const UIFont font = UIFont::boldSystemFontOfSize(12);
    // The cast drops the fraction of the text width. The samples below stay 4 pixels away from the
    // chip edges, so that small loss doesn't move them across an edge.
    const int first = static_cast<int>(MISCommen::mis_sizeWithFont("三年级二班", font).width) + 8;
    const int second = static_cast<int>(MISCommen::mis_sizeWithFont("教研组", font).width) + 8;
    // The colour limits are loose, so the test depends on the general colour and not on an exact
    // shade.
    auto isGreen = [](const testsupport::Pixel& p) { return p[1] > 150 && p[0] < 120 && p[2] < 120; };
    auto isWhite = [](const testsupport::Pixel& p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
    // The chips begin at 5 from the top, so this row of pixels runs 4 below their upper edge.
    const int y = 9;
    EXPECT_TRUE(isWhite(testsupport::pixelAt(*picture, 4, y)));
    EXPECT_TRUE(isGreen(testsupport::pixelAt(*picture, 8 + 4, y)));
    EXPECT_TRUE(isGreen(testsupport::pixelAt(*picture, 8 + first - 4, y)));
    // The gap: the rest of the first row (8) and the second chip's inset (8).
    EXPECT_TRUE(isWhite(testsupport::pixelAt(*picture, 8 + first + 4, y)));
    // The second chip starts after the first row's inset, the first chip and its own inset. With
    // chips 68 and 44 wide that is 68 + 8 + 8 = 84, so the green samples are at 12, 72, 88 and 124
    // and the white ones at 4, 80 and 132.
    const int secondX = first + 8 + 8;
    EXPECT_TRUE(isGreen(testsupport::pixelAt(*picture, secondX + 4, y)));
    EXPECT_TRUE(isGreen(testsupport::pixelAt(*picture, secondX + second - 4, y)));
    EXPECT_TRUE(isWhite(testsupport::pixelAt(*picture, secondX + second + 4, y)));
}

// ---- The section header ----------------------------------------------------------------------------------

class ReceiverHeaderTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        host = UIViewController::create();
        show(host);
        header = MISNoticeSelectReceiverSectionView::initWithReuseIdentifier("ReceiverHeader");
        header->setFrame(CGRect{{0, 0}, {320, 40}});
        host->view()->addSubview(header);
        // The test places the check button itself, centred in the 40 high header at (40 - 26) / 2
        // = 7. It is then added to the header so that a tap lands on it and not on the background
        // button, which fills the whole header.
        header->checkedButton()->setFrame(CGRect{{280, 7}, {26, 26}});
        header->addSubview(header->checkedButton());
        // States are collected in order, so a test can also see that a setter call reported
        // nothing.
        header->checkedButtonCompletion = [this](uint64_t state) { states.push_back(state); };
        header->layoutIfNeeded();
    }
    std::string checkImage() { return header->checkedButton()->backgroundImageForState(UIControlStateNormal)->name(); }

    std::shared_ptr<UIViewController> host;
    std::shared_ptr<MISNoticeSelectReceiverSectionView> header;
    std::vector<uint64_t> states;
};

TEST_F(ReceiverHeaderTest, TitleAndTapAction) {
    EXPECT_EQ(MISNoticeSelectReceiverSectionView::heightForHeaderView(), 40);
    int taps = 0;
    // The block refers to a local variable while the header belongs to the fixture, so it must not
    // run after the test body has ended.
    header->tapBlock = [&] { ++taps; };
    header->setTitle("三年级二班");
    header->layoutIfNeeded();
    EXPECT_EQ(header->titleLabel()->text(), "三年级二班");
    // The title is 100 wide although the header is 320, so its width doesn't follow the header's.
    EXPECT_EQ(header->titleLabel()->frame(), (CGRect{{10, 0}, {100, 40}}));
    EXPECT_EQ(header->backgroundButton()->frame(), (CGRect{{0, 0}, {320, 40}}));
    EXPECT_EQ(header->backgroundButton()->backgroundImageForState(UIControlStateNormal)->name(),
              "TableViewSectionTitleBg");
    driver.tap(header->backgroundButton());
    EXPECT_EQ(taps, 1);
    header->prepareForReuse();
    EXPECT_EQ(header->titleLabel()->text(), "");
}

TEST_F(ReceiverHeaderTest, TheCheckGoesThroughItsStates) {
    EXPECT_EQ(header->headerViewState(), 0u);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    header->setHeaderViewState(0);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    driver.tap(header->checkedButton());
    EXPECT_EQ(header->headerViewState(), 3u);
    EXPECT_EQ(checkImage(), "ContactSelected");

    // Setting state 2 changes the button's look but isn't reported. The next tap goes to 3 and the
    // one after it to 1, so the recorded states come from the three taps alone.
    header->setHeaderViewState(2);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    driver.tap(header->checkedButton());
    EXPECT_EQ(header->headerViewState(), 3u);
    EXPECT_EQ(checkImage(), "ContactSelected");
    driver.tap(header->checkedButton());
    EXPECT_EQ(header->headerViewState(), 1u);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    EXPECT_EQ(states, (std::vector<uint64_t>{3, 3, 1}));
}

// ---- Long names ----------------------------------------------------------------------------------------

// A name of 64 KB, as the server may send one: its chip is one line of its start, measured
// as it shows, on a whole character with the mark of a cut.
const std::string kLongName = std::string(1, 'A') + [] {
    std::string name;
    // 65536 / 3 rounds down to 21845 characters of 3 bytes in UTF-8, and with the leading A the
    // name is exactly 65536 bytes. The A puts the characters at offsets 1, 4, 7 and so on, so a
    // cut at a multiple of 3 bytes would split one.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    return name;
}();

// One case for each kind of item, as groups and persons take their names from different fields.
struct LongChipCase {
    const char* name;
    bool isGroup;
};
// GoogleTest finds this function by the argument's type and prints the case name in its messages
// instead of the raw bytes.
void PrintTo(const LongChipCase& c, std::ostream* os) { *os << c.name; }

// Joining the strip fixture with the parameter interface lets the parameterised test use the same
// set-up and helpers as the plain ones.
class ReceiverStripLongNameTest : public ReceiverStripTest, public ::testing::WithParamInterface<LongChipCase> {};

TEST_P(ReceiverStripLongNameTest, AChipShowsTheStartOfALongName) {
    auto item = GetParam().isGroup ? group(kLongName) : person(kLongName);
    // The short second item shows that the chip after a long one still appears with its full name.
    strip->setGroups(std::make_shared<MISNoticeSelectedUsersViewController::ItemList>(
        MISNoticeSelectedUsersViewController::ItemList{item, group("教研组")}));
    driver.settle();
    const std::string shown = Utils::shownText(kLongName, Utils::kShownLineLength);
    EXPECT_EQ(chipTitles(), (std::vector<std::string>{shown, "教研组"}));
    // The row is measured from the shortened text. Measuring the whole name would make a row far
    // wider than the chip's visible text needs.
    EXPECT_DOUBLE_EQ(strip->table()->rectForRowAtIndexPath(NSIndexPath{0, 0}).height(),
                     MISCommen::mis_sizeWithFont(shown, UIFont::boldSystemFontOfSize(12)).width + 16);
    EXPECT_EQ(strip->groups()->front(), item) << "the list keeps the item whole";
}

// The last argument turns the case name into the test's suffix, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Items, ReceiverStripLongNameTest,
                         ::testing::Values(LongChipCase{"Group", true}, LongChipCase{"Person", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
