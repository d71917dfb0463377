#pragma once
// Layout constraints: item.attribute (==, >=, <=) multiplier × item2.attribute2 + constant,
// at a priority from 1 to 1000 (1000 is required). Installed on the nearest common
// ancestor of their items; the layout pass solves them (see LayoutEngine).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class UIView;

enum class NSLayoutAttribute {
    NotAnAttribute = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Leading = 5, Trailing = 6,
    Width = 7, Height = 8, CenterX = 9, CenterY = 10, Baseline = 11,
};

enum class NSLayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;
inline constexpr UILayoutPriority UILayoutPriorityFittingSizeLevel = 50;

// Visual format options: align every named view of a line on one attribute.
enum NSLayoutFormatOptions : unsigned {
    NSLayoutFormatAlignAllLeft = 1u << 1,
    NSLayoutFormatAlignAllRight = 1u << 2,
    NSLayoutFormatAlignAllTop = 1u << 3,
    NSLayoutFormatAlignAllBottom = 1u << 4,
    NSLayoutFormatAlignAllLeading = 1u << 5,
    NSLayoutFormatAlignAllTrailing = 1u << 6,
    NSLayoutFormatAlignAllCenterX = 1u << 9,
    NSLayoutFormatAlignAllCenterY = 1u << 10,
    NSLayoutFormatAlignAllBaseline = 1u << 11,
};

class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    static std::shared_ptr<NSLayoutConstraint> constraintWithItem(const std::shared_ptr<UIView>& item,
                                                                  NSLayoutAttribute attribute,
                                                                  NSLayoutRelation relation,
                                                                  const std::shared_ptr<UIView>& toItem,
                                                                  NSLayoutAttribute toAttribute, double multiplier,
                                                                  double constant);
    // "H:|-20-[a(==100)]-[b(>=50@750)]|", "V:[a]-(gap)-|": the constraints it describes
    // (not installed). A bad format logs an error and gives none.
    static std::vector<std::shared_ptr<NSLayoutConstraint>> constraintsWithVisualFormat(
        const std::string& format, unsigned options, const std::map<std::string, double>& metrics,
        const std::map<std::string, std::shared_ptr<UIView>>& views);
    static void activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs);
    static void deactivateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs);

    std::shared_ptr<UIView> firstItem() const { return firstItem_.lock(); }
    NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
    NSLayoutRelation relation() const { return relation_; }
    std::shared_ptr<UIView> secondItem() const { return secondItem_.lock(); }
    NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double c);
    UILayoutPriority priority() const { return priority_; }
    void setPriority(UILayoutPriority p);
    // Active: installed on the items' nearest common ancestor.
    bool isActive() const;
    void setActive(bool active);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(const std::string& id) { identifier_ = id; }

    // "UILabel.top == UIView.bottom + 40 @750", for logs.
    std::string description() const;

    // Internal to the layer: who installed it, the maker's bookkeeping, and the order
    // of creation (a conflict drops the newest required constraint).
    std::weak_ptr<UIView> installedOnInternal;
    const void* makerOwnerInternal = nullptr;
    uint64_t orderInternal = 0;

private:
    std::weak_ptr<UIView> firstItem_;
    NSLayoutAttribute firstAttribute_ = NSLayoutAttribute::NotAnAttribute;
    NSLayoutRelation relation_ = NSLayoutRelation::Equal;
    std::weak_ptr<UIView> secondItem_;
    NSLayoutAttribute secondAttribute_ = NSLayoutAttribute::NotAnAttribute;
    double multiplier_ = 1;
    double constant_ = 0;
    UILayoutPriority priority_ = UILayoutPriorityRequired;
    std::string identifier_;
};

} // namespace platform::ui
