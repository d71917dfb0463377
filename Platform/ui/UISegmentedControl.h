#pragma once
// Segments of equal width; −1 selects none. A user tap on another segment selects it,
// then value-changed; setting the index in code sends nothing.
#include "Platform/ui/TextAttributes.h"
#include "Platform/ui/UIControl.h"

#include <string>
#include <vector>

namespace platform::ui {

class UISegmentedControl : public UIControl {
public:
    static std::shared_ptr<UISegmentedControl> create();
    static std::shared_ptr<UISegmentedControl> initWithItems(const std::vector<std::string>& titles);

    size_t numberOfSegments() const { return titles_.size(); }
    std::string titleForSegmentAtIndex(size_t segment) const;
    void setTitle(const std::string& title, size_t segment);
    void insertSegmentWithTitle(const std::string& title, size_t segment, bool animated = false);
    void removeSegmentAtIndex(size_t segment, bool animated = false);
    void removeAllSegments();
    int64_t selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int64_t index);
    void setEnabled(bool enabled, size_t segment);
    bool isEnabledForSegmentAtIndex(size_t segment) const;
    using UIControl::setEnabled;
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    void setTitleTextAttributes(const TextAttributes& a, UIControlState state) { attributes_[state] = a; }
    // The attributes set for the state (empty when none were).
    TextAttributes titleTextAttributesForState(UIControlState state) const {
        auto it = attributes_.find(state);
        return it == attributes_.end() ? TextAttributes{} : it->second;
    }
    // The segment under a point of the control (nullopt outside).
    std::optional<size_t> segmentAtPoint(CGPoint point) const;

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize) const override { return intrinsicContentSize(); }
    void describe(Description& d) const override;

protected:
    void didTapInside(const UITouch& touch) override;

private:
    std::vector<std::string> titles_;
    std::vector<bool> enabled_;
    int64_t selected_ = -1;
    bool momentary_ = false;
    std::map<unsigned, TextAttributes> attributes_;
};

} // namespace platform::ui
