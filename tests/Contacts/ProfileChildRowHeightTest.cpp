// A school parent's profile: the child row ends ten points under the child's name, however
// many lines the name takes under the avatar.
#include "Contacts/ContactScreensTestSupport.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableViewCell.h"

namespace contactscreens {
namespace {

struct ChildRowCase {
    const char* name;
    const char* childName;
    int lines; // the name's lines under the 70-point avatar
};
void PrintTo(const ChildRowCase& c, std::ostream* os) { *os << c.name; }

class ProfileChildRowHeightTest : public ContactScreensFixture, public ::testing::WithParamInterface<ChildRowCase> {};

TEST_P(ProfileChildRowHeightTest, TheChildRowEndsTenUnderTheName) {
    const auto& c = GetParam();
    auto mum = parent(20001, "张丽", true, "13900000001");
    mum->childName = c.childName;
    mum->childBirthday = "2015-03-08";
    auto page = push(MISContactDetailViewController::initWithContactUser(mum));
    auto table = page->table();
    ASSERT_EQ(table->numberOfSections(), 2);
    auto row = table->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(row);
    std::shared_ptr<platform::ui::UILabel> name;
    for (const auto& v : row->contentView()->subviews())
        if (auto l = std::dynamic_pointer_cast<platform::ui::UILabel>(v); l && l->text() == c.childName) name = l;
    ASSERT_TRUE(name);
    EXPECT_EQ(name->frame().minY(), 85);
    const double oneLine = name->font().lineHeight();
    EXPECT_NEAR(name->frame().height(), oneLine * c.lines, c.lines * 2.0);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({1, 0}).height(), name->frame().maxY() + 10);
    // The birthday row follows right below it.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({1, 1}).minY(), table->rectForRowAtIndexPath({1, 0}).maxY());
}

INSTANTIATE_TEST_SUITE_P(Contacts, ProfileChildRowHeightTest,
                         ::testing::Values(ChildRowCase{"ShortName", "张小雨", 1},
                                           ChildRowCase{"NameOfTwoLines", "欧阳小雨朵朵儿", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace contactscreens
