// The section header of the contact lists: its picture, its title and its reuse.
#include "support/UIFixture.h"

#include "Contacts/MISContactHeaderView.h"

#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {
// One titled section, its header from the reuse queue.
struct HeaderedList : UITableViewDataSource, UITableViewDelegate {
    // Each title makes one section, so replacing this list and reloading changes both the headings
    // and the number of sections.
    std::vector<std::string> titles{"任课老师", "A"};
    // Counts the headers built from scratch; a header taken from the reuse queue leaves it
    // unchanged, which is how the test tells the two apart.
    int64_t made = 0;
    std::optional<int64_t> numberOfSectionsInTableView(UITableView&) override { return int64_t(titles.size()); }
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 1; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    }
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView& t, int64_t s) override {
        // The queue gives null while it has no header to spare, and only then is one created. The
        // identifier must match the one used at creation, or no header would be found again.
        auto header = std::dynamic_pointer_cast<MISContactHeaderView>(t.dequeueReusableHeaderFooterViewWithIdentifier("MISContactHeaderView"));
        if (!header) {
            header = MISContactHeaderView::initWithReuseIdentifier("MISContactHeaderView");
            ++made;
        }
        // An empty title is not passed on, so a reused header shows whatever its own reset left
        // behind. Setting it to empty here would hide a title that survived reuse.
        if (!titles[size_t(s)].empty()) header->setTitle(titles[size_t(s)]);
        return header;
    }
    std::optional<double> heightForHeaderInSection(UITableView&, int64_t) override {
        return MISContactHeaderView::heightForHeader();
    }
};
} // namespace

class ContactHeaderViewTest : public testsupport::UIFixture {};

TEST_F(ContactHeaderViewTest, TheHeaderShowsItsPictureAndItsShadowedTitle) {
    auto header = MISContactHeaderView::initWithReuseIdentifier("MISContactHeaderView");
    EXPECT_EQ(MISContactHeaderView::heightForHeader(), 23);
    EXPECT_EQ(header->reuseIdentifier(), "MISContactHeaderView");
    header->setTitle("任课老师");
    auto label = header->titleLabel();
    EXPECT_EQ(label->text(), "任课老师");
    // The title starts 10 from the left and ends 15 short of the right edge of a 375 wide header.
    EXPECT_EQ(label->frame(), CGRectMake(10, 0, 375 - 25, 23));
    EXPECT_EQ(label->font().pointSize(), 13);
    EXPECT_TRUE(label->font().isBold());
    EXPECT_EQ(label->textColor(), UIColor::darkGrayColor());
    EXPECT_EQ(label->shadowColor(), UIColor::whiteColor());
    EXPECT_EQ(label->shadowOffset(), (CGSize{0.5, 0.5}));
    auto background = header->backgroundImageView();
    EXPECT_EQ(background->frame(), CGRectMake(0, 0, 375, 23));
    ASSERT_TRUE(background->image());
    EXPECT_EQ(background->image()->name(), "TableViewSectionTitleBg");
    EXPECT_EQ(background->superview(), header->contentView());
}

TEST_F(ContactHeaderViewTest, AReusedHeaderStartsWithoutATitle) {
    auto vc = UIViewController::create();
    auto table = UITableView::initWithFrame(CGRectMake(0, 0, 375, 667), UITableViewStyle::Plain);
    auto list = std::make_shared<HeaderedList>();
    table->setDataSource(list);
    table->setDelegate(list);
    vc->view()->addSubview(table);
    show(vc);
    // Both sections fit on the screen, so showing the list builds one header for each.
    EXPECT_EQ(list->made, 2);
    EXPECT_NE(driver.snapshot().find("label \"任课老师\""), std::string::npos);
    // The first section now has no title of its own, so "任课老师" could only appear if a reused
    // header had kept it.
    list->titles = {"", "B"};
    table->reloadData();
    EXPECT_EQ(list->made, 2); // both reused
    // npos means the old title is nowhere on the screen; the snapshot is printed if it is still
    // found.
    EXPECT_EQ(driver.snapshot().find("label \"任课老师\""), std::string::npos) << driver.snapshot();
    EXPECT_NE(driver.snapshot().find("label \"B\""), std::string::npos);
}
