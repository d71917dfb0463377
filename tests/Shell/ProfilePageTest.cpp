// The own profile page over a signed-in session: its rows from the current user, the
// avatar from the picker to the local file and the update's bytes, the server's address
// taken on confirmation, the birthday and sex sheets, and what confirmations and refusals
// change (confirmations that come after the page was left: ProfileConfirmedAfterPageLeftTest).
#include "Shell/ProfileTestSupport.h"

#include "support/KeptFolder.h"
#include "support/OverlayTexts.h"
#include "support/Pictures.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/Paths.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UITableView.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISOwedChanges.h"
#include "Shell/Profile/MISAvatarUpdate.h"
#include "Shell/Profile/MISModifyNameViewController.h"
#include "Shell/Profile/MISModifySignViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace profiletest;
using namespace platform::ui;

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The media cache's files named like "1700000000.000000.webp".
std::vector<std::string> cachedWebpFiles() {
    std::vector<std::string> names;
    const auto folder = std::filesystem::path(platform::paths::documents()) / "Cache";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".webp") names.push_back(entry.path().filename().string());
    return names;
}

struct AvatarUpdate {
    int8_t type = 0;
    std::string suffix;
    int32_t length = -1;
    std::string bytes;
};

AvatarUpdate avatarUpdateOf(const testsupport::FakeMessageServer::Request& request) {
    AvatarUpdate u;
    auto body = request.body();
    MISMessagePacket::readGuarded([&] {
        u.type = body->readByte();
        u.suffix = body->readUTF8String().value_or("?");
        u.length = body->readInt();
        const auto data = body->readData(u.length);
        u.bytes.assign(data.begin(), data.end());
    });
    return u;
}

} // namespace

class ProfilePageTest : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        setting->userName = "王老师";
        setting->signature = "教书育人";
        ImageLoader::setHoldsLoads(true);
    }

    std::shared_ptr<MISUserInfoViewController> openPage() {
        page = open(MISUserInfoViewController::create());
        return page;
    }
    void tapRow(int64_t section, int64_t row) {
        driver.tapRow(page->table(), NSIndexPath::indexPathForRow(row, section));
    }
    std::string rowText(int64_t section, int64_t row) {
        driver.settle();
        auto cell = page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section));
        return cell ? Snapshot::ofView(*cell) : "(none)";
    }
    std::vector<std::string> sheetButtons() {
        std::vector<std::string> titles;
        if (auto sheet = driver.topSheet())
            for (int64_t i = 0; i < sheet->numberOfButtons(); ++i)
                titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }
    // A picture of the device's photo library, the first its picker lists.
    static void addLibraryPicture(int w, int h) {
        auto library = platform::media::PhotoLibrary::shared();
        library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(w, h), 1);
    }
    // The avatar row, the album, the first picture; waits for the update to go out.
    void pickAvatarFromAlbum(size_t updatesBefore) {
        tapRow(0, 0);
        driver.pickButton("手机相册");
        ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
        driver.settle();
        driver.tap(Driver::byText("照片1"));
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1261) == updatesBefore + 1; }));
        driver.settle();
    }

    std::shared_ptr<MISUserInfoViewController> page;
};

TEST_F(ProfilePageTest, TheRowsShowTheCurrentUser) {
    setting->avatarURL = "http://a/big.jpg#http://a/small.jpg";
    openPage();
    const std::string shown = driver.snapshot();
    EXPECT_NE(shown.find("navbar \"我的信息\""), std::string::npos) << shown;
    EXPECT_EQ(rowText(0, 0), "cell 0.0 (MISSettingTitleAvatarSelectCell) disclosure\n"
                             "  label \"头像\"\n"
                             "  image \"Avatar_default_small.png\"\n");
    // The small picture is asked for.
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://a/small.jpg"}));
    EXPECT_EQ(rowText(0, 1), "cell 0.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"名字\"\n  label \"王老师\"\n");
    EXPECT_EQ(rowText(1, 0), "cell 1.0 (MISSettingTitleContentSelectCell) disclosure\n  label \"生日\"\n  label \"请填写\"\n");
    EXPECT_EQ(rowText(1, 1), "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"性别\"\n  label \"请填写\"\n");
    EXPECT_EQ(rowText(1, 2), "cell 1.2 (MISSettingTitleContentMultiSelectCell) disclosure\n  label \"个性签名\"\n  label \"教书育人\"\n");
    EXPECT_EQ(page->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).height(), 80);
    EXPECT_EQ(page->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).height(), 44);
    EXPECT_EQ(page->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 1)).height(), 48);

    // The rows follow the current user while the page is open.
    setting->userName = "李老师";
    setting->sex = 2;
    EXPECT_EQ(rowText(0, 1), "cell 0.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"名字\"\n  label \"李老师\"\n");
    EXPECT_EQ(rowText(1, 1), "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"性别\"\n  label \"女\"\n");
}

