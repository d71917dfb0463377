// The contacts page's person rows and the folded parents row load the small picture of an
// avatar address ("big#small"), never the big one.
#include "Contacts/ContactsPageTestSupport.h"

#include "Contacts/MISContactMultiCell.h"
#include "Contacts/MISContactTitleSignCell.h"
#include "Data/Contacts/MISContactExpanded.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UITableView.h"

#include <algorithm>

namespace contactspage {
namespace {

class ContactsRowAvatarsTest : public ContactsPageFixture {
protected:
    // Looks only at loads that were started and have not finished, which is why the test has to
    // hold them.
    bool pending(const std::string& url) {
        const auto urls = platform::ui::ImageLoader::pendingURLs();
        return std::find(urls.begin(), urls.end(), url) != urls.end();
    }
};

TEST_F(ContactsRowAvatarsTest, PersonAndParentsRowsLoadTheSmallPicture) {
    // Held before the page opens: a load that finished early would leave the pending list and the
    // checks below would miss it.
    platform::ui::ImageLoader::setHoldsLoads(true);
    teacher(10002, "李明", "liming")->avatarAdress = "http://127.0.0.1/media/li-big.jpg#http://127.0.0.1/media/li-small.jpg";
    auto first = parent(20001, "张丽", "zhangli", 30001, "张小雨");
    first->avatarAdress = "http://127.0.0.1/media/zhang-big.jpg#http://127.0.0.1/media/zhang-small.jpg";
    // This second parent shares 30001 and 张小雨 with the first, which gives the folded row. It has
    // no address, so the picture expected there is the first parent's.
    parent(20004, "张伟", "zhangwei", 30001, "张小雨");
    open();
    // Draw every row.
    for (int64_t s = 0; s < list()->numberOfSections(); ++s)
        for (int64_t r = 0; r < list()->numberOfRowsInSection(s); ++r) list()->cellForRowAtIndexPath({s, r});
    // These two checks give the next two their meaning: if no row loaded a picture at all, the big
    // ones would be absent as well.
    EXPECT_TRUE(pending("http://127.0.0.1/media/li-small.jpg"));
    EXPECT_TRUE(pending("http://127.0.0.1/media/zhang-small.jpg"));
    EXPECT_FALSE(pending("http://127.0.0.1/media/li-big.jpg"));
    EXPECT_FALSE(pending("http://127.0.0.1/media/zhang-big.jpg"));
}

} // namespace
} // namespace contactspage
