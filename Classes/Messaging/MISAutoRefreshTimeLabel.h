#pragma once
// A label that shows a date relative to now ("刚刚", "%d分钟前", "%d小时前", or an
// absolute form by age) and keeps recent ones current: one class-wide repeating 5 s
// timer on the main run loop posts MISTimeLabelAutoRefreshNotification, and every
// label, observing it from creation until it is freed, recomputes its text from its own
// date. The class-wide timer and date formatter are created on first use and live until
// the app's singletons are reset. The label sets no font, colour or alignment: its users
// style it.
//
// Dates are values here, so every setDate formats again and makes sure the timer runs.
// A relative text whose date has become 4.5 hours old (or ahead) is replaced by the
// absolute form at the tick that finds it so, rather than keeping "4小时前" for good.
#include "Platform/Clock.h"
#include "Platform/ui/UILabel.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Posted by the class every 5 seconds, with no object.
inline constexpr std::string_view MISTimeLabelAutoRefreshNotification = "MISTimeLabelAutoRefreshNotification";

class MISAutoRefreshTimeLabel : public platform::ui::UILabel {
public:
    static std::shared_ptr<MISAutoRefreshTimeLabel> create();
    static std::shared_ptr<MISAutoRefreshTimeLabel> initWithFrame(const platform::ui::CGRect& frame);
    // A label for constraint-based layouts (no autoresizing mask translated).
    static std::shared_ptr<MISAutoRefreshTimeLabel> autoLayoutRefreshTimeLabel();
    ~MISAutoRefreshTimeLabel() override;
    void initialize() override;

    // Stores the date, writes its text at once and starts the class timer. None clears
    // the date and the text (a label without a date counts as long past: ticks leave it).
    void setDate(std::optional<platform::Date> date);
    const std::optional<platform::Date>& date() const { return date_; }

    // The text by the date's age: an absolute form, or the relative one.
    void initTimeText();
    // The relative text of a date less than 4.5 hours from now (either way); an older
    // one shown relatively turns to its absolute form.
    void updateTimeDisplay();

    // ---- The class timer ----
    // Starts the repeating 5 s timer unless it runs.
    static void startRefreshTime();
    static void stopRefreshTime();
    static void postUpdateNotify();
    // Whether the class timer runs (tests).
    static bool isRefreshTimerRunning();

private:
    void addAutoRefreshNotification();
    void remvoeAutoRefreshNotification();

    std::optional<platform::Date> date_;
    // The text shown is the relative form (the ticks keep it current).
    bool showsRelative_ = false;
};
