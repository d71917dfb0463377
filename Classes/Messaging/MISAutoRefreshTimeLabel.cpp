/*
 * Turns a date into label text and keeps that text current. setDate stores the date and calls
 * initTimeText, which picks an absolute form by age or passes on to updateTimeDisplay for the
 * relative one. A shared repeating timer posts a notification, and each label's observer answers
 * it by running updateTimeDisplay again. Once the age rounds past four hours, that method hands
 * back to initTimeText. The formatter and the timer are shared between labels, while the date and
 * the relative flag belong to one label.
 */
#include "Messaging/MISAutoRefreshTimeLabel.h"

#include "Platform/DateFormatter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"

#include <cmath>

namespace {

constexpr double kAutoRefreshInterval = 5.0;
// 365 days, with leap days ignored.
constexpr double kAutoRefreshYear = 31536000;
constexpr double kAutoRefreshDay = 86400;
constexpr double kAutoRefreshHour = 3600;
constexpr double kAutoRefreshMinute = 60;

// The class-wide state: one formatter (the device's locale and time zone, its pattern
// set before each use) and the one timer.
struct AutoRefreshClassState {
    platform::DateFormatter dateFormatter;
    std::shared_ptr<platform::Timer> refreshTimer;
};

std::shared_ptr<AutoRefreshClassState> autoRefreshState() {
    return platform::Singletons::get<AutoRefreshClassState>([] { return std::make_shared<AutoRefreshClassState>(); });
}

std::string autoRefreshFormat(platform::Date date, std::string_view pattern) {
    auto state = autoRefreshState();
    state->dateFormatter.setDateFormat(pattern);
    return state->dateFormatter.stringFromDate(date);
}

// Halves away from zero.
double autoRefreshNearest(double x) { return std::round(x); }

// The absolute form for a date d seconds past (negative: ahead), or nullopt when the
// relative form applies (0 <= d < 4.5 h).
std::optional<std::string> autoRefreshAbsoluteText(platform::Date date, double d) {
    if (d < 0) return autoRefreshFormat(date, "MM-dd");
    if (std::floor(d / kAutoRefreshYear) >= 1) return autoRefreshFormat(date, "yyyy-MM-dd");
    // Elapsed time is rounded, so these are not calendar days: 12 h gives 0.5 and rounds to 1, 36
    // h gives 2, 60 h gives 3. The "昨天" form therefore covers ages from 12 up to 36 hours.
    const double days = autoRefreshNearest(d / kAutoRefreshDay);
    if (days >= 3) return autoRefreshFormat(date, "MM-dd HH:mm");
    if (days == 1) return autoRefreshFormat(date, "昨天 HH:mm");
    if (days == 2) return autoRefreshFormat(date, "前天 HH:mm");
    // Only ages under 12 hours get here. 4 h 30 min is 4.5, rounds to 5 and shows the clock time;
    // 4 h 29 min rounds to 4 and stays relative.
    if (autoRefreshNearest(d / kAutoRefreshHour) >= 5) return autoRefreshFormat(date, "HH:mm");
    return std::nullopt;
}

} // namespace

std::shared_ptr<MISAutoRefreshTimeLabel> MISAutoRefreshTimeLabel::create() {
    return platform::ui::create<MISAutoRefreshTimeLabel>();
}

std::shared_ptr<MISAutoRefreshTimeLabel> MISAutoRefreshTimeLabel::initWithFrame(const platform::ui::CGRect& frame) {
    auto l = create();
    l->setFrame(frame);
    return l;
}

std::shared_ptr<MISAutoRefreshTimeLabel> MISAutoRefreshTimeLabel::autoLayoutRefreshTimeLabel() {
    auto l = create();
    l->setTranslatesAutoresizingMaskIntoConstraints(false);
    return l;
}

MISAutoRefreshTimeLabel::~MISAutoRefreshTimeLabel() { remvoeAutoRefreshNotification(); }

void MISAutoRefreshTimeLabel::initialize() {
    UILabel::initialize();
    // Registering needs shared_from_this, which works only once a shared_ptr owns the label, so it
    // cannot move into a constructor.
    addAutoRefreshNotification();
}

