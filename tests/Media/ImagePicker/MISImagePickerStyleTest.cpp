// The picker's shared images, colours and maximum-selection alert, and how an album
// describes itself.
#include "Media/ImagePicker/ImagePickerFixture.h"

#include "Media/ImagePicker/MISImagePickerStyle.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIColor.h"

#include <cstdio>

using platform::ui::UIColor;

namespace {
class MISImagePickerStyleTest : public testsupport::ImagePickerFixture {};
} // namespace

// The name includes the bundle's folder, so an image moved to another bundle fails here even when
// its own name stays the same.
TEST_F(MISImagePickerStyleTest, ImagesComeFromTheirBundlesByName) {
    EXPECT_EQ(MISImagePickerStyle::checkBtnImage()->name(), "MISImagePicker.bundle/MISPhotoThumbCheck");
    EXPECT_EQ(MISImagePickerStyle::checkBtnHLImage()->name(), "MISImagePicker.bundle/MISPhotoThumbCheckHL");
    EXPECT_EQ(MISImagePickerStyle::previewNavigationBackBtnImage()->name(),
              "MISImagePicker.bundle/MISImagePickerButtonBack");
    EXPECT_EQ(MISImagePickerStyle::deleteBtnImage()->name(), "NavigationAndTabBar.bundle/NavigationButtonDelete");
}

TEST_F(MISImagePickerStyleTest, ColoursAreTheBlueOfTheBarsBlackAndLightGrey) {
    EXPECT_EQ(MISImagePickerStyle::badgeLabelColor().description(), "rgba(50,137,228,1)");
    EXPECT_EQ(MISImagePickerStyle::finishBtnColor().description(), "rgba(50,137,228,1)");
    // Compared with the description of the system colour itself, so the test doesn't depend on how
    // black or light grey is written out.
    EXPECT_EQ(MISImagePickerStyle::previewBtnColor().description(), UIColor::blackColor().description());
    EXPECT_EQ(MISImagePickerStyle::previewBtnDisableColor().description(), UIColor::lightGrayColor().description());
}

TEST_F(MISImagePickerStyleTest, TheMaximumAlertNamesTheCountWithOneButton) {
    MISImagePickerStyle::showMaxSeleteAlertWithCount(9);
    // The alert is looked up only once the interface has come to rest.
    driver.settle();
    const auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "你最多只能选择9张照片");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "我知道了");
    driver.pickButton("我知道了");
    // Picking the single button must close the alert and leave none behind it.
    EXPECT_EQ(driver.topAlert(), nullptr);
}

TEST_F(MISImagePickerStyleTest, AnAlbumDescribesItsClassAddressTitleAssetsAndPoster) {
    auto album = MISImagePickerAlbum::create();
    album->title = "班级";
    // The description prints the album's address, which differs from run to run, so the expected
    // text is built from the live object. 32 bytes hold a 64-bit address in hexadecimal with its
    // prefix and end.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(album.get()));
    // An empty list still prints its brackets on two lines, and a missing poster prints as (null).
    EXPECT_EQ(album->description(),
              std::string("<MISImagePickerAlbum, ") + address + ", title:班级, assets:(\n), posterImage:(null)>");

    auto asset = std::make_shared<platform::media::PHAsset>();
    asset->localIdentifier = "item-7";
    album->assets = {asset};
    album->posterImage = platform::ui::UIImage::placeholder("poster", platform::ui::CGSize{55, 55}, 2);
    const std::string text = album->description();
    // The addresses of the asset and the poster are left out by matching only the text around
    // them. An asset stands on a line of its own, indented by four spaces, and the poster's size
    // is printed as 55 × 55 whatever its scale of 2.
    EXPECT_NE(text.find("assets:(\n    <PHAsset: 0x"), std::string::npos) << text;
    EXPECT_NE(text.find("> item-7\n)"), std::string::npos) << text;
    EXPECT_NE(text.find("posterImage:<UIImage: 0x"), std::string::npos) << text;
    EXPECT_NE(text.find(">, {55, 55}>"), std::string::npos) << text;
}
