// A topic of megabytes (a store keeps whatever it was given) on the feed's and the
// homepage's rows: the row lays out and measures only the start that it may show, 13
// lines of the narrowest characters at its measuring width, and shows it as any text of
// more than twelve lines (its first two lines on grey, no switch); its tap opens the
// whole text. A text just within the bound is not cut.
#include "Forum/ForumRowsTestSupport.h"

#include "Core/Utils.h"
#include "Forum/MISForumRowCell.h"

#include "Platform/ui/RichTextLabel.h"

#include <cmath>
#include <functional>

namespace forumrowslongtexttest {

using namespace forumrowstest;
using namespace platform::ui;

// 4 MB: a number and an address, then words of both widths and line breaks.
const std::string& megabytesOfText() {
    static const std::string text = [] {
        std::string t = "13912345678 春游安排见 http://school.example/trip ：";
        t.reserve(4 * 1024 * 1024 + 16);
        while (t.size() < 4 * 1024 * 1024) t += "今天 ab cd\n";
        return t;
    }();
    return text;
}

class ForumRowsLongTextTest;
struct RowCase {
    const char* name;
    double measureWidth; // where the row measures its text, on the 375-point screen
    std::function<std::shared_ptr<MISForumRowCell>(ForumRowsLongTextTest&, const std::shared_ptr<MISForumTopic>&)> open;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class ForumRowsLongTextTest : public ForumRowsFixture, public ::testing::WithParamInterface<RowCase> {
public:
    using ForumRowsFixture::feedRow;
    using ForumRowsFixture::homepageRow;
    using ForumRowsFixture::topicOf;
};

TEST_P(ForumRowsLongTextTest, AMegabyteTopicLaysOutTheStartItShowsAndKeepsItsTextWhole) {
    const auto& c = GetParam();
    const std::string& text = megabytesOfText();
    auto topic = topicOf(text);
    auto row = c.open(*this, topic);
    const size_t bound = MISForumRowCell::shownTextUnits(c.measureWidth);
    // Of the narrowest characters, 13 lines' worth and no more.
    EXPECT_EQ(bound, 13 * static_cast<size_t>(std::ceil(c.measureWidth / 7.5)));

    const auto& label = *row->contentLabel();
    const std::string shown = label.label()->plainText();
    EXPECT_EQ(shown, Utils::shownText(text, bound));
    EXPECT_LE(Utils::utf16Length(shown), bound + Utils::kShownTextCutMark.size());
    // Its links, in the start, are still links.
    std::vector<std::string> targets;
    for (const auto& link : label.label()->links()) targets.push_back(link.target);
    EXPECT_EQ(targets, (std::vector<std::string>{"TEL:13912345678", "URL:http://school.example/trip"}));
    // Shown as a text too long to fold: two lines on grey behind the full text.
    EXPECT_TRUE(label.showsTextStart());
    EXPECT_EQ(label.numberOfLines(), 2);
    EXPECT_EQ(label.label()->displayedLines().size(), 2u);
    EXPECT_TRUE(label.enableMaskButton());
    EXPECT_TRUE(row->contentFoldButton()->isHidden());
    EXPECT_LE(label.frame().height(), 2 * 18 + 2 * 3);
    EXPECT_GT(label.frame().height(), 2 * 18);

    // The text is kept whole: a tap opens the full text with all of it (where it is
    // copied whole).
    EXPECT_TRUE(label.text() == text);
    driver.tap(row->contentLabel());
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_TRUE(recorder->calls[0] == "show all " + text);
}

// A text of as many units as the row may lay out is not cut, and folds by its own lines:
// ten lines (the last one's hanging spaces fill it up to the bound) behind the switch.
TEST_P(ForumRowsLongTextTest, ATextUpToTheBoundIsNotCutAndFoldsByItsOwnLines) {
    const auto& c = GetParam();
    const size_t bound = MISForumRowCell::shownTextUnits(c.measureWidth);
    const std::string lines = linesOfText(10);
    auto topic = topicOf(lines + std::string(bound - Utils::utf16Length(lines), ' '));
    ASSERT_EQ(Utils::utf16Length(topic->content()), bound);
    auto row = c.open(*this, topic);
    const auto& label = *row->contentLabel();
    EXPECT_FALSE(label.showsTextStart());
    EXPECT_EQ(label.label()->plainText(), topic->content());
    EXPECT_FALSE(label.enableMaskButton());
    EXPECT_FALSE(row->contentFoldButton()->isHidden());
    EXPECT_EQ(label.label()->displayedLines().size(), 6u);
}

// A text past the bound is long by its length alone, though its start makes few lines:
// the ten lines above with one character after the bound (its start, ten lines and the
// mark of the cut, would fold), and characters each carrying marks that take no room
// (its start is three lines). Either shows its first two lines on grey, no switch, and a tap
// opens the whole text.
TEST_P(ForumRowsLongTextTest, ATextPastTheBoundIsShownLongThoughItsStartMakesFewLines) {
    const auto& c = GetParam();
    const size_t bound = MISForumRowCell::shownTextUnits(c.measureWidth);
    const std::string lines = linesOfText(10);
    std::string marked;
    while (Utils::utf16Length(marked) <= bound) marked += "字\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301";
    for (const std::string& text : {lines + std::string(bound - Utils::utf16Length(lines), ' ') + "字", marked}) {
        SCOPED_TRACE(text.substr(0, 40));
        ASSERT_GT(Utils::utf16Length(text), bound);
        auto topic = topicOf(text);
        auto row = c.open(*this, topic);
        const auto& label = *row->contentLabel();
        EXPECT_TRUE(label.showsTextStart());
        EXPECT_EQ(label.label()->plainText(), Utils::shownText(text, bound));
        EXPECT_EQ(label.numberOfLines(), 2);
        EXPECT_EQ(label.label()->displayedLines().size(), 2u);
        EXPECT_TRUE(label.enableMaskButton());
        EXPECT_EQ(label.backgroundColor(), std::optional<UIColor>(UIColor::lightGrayColor()));
        EXPECT_TRUE(row->contentFoldButton()->isHidden());
        recorder->calls.clear();
        driver.tap(row->contentLabel());
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"show all " + text});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForumRowsLongTextTest,
    ::testing::Values(RowCase{"Feed", 280,
                              [](ForumRowsLongTextTest& f, const std::shared_ptr<MISForumTopic>& t)
                                  -> std::shared_ptr<MISForumRowCell> { return f.feedRow(t); }},
                      RowCase{"Homepage", 375 - 85,
                              [](ForumRowsLongTextTest& f, const std::shared_ptr<MISForumTopic>& t)
                                  -> std::shared_ptr<MISForumRowCell> { return f.homepageRow(t); }}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

} // namespace forumrowslongtexttest
