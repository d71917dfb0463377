/*
 * Builds a row with a poster and a caption, and fills it from an album. The two subviews are made
 * on first use by their accessors, so placing them and filling them work in either order. The
 * layout is set up once; a later update changes only the picture and the text.
 */
#include "Media/ImagePicker/MISImageGroupCell.h"

#include "Media/ImagePicker/MISImagePickerAlbum.h"
#include "Platform/ui/LayoutAnchor.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

#include <string>

using namespace platform::ui;

namespace {
// The poster is as wide as the row is high.
constexpr double kGroupPosterWidth = 55;
constexpr double kGroupTitleGap = 10;
} // namespace

void MISImageGroupCell::initialize() {
    UITableViewCell::initialize();
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    auto content = contentView();
    content->addSubview(posterImageView());
    content->addSubview(titleLabel());
    makeConstraints(posterImageView(),
                    {posterImageView()->left() == content->left(), posterImageView()->top() == content->top(),
                     posterImageView()->bottom() == content->bottom(), posterImageView()->width() == kGroupPosterWidth});
    makeConstraints(titleLabel(), {titleLabel()->left() == posterImageView()->right() + kGroupTitleGap,
                                   titleLabel()->right() == content->right(), titleLabel()->top() == content->top(),
                                   titleLabel()->bottom() == content->bottom()});
}

const std::shared_ptr<UIImageView>& MISImageGroupCell::posterImageView() {
    if (!posterImageView_) {
        posterImageView_ = UIImageView::create();
        // Fill keeps the proportions and covers the whole poster, so the overhang has to be
        // clipped: a 200 x 100 picture is drawn 110 x 55 in a 55 x 55 poster, with 27.5 cut off on
        // either side.
        posterImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        posterImageView_->setClipsToBounds(true);
    }
    return posterImageView_;
}

const std::shared_ptr<UILabel>& MISImageGroupCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UILabel::create();
        titleLabel_->setTextColor(UIColor::blackColor());
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        titleLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return titleLabel_;
}

void MISImageGroupCell::updateCellWithAlbum(const std::shared_ptr<MISImagePickerAlbum>& album) {
    // Without an album the row keeps the picture and text it had before.
    if (!album) return;
    posterImageView()->setImage(album->posterImage);
    titleLabel()->setText(album->title + " (" + std::to_string(album->assets.size()) + ")");
}