TEST_F(ProfilePageTest, NameAndSignatureRowsOpenTheirEditors) {
    openPage();
    tapRow(0, 1);
    EXPECT_NE(std::dynamic_pointer_cast<MISModifyNameViewController>(nav->viewControllers().back()), nullptr);
    EXPECT_TRUE(nav->viewControllers().back()->hidesBottomBarWhenPushed());
    driver.back();
    tapRow(1, 2);
    auto editor = std::dynamic_pointer_cast<MISModifySignViewController>(nav->viewControllers().back());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), "个性签名");
    // Every row lets go of its selection.
    driver.back();
    EXPECT_FALSE(page->table()->indexPathForSelectedRow().has_value());
}

TEST_F(ProfilePageTest, WithoutACameraTheAvatarSheetOnlyOffersTheAlbum) {
    openPage();
    tapRow(0, 0);
    EXPECT_EQ(driver.topSheet()->title(), "修改头像");
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"拍照", "手机相册", "取消"}));
    EXPECT_EQ(driver.topSheet()->actionSheetStyle(), UIActionSheetStyle::BlackTranslucent);
    driver.pickButton("取消");
    EXPECT_EQ(nav->presentedViewController(), nullptr);

    MISImagePickerController::setCameraAvailable(false);
    tapRow(0, 0);
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"手机相册", "取消"}));
    driver.pickButton(0);
    ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
    driver.settle();
    EXPECT_NE(driver.snapshot().find("navbar \"照片\""), std::string::npos) << driver.snapshot();
}

TEST_F(ProfilePageTest, APickedAvatarIsKeptAsJPEGAndSentAsWebP) {
    addLibraryPicture(64, 48);
    openPage();
    pickAvatarFromAlbum(0);

    const auto files = cachedWebpFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(page->imageName, files[0]);
    EXPECT_EQ(files[0], "1700000000.000000.webp");
    const std::string jpeg = fileBytes(Utils::cachePathForMedia(files[0]));
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[1]), 0xD8);

    const AvatarUpdate u = avatarUpdateOf(server->requestsWithCode(0x1261).at(0));
    EXPECT_EQ(u.type, 1);
    EXPECT_EQ(u.suffix, "webp");
    EXPECT_GT(u.length, 12);
    ASSERT_EQ(u.bytes.size(), static_cast<size_t>(u.length));
    EXPECT_EQ(u.bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u.bytes.substr(8, 4), "WEBP");
    // The picture sent is the picker's edited square of the 64 × 48 picture, fitted into
    // 1280 × 1280.
    auto sent = UIImage::imageWithData(u.bytes);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->pixelWidth(), 1280);
    EXPECT_EQ(sent->pixelHeight(), 1280);
}

TEST_F(ProfilePageTest, TheConfirmedAvatarIsTheServersAddressAndOnlyTheFirstIsAnnounced) {
    addLibraryPicture(32, 32);
    openPage();
    ASSERT_EQ(setting->avatarURL.get(), "");
    pickAvatarFromAlbum(0);
    refuse();
    EXPECT_EQ(setting->avatarURL.get(), "");
    // Picked again, and confirmed.
    advance(1);
    pickAvatarFromAlbum(1);
    confirm(1, field("http://a/new.jpg#http://a/new_s.jpg"));
    EXPECT_EQ(setting->avatarURL.get(), "http://a/new.jpg#http://a/new_s.jpg");
    EXPECT_EQ(postedCount(MISNotifyUserInfoHasUpdated), 1u);
    EXPECT_FALSE(lastPosted(MISNotifyUserInfoHasUpdated)->object.has_value());
    // The row shows the new picture.
    EXPECT_EQ(ImageLoader::pendingURLs().back(), "http://a/new_s.jpg");

    advance(1);
    pickAvatarFromAlbum(2);
    // A reply without an address leaves the local file's name.
    confirm(1, field(""));
    EXPECT_EQ(setting->avatarURL.get(), page->imageName);
    EXPECT_EQ(page->imageName, "1700000002.000000.webp");
    EXPECT_EQ(postedCount(MISNotifyUserInfoHasUpdated), 1u);
}

