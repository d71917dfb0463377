#pragma once
// The app's command line: driver commands, one a line, acting on the key window as a
// person would (and on the platform's side where a person can't: the network, incoming
// URLs, the move to the background). Each command answers with text to print: an
// error, or the snapshot of the screen when it changed. Runs on the main loop.
//
//   show                      the snapshot of the screen, changed or not
//   tap <text>                taps the view showing that text, else the input with that
//                             placeholder, else the icon of that spoken name, else the
//                             view showing the picture of that name, else the picture
//                             with those words drawn on it, else a view holding the text
//                             as a whole word, else one containing it (said so, with the
//                             text tapped); a text under a clear button
//                             beside it: that button. A caption beside its item's button
//                             (a grid's) where a finger lands on nothing is refused: the
//                             console names the button to tap
//   fill <field> <text>       replaces the text of the field (or text view) with that
//                             placeholder, else holding that text, else in the row
//                             showing that label
//   toggle <text>             flips the switch in the row showing the text
//   slider <value>            drags the slider on screen (the front-most) to the value
//   return                    the return key of the focused field
//   alert <button>            picks a button of the top dialog by title (or index)
//   back                      the left bar item, else the back button
//   dragback <points>         a drag from the left edge that many points to the right
//   swipe left|right          pages the scroll view on screen by one page (left: the next)
//   swipe row <text>          swipes the table row showing the text (else one containing
//                             it) open to its delete button, which it does not tap
//   longpress <text>          holds a finger on the view showing the text (as tap finds it)
//   link <text>               taps the link showing that text in a rich text on screen
//                             (the front-most holding one)
//   hold <text>               puts a finger down on the control showing the text (as tap
//                             finds it) and keeps it there
//   slide out, slide in       the held finger moves off the control, or back onto it
//   release [outside]         the held finger lifts, on the control or off it
//   drag <dx> <dy>            a finger from the screen's centre moved by dx, dy points
//   search <text>             types the text into the search bar on screen (its old text
//                             cleared first), focusing it with a tap
//   tab <title>               selects a tab of the tab bar
//   picture <file.png> [busy] draws the screen into a PNG file (Renderer); lists the
//                             light boxes and the texts cut to fit; a spinner or wait
//                             overlay is reported as unexpected unless "busy" is given
//   wait <seconds>            lets time pass (real time; the manual clock in tests)
//   patience <seconds>        on the real clock, from now on: a command that finds nothing
//                             to act on yet (tap, fill, alert and the others that look
//                             for their target first) is tried again until so many seconds
//                             have passed, and a picture showing a spinner or wait overlay
//                             its line does not announce is drawn again until it ends or
//                             they have passed. 0 (the start) tries once. For walks run
//                             on loaded machines, where a fixed wait can come too soon
//   network on|off            the device's network comes or goes (going, it drops the
//                             app's connections and refuses new ones until it comes)
//   open <url>                another app opens this one with the URL; prints what the
//                             app's parts reported (log entries of level Info and up)
//                             and the app's answer (YES or NO)
//   page link <url>           the web page on screen: a person taps a link to the URL
//   page go <url>             the web page on screen goes to the URL by itself
//   page back                 the web page on screen goes back one page of its history
//   background, foreground    the app leaves the screen and comes back
//   if <text> ... end         the lines up to the matching end run only when the screen
//                             shows the text whole (a text, an empty input's placeholder,
//                             an icon's spoken name, a picture's name or the words drawn on
//                             it; not a text merely holding it), or the top alert or sheet
//                             shows it as its title, message or a button's, now (no
//                             patience); else they are passed over, and it says so
//   see <text>                goes on once the screen shows the text whole, as for if (with
//                             patience, waited for)
//   help                      the list of commands
//   quit, exit                ends the app (so does the end of the input)
//
// A word with spaces goes in double quotes ("请输入 密码"); a "#" that starts a word,
// outside quotes, begins a comment to the line's end, so empty lines, lines starting with
// "#" and comments after a command do nothing; a line holding a NUL byte is refused. A URL the app has
// the system open while a command runs (another app, the store, a phone number: what
// leaves the app) is said as "opened: <url>", before the screen's changes.
#include "Platform/ui/Driver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class DriverConsole {
public:
    enum class Outcome { Continue, Quit };

    // Runs one line; what it has to say goes to `out`, each line ended by "\n".
    Outcome execute(const std::string& line, std::string& out);
    // The snapshot with its "\n" when it differs from the last one given out, else "".
    std::string changedSnapshot();
    static std::string help();
    // How many commands have failed (said "error: …") so far.
    size_t failures() const { return failures_; }

    Driver& driver() { return driver_; }

private:
    void run(const std::string& command, const std::string& rest, std::string& out);
    // The scroll view a sideways swipe moves; throws when none is shown.
    std::shared_ptr<UIView> pagedScrollView();
    // The views of a kind that sit in a row showing the text: for each view showing it,
    // the view of the kind in its nearest surrounding view that holds any, when that
    // one holds only one.
    std::vector<std::shared_ptr<UIView>> inRowShowing(const std::string& text,
                                                      const std::function<bool(const UIView&)>& kind);
    // The views showing the text, else the inputs with that placeholder, else the views
    // whose accessibility label it is (an icon's spoken name), else showing the picture of
    // that name, else the pictures with those words drawn on them; in tree order.
    std::vector<std::shared_ptr<UIView>> wholeViews(const std::string& text);
    // The wholeViews; only when there are none, the views holding the text as a whole word
    // (between spaces or punctuation), else containing it anywhere, else showing a picture
    // whose name contains it; in tree order.
    // `onlyContaining`, when given, tells whether only views containing the text matched.
    // Ranked as rankedForTouch ranks them.
    std::vector<std::shared_ptr<UIView>> shownViews(const std::string& text, bool* onlyContaining = nullptr);
    // Several views showing the same text, in the order a command that acts on one takes
    // them, which the session's view tree does not change: the one in front (a finger
    // reaches it) first, then the one that takes a touch itself (a control), then the
    // highest on screen, then the leftmost, then tree order. With several, rankNote_ says
    // how many and which is taken by what rule; else it is empty.
    std::vector<std::shared_ptr<UIView>> rankedForTouch(std::vector<std::shared_ptr<UIView>> views);
    // The field or text view a fill names; throws when none or several are named.
    std::shared_ptr<UIView> inputNamed(const std::string& name);
    // The page commands on the front-most web view on screen (DriverConsolePage.cpp);
    // throws when there is none or the action is unknown.
    void runPage(const std::string& action, const std::string& url);

    // Runs the main loop a moment between two tries of a patient step.
    void pause();

    Driver driver_;
    std::string rankNote_;
    std::string lastSnapshot_;
    double patience_ = 0;
    size_t failures_ = 0;
    // The "if" blocks running, and the depth of the one being passed over (0: none).
    size_t openBlocks_ = 0;
    size_t skippedBlocks_ = 0;
};

} // namespace platform::ui
