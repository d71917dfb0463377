#pragma once
// A drop-down menu of icon-and-text rows that fades in over the whole screen at its top
// left (position 1) or top right, 114 points wide and 40 points a row. Choosing a row
// reports its index and closes the menu; a touch outside the rows closes it too. The
// menu is open exactly while its view is not hidden.
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIImage;
}

// One menu row (the keys "Icon" and "Text").
struct MISMessagePopRow {
    std::shared_ptr<platform::ui::UIImage> Icon;
    std::string Text;
};

class MISMessagePopViewController : public platform::ui::UIViewController,
                                    public platform::ui::UITableViewDataSource,
                                    public platform::ui::UITableViewDelegate {
public:
    static std::shared_ptr<MISMessagePopViewController> initWithShowPositionType(int64_t position);
    void viewDidLoad() override;

    int64_t position() const { return position_; }
    void setDataSource(std::vector<MISMessagePopRow> rows);
    const std::vector<MISMessagePopRow>& dataSource() const { return dataSource_; }
    // Kept as a copy; an empty callback is ignored and the old one stays.
    void setPopBlock(std::function<void(int64_t)> block);
    const std::shared_ptr<platform::ui::UITableView>& table();

    // Opens the menu while its view is hidden, else closes it.
    void toggleHisView();
    void hideHisView();

    int64_t numberOfRowsInSection(platform::ui::UITableView&, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView&,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& ip) override;
    void touchesEnded(const std::vector<platform::ui::UITouch>& touches) override;

private:
    int64_t position_ = 0;
    std::vector<MISMessagePopRow> dataSource_;
    std::function<void(int64_t)> block_;
    std::shared_ptr<platform::ui::UITableView> table_;
};
