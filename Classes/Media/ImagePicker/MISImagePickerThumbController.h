#pragma once
// One album as a grid of thumbnails in which the person checks up to maxImageCount
// pictures, in order. Opens the preview over the album or over the checked pictures, and
// finishes by scaling the checked pictures and handing them to the caller after the
// picker has closed.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UICollectionView.h"
#include "Platform/ui/UIViewController.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class UIImage;
}
class MISImagePickerAlbum;
class MISImagePickerBottomBar;

class MISImagePickerThumbController : public platform::ui::UIViewController,
                                      public platform::ui::UICollectionViewDataSource,
                                      public platform::ui::UICollectionViewDelegateFlowLayout {
public:
    using Image = std::shared_ptr<platform::ui::UIImage>;
    using FinishBlock = std::function<void(const std::vector<Image>& images)>;
    using SeletedLimitBlock = std::function<void(int64_t maxCount, bool* showAlert)>;

    // Titled after the album, over its assets, nothing checked.
    static std::shared_ptr<MISImagePickerThumbController> initWithAlbum(const std::shared_ptr<MISImagePickerAlbum>& album);

    const std::shared_ptr<platform::ui::UICollectionView>& collectionView();
    const std::shared_ptr<MISImagePickerBottomBar>& footerView();
    // The checked assets in checking order; the preview pages change it too.
    std::shared_ptr<std::vector<std::any>> selectedAssets = std::make_shared<std::vector<std::any>>();
    std::vector<std::any> assets;
    FinishBlock selectedFinishBlock;
    SeletedLimitBlock seletedLimitBlock;
    int64_t maxImageCount = 0;
    platform::ui::CGSize scaleAspectFitSize;
    double scale = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The check rule: a check at the maximum is refused (the item shown unchecked again,
    // the limit callback asked, the alert unless it said no).
    void checkWithIndex(int64_t index, bool checked);
    void previewPhotosWithIndex(int64_t index);
    void previewSelectedPhotos();
    void finishSelect();
    void showMaxAlertView();
    void cancel();
    void updateFooterView();
    void updateContentView();

    // Collection view
    int64_t numberOfItemsInSection(platform::ui::UICollectionView&, int64_t section) override;
    std::shared_ptr<platform::ui::UICollectionViewCell> cellForItemAtIndexPath(
        platform::ui::UICollectionView&, const platform::ui::NSIndexPath& ip) override;
    void didSelectItemAtIndexPath(platform::ui::UICollectionView&, const platform::ui::NSIndexPath& ip) override;

private:
    std::shared_ptr<platform::ui::UICollectionView> collectionView_;
    std::shared_ptr<MISImagePickerBottomBar> footerView_;
};
