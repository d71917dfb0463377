/*
 * Runs a cell's building hooks in a fixed order and records the height its layout returns;
 * subclasses supply the content by overriding the hooks.
 */
#include "Shell/MISNoReuseTableViewCell.h"

#include "Platform/ui/Create.h"

using namespace platform::ui;

std::shared_ptr<MISNoReuseTableViewCell> MISNoReuseTableViewCell::initWithStyle(UITableViewCellStyle style,
                                                                                const std::string& reuseIdentifier) {
    return platform::ui::create<MISNoReuseTableViewCell>(style, reuseIdentifier);
}

void MISNoReuseTableViewCell::initialize() {
    UITableViewCell::initialize();
    prepare();
    placeSubViews();
}

// height() stays 0 until this has run, so call it before reading the height.
void MISNoReuseTableViewCell::updateCellWithObj(const std::any& obj) { height_ = layoutCellWithObj(obj); }

double MISNoReuseTableViewCell::layoutCellWithObj(const std::any&) { return 0; }