TEST_F(ProfilePageTest, AnAvatarWhoseLocalCopyCannotBeWrittenLeavesNoNameForIt) {
    addLibraryPicture(32, 32);
    setting->avatarURL = "http://a/old.jpg";
    openPage();
    pickAvatarFromAlbum(0);
    EXPECT_EQ(page->imageName, "1700000000.000000.webp");
    // Answered (refused) before the next avatar goes: the server's answers name only the
    // item they confirm.
    updates(1);
    refuse();

    // A file stands where the media folder should be, kept there (the app would set it
    // aside and make the folder again): the next copy cannot be written.
    advance(1);
    const std::string cache = std::filesystem::path(Utils::cachePathForMedia("x")).parent_path().string();
    std::filesystem::remove_all(cache);
    std::ofstream(cache) << "a file where the folder should be";
    testsupport::KeptFolder blocked(std::filesystem::path(cache).parent_path().string());
    if (!blocked.held()) GTEST_SKIP() << blocked.why();
    pickAvatarFromAlbum(1);
    EXPECT_EQ(page->imageName, "");
    // The name taken for it is given up again.
    EXPECT_FALSE(std::filesystem::exists(Utils::cachePathForMedia("1700000001.000000.webp")));
    // The picture still went to the server; its confirmation without an address names no file.
    updates(2);
    EXPECT_EQ(avatarUpdateOf(server->requestsWithCode(0x1261).at(1)).type, 1);
    confirm(1, field(""));
    EXPECT_EQ(setting->avatarURL.get(), "http://a/old.jpg");
}

TEST_F(ProfilePageTest, ABirthdayIsPickedUpToTodayAndAppliedWhenConfirmed) {
    openPage();
    tapRow(1, 0);
    auto picker = driver.get<UIDatePicker>(Driver::byKind<UIDatePicker>());
    EXPECT_EQ(picker->datePickerMode(), UIDatePickerMode::Date);
    EXPECT_EQ(picker->displayText(), "2023-11-15");
    // No day after today.
    driver.pickDate(picker, picker->date().dateByAddingTimeInterval(86400 * 3));
    EXPECT_EQ(picker->displayText(), "2023-11-15");
    driver.pickDate(picker, *Utils::dateFromString("1990-05-01", "yyyy-MM-dd"));
    driver.tap(Driver::byText("完成"));
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(3, field("1990-05-01"))}));
    EXPECT_FALSE(setting->birthday.get().has_value());
    confirm(3);
    EXPECT_EQ(Utils::stringFromDate(setting->birthday.get(), "yyyy-MM-dd"), "1990-05-01");
    EXPECT_EQ(rowText(1, 0), "cell 1.0 (MISSettingTitleContentSelectCell) disclosure\n  label \"生日\"\n  label \"1990-05-01\"\n");

    // The sheet opens at the stored birthday next time.
    tapRow(1, 0);
    EXPECT_EQ(driver.get<UIDatePicker>(Driver::byKind<UIDatePicker>())->displayText(), "1990-05-01");
}

TEST_F(ProfilePageTest, TheLastChosenSexIsAppliedByTheFirstConfirmation) {
    openPage();
    tapRow(1, 1);
    EXPECT_EQ(driver.topSheet()->title(), "选择性别");
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"男", "女", "取消"}));
    driver.pickButton("男");
    tapRow(1, 1);
    driver.pickButton("女");
    tapRow(1, 1);
    driver.pickButton("取消");
    // The second waits for the first's answer, which could not be told from its own.
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(4, {1})}));
    expectNoMoreUpdatesThan(1);
    refuse();
    EXPECT_EQ(setting->sex.get(), 0);
    EXPECT_EQ(updates(2), (std::vector<std::string>{update(4, {1}), update(4, {2})}));
    confirm(4);
    EXPECT_EQ(setting->sex.get(), 2);
    EXPECT_EQ(rowText(1, 1), "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"性别\"\n  label \"女\"\n");
    expectNoMoreUpdatesThan(2);
}

// With no connection the sex picked cannot go out: the page says it is saved once the
// network is back, and it is owed (sent at the next sign-in); the row shows the account's.
TEST_F(ProfilePageTest, ASexPickedWithNoConnectionSaysSoAndIsOwed) {
    openPage();
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    driver.settle();
    tapRow(1, 1);
    driver.pickButton("女");
    driver.settle();
    const auto toasts = testsupport::toastTexts(*window);
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), MISProfileEditingViewController::kSaveOwedText), toasts.end())
        << driver.snapshot();
    auto owed = MISOwedChanges::manager()->owedProfileUpdate(MISUserInfoUpdateNewProtocol::Sex);
    ASSERT_TRUE(owed);
    EXPECT_EQ(owed->sex, 2);
    EXPECT_EQ(setting->sex.get(), 0);
    EXPECT_EQ(server->requestCount(0x1261), 0u);
}
