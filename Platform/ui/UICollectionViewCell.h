#pragma once
// An item of a collection view: a content view that fills it, a reuse identifier, and
// the selected and highlighted states. A tap on it (one that no control inside takes)
// selects its item in its collection view.
#include "Platform/ui/UIView.h"

#include <optional>
#include <string>

namespace platform::ui {

class UICollectionView;

class UICollectionViewCell : public UIView {
public:
    void initialize() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<UIView> contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Called before a queued cell is handed out again; the base clears selection and highlight.
    virtual void prepareForReuse();
    void layoutSubviews() override;
    void describe(Description& d) const override;
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;

    // ---- Internal to the layer ----
    void setReuseIdentifierInternal(const std::string& id) { reuseIdentifier_ = id; }
    void setCollectionViewInternal(const std::shared_ptr<UICollectionView>& cv) { collectionView_ = cv; }
    void setIndexPathInternal(std::optional<NSIndexPath> ip) { indexPath_ = ip; }
    std::optional<NSIndexPath> indexPathInternal() const { return indexPath_; }

private:
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    bool selected_ = false, highlighted_ = false;
    std::weak_ptr<UICollectionView> collectionView_;
    std::optional<NSIndexPath> indexPath_;
};

} // namespace platform::ui
