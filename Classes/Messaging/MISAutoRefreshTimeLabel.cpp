#include "Messaging/MISAutoRefreshTimeLabel.h"

#include "Core/Utils.h"

std::shared_ptr<MISAutoRefreshTimeLabel> MISAutoRefreshTimeLabel::create() {
    return platform::ui::create<MISAutoRefreshTimeLabel>();
}

void MISAutoRefreshTimeLabel::setDate(std::optional<platform::Date> date) {
    date_ = date;
    setText(date ? Utils::stringFromDate(date, "yyyy-MM-dd") : std::string());
}
