#pragma once
// A picker view: wheels (components) of rows that its data source counts and its delegate
// titles. Each wheel keeps a chosen row; setting it in code sends nothing, a person's pick
// (the driver) sets it, then tells the delegate. The snapshot prints the chosen row's
// title of every wheel, " | " between wheels. 320 × 216 by default.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int64_t numberOfComponentsInPickerView(UIPickerView& pickerView) = 0;
    virtual int64_t numberOfRowsInComponent(UIPickerView& pickerView, int64_t component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    // nullopt: the row shows no title (a "?" in the snapshot).
    virtual std::optional<std::string> titleForRow(UIPickerView&, int64_t row, int64_t component) {
        (void)row, (void)component;
        return std::nullopt;
    }
    virtual void didSelectRow(UIPickerView&, int64_t row, int64_t component) { (void)row, (void)component; }
};

class UIPickerView : public UIView {
public:
    static std::shared_ptr<UIPickerView> create();
    static std::shared_ptr<UIPickerView> initWithFrame(const CGRect& frame);
    void initialize() override;

    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& dataSource);
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& delegate);

    // As the data source answers now (0 without one; a negative answer counts as 0).
    int64_t numberOfComponents() const;
    int64_t numberOfRowsInComponent(int64_t component) const;
    // Chosen rows past a wheel's new end move to its last row (or -1 when it is empty).
    void reloadAllComponents();
    void reloadComponent(int64_t component);

    // Sets the wheel's chosen row without telling the delegate; a row or wheel that does
    // not exist changes nothing.
    void selectRow(int64_t row, int64_t component, bool animated = false);
    // The wheel's chosen row: 0 at first, -1 for an empty or missing wheel.
    int64_t selectedRowInComponent(int64_t component) const;
    // The delegate's title of a row, nullopt without one.
    std::optional<std::string> titleForRow(int64_t row, int64_t component) const;

    CGSize intrinsicContentSize() const override { return CGSize{320, 216}; }
    CGSize sizeThatFits(CGSize) const override { return CGSize{320, 216}; }
    void describe(Description& d) const override;

    // A person turns the wheel to the row (the driver): chosen, then didSelectRow. False
    // when no such row exists.
    bool userSelectRowInternal(int64_t row, int64_t component);

private:
    std::weak_ptr<UIPickerViewDataSource> dataSource_;
    std::weak_ptr<UIPickerViewDelegate> delegate_;
    // Chosen rows by wheel; a wheel not listed has row 0 chosen.
    std::vector<int64_t> selected_;
};

} // namespace platform::ui