void MISAutoRefreshTimeLabel::addAutoRefreshNotification() {
    // The label is the owner token; the handler holds it weakly so a freed label is
    // never reached even if a post is under way.
    std::weak_ptr<MISAutoRefreshTimeLabel> weak = std::static_pointer_cast<MISAutoRefreshTimeLabel>(shared_from_this());
    platform::NotificationCenter::defaultCenter().addObserver(this, MISTimeLabelAutoRefreshNotification,
                                                              [weak](const platform::Notification&) {
                                                                  if (auto self = weak.lock()) self->updateTimeDisplay();
                                                              });
}

void MISAutoRefreshTimeLabel::remvoeAutoRefreshNotification() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISAutoRefreshTimeLabel::setDate(std::optional<platform::Date> date) {
    date_ = date;
    if (!date_) {
        // The timer is left running, since other labels may depend on it.
        showsRelative_ = false;
        setText(std::string());
        return;
    }
    // The text is written first so that the label does not stay blank or stale until the next
    // tick.
    initTimeText();
    startRefreshTime();
}

void MISAutoRefreshTimeLabel::initTimeText() {
    if (!date_) return;
    const double d = platform::Date::now().timeIntervalSinceDate(*date_);
    if (auto text = autoRefreshAbsoluteText(*date_, d)) {
        // With the flag down, ticks leave an old date alone, so an absolute text stays as written
        // until setDate or initTimeText runs again.
        showsRelative_ = false;
        setText(*text);
        return;
    }
    // Raised before the call because updateTimeDisplay reads the clock again. If the age crosses
    // 4.5 hours between the two readings, the raised flag sends it back here once for the absolute
    // form.
    showsRelative_ = true;
    updateTimeDisplay();
}

void MISAutoRefreshTimeLabel::updateTimeDisplay() {
    if (!date_) return;
    const double a = std::fabs(platform::Date::now().timeIntervalSinceDate(*date_));
    const double hours = autoRefreshNearest(a / kAutoRefreshHour);
    if (hours > 4) {
        // Too old for the relative form: a label that shows it turns absolute once.
        if (showsRelative_) initTimeText();
        return;
    }
    showsRelative_ = true;
    // Rounding makes 30 minutes (0.5 h) already "1小时前" and 90 minutes "2小时前", so the minute form
    // below is reached only under half an hour.
    if (hours >= 1) {
        setText(std::to_string(static_cast<int>(hours)) + "小时前");
        return;
    }
    const double minutes = autoRefreshNearest(a / kAutoRefreshMinute);
    if (minutes >= 1) {
        setText(std::to_string(static_cast<int>(minutes)) + "分钟前");
        return;
    }
    // Less than 30 seconds from now, as 30 seconds already rounds to one minute.
    setText("刚刚");
}

void MISAutoRefreshTimeLabel::startRefreshTime() {
    auto state = autoRefreshState();
    // A running timer is left as it is, so frequent setDate calls neither add timers nor put off
    // the next tick.
    if (state->refreshTimer && state->refreshTimer->isValid()) return;
    stopRefreshTime();
    state->refreshTimer = platform::RunLoop::main().scheduleTimer(kAutoRefreshInterval, true,
                                                                  [](platform::Timer&) { postUpdateNotify(); });
}

// Stops the ticks of every label at once; the next setDate with a date starts them again.
void MISAutoRefreshTimeLabel::stopRefreshTime() {
    auto state = autoRefreshState();
    if (state->refreshTimer) state->refreshTimer->invalidate();
    state->refreshTimer.reset();
}

void MISAutoRefreshTimeLabel::postUpdateNotify() {
    platform::NotificationCenter::defaultCenter().postNotificationName(MISTimeLabelAutoRefreshNotification);
}

bool MISAutoRefreshTimeLabel::isRefreshTimerRunning() {
    // Asks for the state only if it exists and accepts null, so that a query does not create the
    // formatter and timer holder.
    auto state = platform::Singletons::existing<AutoRefreshClassState>();
    return state && state->refreshTimer && state->refreshTimer->isValid();
}
