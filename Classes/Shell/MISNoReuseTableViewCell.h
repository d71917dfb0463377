#pragma once
// A cell base for rows that are never reused: prepare and placeSubViews at creation,
// and updateCellWithObj keeps the height that layoutCellWithObj lays the cell out to.
#include "Platform/ui/UITableViewCell.h"

#include <any>
#include <memory>
#include <string>

class MISNoReuseTableViewCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISNoReuseTableViewCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    // The platform's, then prepare, then placeSubViews.
    void initialize() override;

    virtual void prepare() {}
    virtual void placeSubViews() {}
    // Stores layoutCellWithObj's height.
    void updateCellWithObj(const std::any& obj);
    // Lays the cell out for the object; its height (0 in the base).
    virtual double layoutCellWithObj(const std::any& obj);
    double height() const { return height_; }

private:
    double height_ = 0;
};
