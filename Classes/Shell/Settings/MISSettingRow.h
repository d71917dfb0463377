#pragma once
// What the titled settings rows hold in common: the title label, and the label or picture
// beside it in the rows that have one. A row class builds its own subviews in its
// `initialize` with the set-up here, giving only the visual formats, tap style and label
// settings that make it differ from its neighbours.
#include "Platform/ui/UITableViewCell.h"
#include "Shell/Settings/MISSettingCellParts.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSettingRow : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& v) { titleLabel_ = v; }

protected:
    // Not selectable, or selectable with the disclosure indicator.
    enum class Tap { NotSelectable, Disclosure };
    // The platform's set-up, the white background, the tap style, then the title label
    // (MISSettingCellParts::titleLabel) on the content view.
    void initializeRow(Tap tap);
    // The row's subviews by their property names, as the visual formats name them.
    virtual MISSettingCellParts::Views views() const;
    // The formats on the content view, with the metric "padding".
    void layOut(const std::vector<std::string>& formats) const;

    std::shared_ptr<platform::ui::UILabel> titleLabel_;
};

// A titled row with a content label (MISSettingCellParts::contentLabel) on the title's right.
class MISSettingTitleContentRow : public MISSettingRow {
public:
    using MISSettingRow::MISSettingRow;

    const std::shared_ptr<platform::ui::UILabel>& contentLabel() const { return contentLabel_; }
    void setContentLabel(const std::shared_ptr<platform::ui::UILabel>& v) { contentLabel_ = v; }

protected:
    // The content on one line cut with "…" at its end; both labels fill the row's height,
    // laid out by `horizontal`, and the title takes 0.33 of the content view's width.
    void initializeOneLine(Tap tap, const std::string& horizontal);
    // The title on `titleLines` lines (0: as many as it needs) and the content on as many as
    // it needs, both wrapping by word, 14.5 from the row's top and bottom, laid out by
    // `horizontal`; the content takes 0.6 of the content view's width and wraps at `wrapWidth`.
    void initializeWrapping(Tap tap, const std::string& horizontal, int titleLines, double wrapWidth);
    // The height `row`, new, needs for the two texts (MISSettingCellParts::fittedHeight).
    static double fittedHeight(MISSettingTitleContentRow& row, const std::string& title, const std::string& content);
    MISSettingCellParts::Views views() const override;

    std::shared_ptr<platform::ui::UILabel> contentLabel_;
};

// A titled row with the disclosure indicator and a picture (MISSettingCellParts::avatarImageView)
// centred vertically beside the title.
class MISSettingAvatarRow : public MISSettingRow {
public:
    using MISSettingRow::MISSettingRow;

    // 80, the height of a row with a picture.
    static double heightForCell() { return 80.0; }

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView() const { return avatarImageView_; }
    void setAvatarImageView(const std::shared_ptr<platform::ui::UIImageView>& v) { avatarImageView_ = v; }

protected:
    // `horizontal` places the picture and the title; the title fills the row's height.
    void initializeAvatarRow(const std::string& horizontal);
    MISSettingCellParts::Views views() const override;

    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
};
