// The profile screens as a person walks through them, each drawn to a picture: the
// profile page, its sheets, the picker, the editors and the child page. Every picture is
// a PNG of the screen's pixel size that shows more than one colour and differs from the
// one before it.
#include "Shell/ScreenPictures.h"
#include "Shell/ProfileTestSupport.h"

#include "support/Pictures.h"

#include "Core/MISSetting.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UITableView.h"
#include "Shell/Profile/MISUserChildViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"


using namespace profiletest;
using namespace platform::ui;

class ProfilePicturesTest : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        setting->userName = "王老师";
        setting->signature = "教书育人，一生的事业。每天进步一点点，和孩子们一起成长。";
        setting->sex = 1;
    }

    void picture(const std::string& name) { pictures.check(name, driver.picture(root() + "/" + name + ".png")); }
    void tapRow(const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
        driver.tapRow(table, NSIndexPath::indexPathForRow(row, section));
    }

    ScreenPictures pictures;

};

TEST_F(ProfilePicturesTest, EachProfileScreenIsDrawn) {
    auto library = platform::media::PhotoLibrary::shared();
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(64, 48), 1);
    auto page = open(MISUserInfoViewController::create());
    picture("profile");
    tapRow(page->table(), 0, 0);
    picture("profile-avatar-sheet");
    driver.pickButton("手机相册");
    ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
    driver.settle();
    picture("image-picker");
    driver.tap(Driver::byText("取消"));
    tapRow(page->table(), 1, 0);
    picture("profile-birthday");
    driver.tap(Driver::byText("完成"));
    tapRow(page->table(), 0, 1);
    picture("name-editor");
    driver.back();
    tapRow(page->table(), 1, 2);
    picture("signature-editor");
    driver.back();

    nav->popToRootViewControllerAnimated(false);
    setting->role = 2;
    setting->childName = "小明";
    setting->childSex = 1;
    setting->childClassInfo = "实验小学-一年级1班,实验小学-三年级2班";
    open(MISUserChildViewController::create());
    reply(0x210C, 0, bytesOf([](MISMessagePacket& p) { p.appendInt(3); }));
    picture("child");
    EXPECT_EQ(pictures.count(), 7u);
}
