#pragma once
// A cell base with a prepare-and-lay-out life cycle and height measuring: prepare makes
// the subviews, placeSubViews lays them out, updateCellWithObj fills them from one model
// object. Each subclass has one layout cell, made once and kept in a registry shared by
// all subclasses, that measures heights.
#include "Platform/ui/Create.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UITableViewCell.h"

#include <any>
#include <functional>
#include <memory>
#include <string>

class MISTableViewCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISTableViewCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                           const std::string& reuseIdentifier);
    // The platform's, then prepare, then placeSubViews.
    void initialize() override;

    virtual void prepare() {}
    virtual void placeSubViews() {}
    virtual void updateCellWithObj(const std::any& obj) { (void)obj; }

    // The class's layout cell filled with the object: the compressed fitting height of
    // its content view, plus 1 for the separator.
    template <class Cell>
    static double heightForCellWithObj(const std::any& obj) {
        return heightOfLayoutCell(*sharedLayoutCell<Cell>(), obj);
    }
    // The one layout cell of the class (default style, no reuse identifier), made on
    // first use.
    template <class Cell>
    static std::shared_ptr<Cell> sharedLayoutCell() {
        return std::static_pointer_cast<Cell>(layoutCellNamed(platform::ui::TypeName::of(typeid(Cell)), [] {
            return platform::ui::create<Cell>(platform::ui::UITableViewCellStyle::Default, std::string());
        }));
    }
    // "<class name>ReuseIdentifier" (the cell's own identifier is reuseIdentifier()).
    using UITableViewCell::reuseIdentifier;
    template <class Cell>
    static std::string reuseIdentifier() {
        return platform::ui::TypeName::of(typeid(Cell)) + "ReuseIdentifier";
    }

private:
    static std::shared_ptr<MISTableViewCell> layoutCellNamed(const std::string& className,
                                                             const std::function<std::shared_ptr<MISTableViewCell>()>& make);
    static double heightOfLayoutCell(MISTableViewCell& cell, const std::any& obj);
};
