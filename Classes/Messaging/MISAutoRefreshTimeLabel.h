#pragma once
// A label that shows a date as a relative time and keeps it current by itself; its
// owner sets the frame, font, colour and alignment.
//
// Until the messaging widgets are built, it shows the date as plain text
// ("yyyy-MM-dd", which fits the narrow places it is given) and does not refresh.
#include "Platform/Clock.h"
#include "Platform/ui/UILabel.h"

#include <memory>
#include <optional>

class MISAutoRefreshTimeLabel : public platform::ui::UILabel {
public:
    static std::shared_ptr<MISAutoRefreshTimeLabel> create();

    // The date shown; none clears the text.
    void setDate(std::optional<platform::Date> date);
    const std::optional<platform::Date>& date() const { return date_; }

private:
    std::optional<platform::Date> date_;
};
