#pragma once
// The picker's album list, the root of the stack the picker presents for several
// pictures. Once it has the albums it pushes the grid of the largest one without
// animation, so the person lands there and reaches this list through the back button.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class UIImage;
}
class MISImagePickerAlbum;

class MISImagePickerAlbumsController : public platform::ui::UIViewController,
                                       public platform::ui::UITableViewDataSource,
                                       public platform::ui::UITableViewDelegate {
public:
    using Image = std::shared_ptr<platform::ui::UIImage>;
    using FinishBlock = std::function<void(const std::vector<Image>& images)>;
    using SeletedLimitBlock = std::function<void(int64_t maxCount, bool* showAlert)>;

    static std::shared_ptr<MISImagePickerAlbumsController> create();

    const std::shared_ptr<platform::ui::UITableView>& table();
    std::vector<std::shared_ptr<MISImagePickerAlbum>> albums;
    FinishBlock selectedFinishBlock;
    SeletedLimitBlock seletedLimitBlock;
    int64_t maxImageCount = 0;
    platform::ui::CGSize scaleAspectFitSize;
    double scale = 0;

    void viewDidLoad() override;
    // A grid page of the album with the five values handed on, pushed.
    void pushThumbPageWithAlbum(const std::shared_ptr<MISImagePickerAlbum>& album, bool animated);
    void cancel();

    // Table
    int64_t numberOfRowsInSection(platform::ui::UITableView&, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView&,
                                                                        const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& ip) override;

private:
    // Shows the albums and opens the largest.
    void showAlbums();

    std::shared_ptr<platform::ui::UITableView> table_;
};
