/*
 * Builds a cell in two steps when it is initialised, and measures row heights with one kept cell
 * per class name that is refilled for each measurement.
 */
#include "Shell/MISTableViewCell.h"

#include "Platform/Singletons.h"

#include <map>
#include <mutex>

using namespace platform::ui;

namespace {
// The layout cells by class name, one per subclass for the process.
struct LayoutCellRegistry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<MISTableViewCell>> cells;
};
} // namespace

std::shared_ptr<MISTableViewCell> MISTableViewCell::initWithStyle(UITableViewCellStyle style,
                                                                  const std::string& reuseIdentifier) {
    return platform::ui::create<MISTableViewCell>(style, reuseIdentifier);
}

void MISTableViewCell::initialize() {
    UITableViewCell::initialize();
    prepare();
    placeSubViews();
}

std::shared_ptr<MISTableViewCell> MISTableViewCell::layoutCellNamed(
    const std::string& className, const std::function<std::shared_ptr<MISTableViewCell>()>& make) {
    auto registry = platform::Singletons::get<LayoutCellRegistry>([] { return std::make_shared<LayoutCellRegistry>(); });
    std::lock_guard<std::mutex> guard(registry->lock);
    auto& cell = registry->cells[className];
    // A new name starts as an empty entry and is filled here. make runs with the lock held and the
    // mutex is not recursive, so nothing it runs may ask for a layout cell.
    if (!cell) cell = make();
    return cell;
}

double MISTableViewCell::heightOfLayoutCell(MISTableViewCell& cell, const std::any& obj) {
    // The cell still holds the object measured before, so an override of updateCellWithObj must
    // also reset what the new object lacks.
    cell.updateCellWithObj(obj);
    return cell.contentView()->systemLayoutSizeFittingSize(CGSize{0, 0}).height + 1;
}
