// The texts of a contact, a found user and a contact request, up to 64 KB each (a string
// of the protocol), on the pages that lay them out: each shows what a screen shows of such
// a text (one line of a name, a number or a greeting, a signature as a text shown whole),
// measured as shown, and the contact or reply keeps the text whole.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISApplyHistoryViewController.h"
#include "Contacts/MISContactSearchedViewController.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIView.h"

#include <functional>

namespace contactscreens {
namespace {

// "A" and then "张" up to 64 KB, the most a string of a reply carries.
const std::string kLongText = [] {
    std::string text = "A";
    while (text.size() + 3 <= 65535) text += "张";
    return text;
}();

// What a place shows of the long text, and where the text is kept.
struct Shown {
    std::shared_ptr<platform::ui::UITableView> table; // the page's
    std::function<std::string()> kept;
};

struct LongTextCase {
    const char* name;
    size_t bound; // the units shown before the cut mark
    std::function<Shown(class LongContactTextsTest&)> open;
};

void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.name; }

class LongContactTextsTest : public ContactScreensFixture, public ::testing::WithParamInterface<LongTextCase> {
public:
    using ContactScreensFixture::parent;
    using ContactScreensFixture::person;
    using ContactScreensFixture::teacher;

    Shown profile(const std::shared_ptr<MISContactUser>& contact, std::function<std::string()> kept) {
        auto page = openProfile(contact);
        page->table()->layoutIfNeeded();
        return {page->table(), std::move(kept)};
    }
    Shown found(const std::string& signature) {
        auto reply = std::make_shared<MISContactSearchProtocol>();
        reply->guest = 10005;
        reply->userName = "周红";
        reply->signature = signature;
        auto page = MISContactSearchedViewController::create();
        page->protocol = reply;
        push(page)->table()->layoutIfNeeded();
        return {page->table(), [reply] { return reply->signature; }};
    }
    Shown request(const std::string& greeting) {
        auto asking = MISContactParent::create();
        asking->contactID = 20006;
        asking->contactRelaID = 1020006;
        asking->contactName = "孙梅";
        asking->contactType = 2;
        asking->verifyText = greeting;
        book->applyContacts.push_back(asking);
        auto page = push(MISApplyHistoryViewController::create());
        page->table()->layoutIfNeeded();
        return {page->table(), [asking] { return asking->verifyText; }};
    }
};

// Every label under the view whose text starts as the long text does.
void labelsOfTheText(const platform::ui::UIView& view, std::vector<std::shared_ptr<platform::ui::UILabel>>& out) {
    for (const auto& sub : view.subviews()) {
        if (auto label = std::dynamic_pointer_cast<platform::ui::UILabel>(sub);
            label && label->text().rfind("A张张张", 0) == 0)
            out.push_back(label);
        labelsOfTheText(*sub, out);
    }
}

TEST_P(LongContactTextsTest, ShowsWhatAScreenShowsOfTheTextMeasuredAsShownAndKeepsItWhole) {
    const Shown shown = GetParam().open(*this);
    ASSERT_TRUE(shown.table);
    std::vector<std::shared_ptr<platform::ui::UILabel>> labels;
    labelsOfTheText(*shown.table, labels);
    ASSERT_FALSE(labels.empty()) << "no label shows the text";
    const std::string expected = Utils::shownText(kLongText, GetParam().bound);
    for (const auto& label : labels) {
        // A class row lists the name as one of its lines; a field shows it after its title.
        const std::string text = label->text().substr(0, label->text().find('\n'));
        EXPECT_EQ(text, expected);
        EXPECT_LE(Utils::utf16Length(text), GetParam().bound + Utils::kShownTextCutMark.size());
    }
    // Measured as shown: the whole text in a row 150 points wide would be some 40,000
    // points high, what a text shown whole shows of it some 7,000.
    EXPECT_LT(shown.table->contentSize().height, 12000);
    EXPECT_EQ(shown.kept(), kLongText);
}

INSTANTIATE_TEST_SUITE_P(
    Places, LongContactTextsTest,
    ::testing::Values(
        LongTextCase{"FriendTeachersSignature", Utils::kShownTextLength,
                     [](LongContactTextsTest& t) {
                         auto zhao = t.teacher(10003, "赵敏", false);
                         zhao->signature = kLongText;
                         return t.profile(zhao, [zhao] { return zhao->signature; });
                     }},
        LongTextCase{"PresetTeachersSignature", Utils::kShownTextLength,
                     [](LongContactTextsTest& t) {
                         auto li = t.teacher(10002, "李明", true);
                         li->signature = kLongText;
                         return t.profile(li, [li] { return li->signature; });
                     }},
        LongTextCase{"PresetTeachersNumber", Utils::kShownLineLength,
                     [](LongContactTextsTest& t) {
                         auto li = t.teacher(10002, "李明", true, kLongText);
                         return t.profile(li, [li] { return li->phonenumber; });
                     }},
        LongTextCase{"PresetTeachersClassName", Utils::kShownLineLength,
                     [](LongContactTextsTest& t) {
                         auto li = t.teacher(10002, "李明", true);
                         li->classInfo = {kLongText, "三年级二班"};
                         return t.profile(li, [li] { return li->classInfo.front(); });
                     }},
        LongTextCase{"SchoolParentsDeclaration", Utils::kShownTextLength,
                     [](LongContactTextsTest& t) {
                         auto mum = t.parent(20001, "张丽", true);
                         mum->signature = kLongText;
                         return t.profile(mum, [mum] { return mum->signature; });
                     }},
        LongTextCase{"SchoolParentsChildName", Utils::kShownLineLength,
                     [](LongContactTextsTest& t) {
                         auto mum = t.parent(20001, "张丽", true);
                         mum->childName = kLongText;
                         return t.profile(mum, [mum] { return mum->childName; });
                     }},
        LongTextCase{"SchoolParentsChildBirthday", Utils::kShownLineLength,
                     [](LongContactTextsTest& t) {
                         auto mum = t.parent(20001, "张丽", true);
                         mum->childBirthday = kLongText;
                         return t.profile(mum, [mum] { return mum->childBirthday; });
                     }},
        LongTextCase{"FriendParentsDeclaration", Utils::kShownTextLength,
                     [](LongContactTextsTest& t) {
                         auto dad = t.parent(20004, "张伟", false);
                         dad->signature = kLongText;
                         return t.profile(dad, [dad] { return dad->signature; });
                     }},
        LongTextCase{"SubscriptionsIntroduction", Utils::kShownTextLength,
                     [](LongContactTextsTest& t) {
                         auto news = t.person<MISContactPublic>(40001, "阳光校园资讯", "yg", true);
                         news->contactType = 4;
                         news->signature = kLongText;
                         return t.profile(news, [news] { return news->signature; });
                     }},
        LongTextCase{"FoundUsersSignature", Utils::kShownTextLength,
                     [](LongContactTextsTest& t) { return t.found(kLongText); }},
        LongTextCase{"ContactRequestsGreeting", Utils::kShownLineLength,
                     [](LongContactTextsTest& t) { return t.request(kLongText); }}),
    [](const ::testing::TestParamInfo<LongTextCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace contactscreens
