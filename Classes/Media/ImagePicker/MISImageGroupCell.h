#pragma once
// One album row of the picker's album list: its poster on the left, "title (count)".
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui
class MISImagePickerAlbum;

class MISImageGroupCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static double heightForCell() { return 55; }
    static std::string reuseIdentifier() { return "MISImageGroupCell"; }

    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& posterImageView();
    const std::shared_ptr<platform::ui::UILabel>& titleLabel();

    void updateCellWithAlbum(const std::shared_ptr<MISImagePickerAlbum>& album);

private:
    std::shared_ptr<platform::ui::UIImageView> posterImageView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
};
