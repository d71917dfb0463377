// A forum's feed left while the new cover it was given is still being encoded: the pick
// keeps the feed until the cover has been sent and stored, or found unusable, and the
// feed is then let go on the main thread, where its views live, never by the encoding.
#include "Forum/ForumFeedTestSupport.h"

#include "support/GlobalQueueHold.h"
#include "support/KeptFolder.h"
#include "support/Pictures.h"

#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerController.h"

#include "Platform/DispatchQueue.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIButton.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>

namespace topicfeedcoverhandovertest {

using namespace forumfeedtest;
using namespace platform::ui;

// Put in the feed's view, it goes with the feed and tells on which thread that was.
class ReleaseWitness : public UIView {
public:
    enum Where { Kept, OnMain, Elsewhere };
    explicit ReleaseWitness(std::shared_ptr<std::atomic<int>> where) : where_(std::move(where)) {}
    ~ReleaseWitness() override { where_->store(platform::isMainThread() ? OnMain : Elsewhere); }

private:
    std::shared_ptr<std::atomic<int>> where_;
};

struct LeftWhileEncodingCase {
    const char* name;
    bool cacheWritable; // false: the picture cannot be written, so there is no cover to send
    size_t covers;      // 0x4117 requests sent
    friend void PrintTo(const LeftWhileEncodingCase& c, std::ostream* os) { *os << c.name; }
};

class CoverLeftWhileEncodingTest : public ForumFeedFixture,
                                   public ::testing::WithParamInterface<LeftWhileEncodingCase> {};

INSTANTIATE_TEST_SUITE_P(Outcomes, CoverLeftWhileEncodingTest,
                         ::testing::Values(LeftWhileEncodingCase{"Sent", true, 1},
                                           LeftWhileEncodingCase{"Unwritable", false, 0}),
                         [](const ::testing::TestParamInfo<LeftWhileEncodingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(CoverLeftWhileEncodingTest, TheFeedIsKeptUntilTheCoverIsDoneThenLetGoOnTheMainThread) {
    MISImagePickerController::setCameraAvailable(false);
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(64, 48), 1);
    auto released = std::make_shared<std::atomic<int>>(ReleaseWitness::Kept);
    std::weak_ptr<MISTopicListViewController> weak;
    // Holds back the encoding of the picked cover until the feed has been left.
    std::optional<testsupport::GlobalQueueHold> gate;
    {
        auto feed = openFeed(classForum(MISForum::kManagerRole));
        weak = feed;
        feed->view()->addSubview(std::make_shared<ReleaseWitness>(released));
        driver.tap(Driver::byKind<UIButton>().within(feed->headerView()));
        driver.pickButton("手机相册");
        ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
        driver.settle();
        gate.emplace();
        driver.tap(Driver::byText("照片1"));
        driver.settle();
        ASSERT_EQ(nav->presentedViewController(), nullptr);
    }
    std::optional<testsupport::KeptFolder> blocked;
    if (!GetParam().cacheWritable) {
        // A file where the media folder should be, kept there (the app would set it aside
        // and make the folder again): no picture file can be made.
        const auto folder = std::filesystem::path(Utils::cachePathForMedia("probe")).parent_path();
        std::filesystem::remove_all(folder);
        std::ofstream(folder) << "not a folder";
        blocked.emplace(folder.parent_path().string());
        if (!blocked->held()) GTEST_SKIP() << blocked->why();
    }
    nav->popToRootViewControllerAnimated(false);
    driver.settle();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(released->load(), ReleaseWitness::Kept);

    gate->release();
    ASSERT_TRUE(runUntil([&] { return released->load() != ReleaseWitness::Kept; }));
    EXPECT_EQ(released->load(), ReleaseWitness::OnMain);
    EXPECT_TRUE(weak.expired());
    settleIO();
    EXPECT_EQ(server->requestCount(0x4117), GetParam().covers);
    std::shared_ptr<MISForum> stored;
    for (const auto& f : store->queryForums())
        if (f->forumId == kClassForum) stored = f;
    ASSERT_TRUE(stored);
    if (GetParam().covers) EXPECT_TRUE(std::filesystem::exists(stored->backgroundImage)) << stored->backgroundImage;
    else EXPECT_EQ(stored->backgroundImage, "http://127.0.0.1/media/class-cover.jpg");
}

} // namespace topicfeedcoverhandovertest
