#include "Campus/MISSafeStatementController.h"

std::shared_ptr<MISSafeStatementController> MISSafeStatementController::create() {
    auto page = platform::ui::create<MISSafeStatementController>();
    page->setTitle("免责声明");
    return page;
}
