#pragma once
// A table row. Its labels and image view are made on first use inside the content view;
// a disclosure or checkmark accessory takes 33 points on the right.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIView.h"

#include <string>

namespace platform::ui {

class UILabel;
class UIImageView;
class UIButton;
class UITableView;

enum class UITableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class UITableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class UITableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class UITableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };
// Styles combine as the platform's bit masks do: delete | insert is the multi-select
// style, whose rows show a selection mark while the table is editing.
constexpr UITableViewCellEditingStyle operator|(UITableViewCellEditingStyle a, UITableViewCellEditingStyle b) {
    return static_cast<UITableViewCellEditingStyle>(static_cast<int>(a) | static_cast<int>(b));
}

class UITableViewCell : public UIView {
public:
    explicit UITableViewCell(UITableViewCellStyle style = UITableViewCellStyle::Default,
                             std::string reuseIdentifier = "");
    static std::shared_ptr<UITableViewCell> initWithStyle(UITableViewCellStyle style,
                                                          const std::string& reuseIdentifier);
    void initialize() override;

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<UIView> contentView() const { return contentView_; }
    std::shared_ptr<UILabel> textLabel();
    // Nil for the default style, as on the platform.
    std::shared_ptr<UILabel> detailTextLabel();
    std::shared_ptr<UIImageView> imageView();

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType t);
    std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
    void setAccessoryView(const std::shared_ptr<UIView>& v);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle s) { selectionStyle_ = s; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<UIView>& v);
    std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const std::shared_ptr<UIView>& v) { selectedBackgroundView_ = v; }
    UIEdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(UIEdgeInsets i) { separatorInset_ = i; }

    // Called before a queued cell is handed out again; the base clears selection and highlight.
    virtual void prepareForReuse();
    void layoutSubviews() override;
    void describe(Description& d) const override;
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;

    // ---- Internal to the layer ----
    void setTableInternal(const std::shared_ptr<UITableView>& t) { table_ = t; }
    std::shared_ptr<UITableView> tableInternal() const { return table_.lock(); }
    void setIndexPathInternal(std::optional<NSIndexPath> ip) { indexPath_ = ip; }
    std::optional<NSIndexPath> indexPathInternal() const { return indexPath_; }
    // The swiped-open delete button (nullptr when closed).
    void showDeleteButtonInternal(const std::string& title, std::function<void()> confirm);
    void hideDeleteButtonInternal();
    std::shared_ptr<UIButton> deleteButtonInternal() const { return deleteButton_; }
    // Multi-select editing marks.
    void setShowsSelectionMarkInternal(bool on);
    bool showsSelectionMarkInternal() const { return selectionMark_; }

private:
    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_, accessoryView_, backgroundView_, selectedBackgroundView_;
    std::shared_ptr<UILabel> textLabel_, detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIButton> deleteButton_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
    bool selected_ = false, highlighted_ = false, editing_ = false, selectionMark_ = false;
    UIEdgeInsets separatorInset_{0, 15, 0, 0};
    std::weak_ptr<UITableView> table_;
    std::optional<NSIndexPath> indexPath_;
};

} // namespace platform::ui
