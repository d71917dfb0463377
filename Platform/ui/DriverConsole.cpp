#include "Platform/ui/DriverConsole.h"

#include "Platform/Clock.h"
#include "Platform/DateFormatter.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UICollectionViewCell.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIDialogStack.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/PictureWords.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIKitState.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <chrono>
#include <exception>
#include <set>

namespace platform::ui {

namespace {
// The longest wait one command may ask for, in seconds.
constexpr double kMaxWait = 3600;
// The longest a command may keep trying, in seconds.
constexpr double kMaxPatience = 600;
// How long the main loop runs between two tries of a patient command, in seconds.
constexpr double kRetryPause = 0.1;
// The commands that find what they act on before acting, and are tried again with
// patience. Not those that move a held finger, nor time, the network or the app.
const std::set<std::string, std::less<>> kPatientCommands = {
    "tap",  "fill", "type",      "toggle", "slider", "return", "alert", "back", "swipe", "longpress",
    "link", "menu", "hold", "doubletap", "search", "pull",   "index",  "tab",   "date", "page", "see"};

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Takes one word off the front of `text`: up to the next space, or a double-quoted
// text in which \" and \\ stand for themselves. The rest comes back trimmed. False
// for a quote that is never closed.
bool takeWord(const std::string& text, std::string& word, std::string& rest) {
    word.clear();
    const std::string s = trim(text);
    size_t i = 0;
    if (!s.empty() && s[0] == '"') {
        for (i = 1; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                word += s[++i];
            } else if (s[i] == '"') {
                rest = trim(s.substr(i + 1));
                return true;
            } else {
                word += s[i];
            }
        }
        return false;
    }
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) word += s[i++];
    rest = trim(s.substr(i));
    return true;
}

// The whole argument: one quoted word when it is quoted, else the text as it stands.
bool wholeArgument(const std::string& text, std::string& argument) {
    const std::string s = trim(text);
    if (s.empty() || s[0] != '"') {
        argument = s;
        return true;
    }
    std::string rest;
    return takeWord(s, argument, rest) && rest.empty();
}

// The line without its comment: a "#" that starts a word (at the line's start, or after a
// space or tab) outside a double-quoted word begins a comment that runs to the line's end,
// so a walk's line can say why it is there ("tap 登录   # into the app"). A "#" inside a
// word ("第#1") or a quoted word ("\"#1 通知\"") is the text's own.
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool startsWord = i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]));
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"' && startsWord) {
            quoted = true;
        } else if (c == '#' && startsWord) {
            return line.substr(0, i);
        }
    }
    return line;
}

bool isIndex(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

struct UsageError : std::exception {
    explicit UsageError(std::string m) : message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
    std::string message;
};

// A number of seconds from 0 to `most`, written in full; else the usage is thrown.
double secondsFrom(const std::string& amount, double most, const char* usage) {
    char* end = nullptr;
    const double seconds = std::strtod(amount.c_str(), &end);
    if (end == amount.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > most)
        throw UsageError(std::string("usage: ") + usage);
    return seconds;
}
} // namespace

namespace {
// A text or picture that lies under a clear control of its own (an article's button over
// a news card, a button over its caption) is tapped through that control, as a finger on
// the text would be. The control must stand in a view that holds the text: one that
// merely lies over it from elsewhere covers it, and the tap is refused as before.
std::shared_ptr<UIView> consoleTapTarget(const std::shared_ptr<UIView>& shown) {
    auto rect = Snapshot::visibleRectInWindow(*shown);
    auto window = shown->window();
    if (!rect || !window || dynamic_cast<const UIControl*>(shown.get())) return shown;
    auto hit = window->hitTest(CGPoint{rect->midX(), rect->midY()});
    if (!hit || hit == shown || hit->isDescendantOfView(shown.get()) || shown->isDescendantOfView(hit.get())) return shown;
    auto holder = hit->superview();
    if (!dynamic_cast<const UIControl*>(hit.get()) || !holder || !shown->isDescendantOfView(holder.get())) return shown;
    return hit;
}
} // namespace

std::string DriverConsole::help() {
    return "commands:\n"
           "  show                       print the screen\n"
           "  tap <text>                 tap the view showing the text (an empty field's placeholder,\n"
           "                             the words drawn on a picture, or the picture of that name);\n"
           "                             else a text holding it as a whole word, else one containing\n"
           "                             it (said so) (on a segmented control, the segment of that title)\n"
           "  if <text> ... end          run the lines up to end only when the screen (or its top alert\n"
           "                             or sheet) shows the text or picture whole now, without\n"
           "                             patience; else pass over them\n"
           "  see <text>                 go on once the screen shows the text or picture whole (a\n"
           "                             picture loaded in the background); with patience it is waited for\n"
           "  fill <field> <text>        replace the text of the field with that placeholder, that text,\n"
           "                             or in the row showing that label\n"
           "  toggle <text>              flip the switch in the row showing the text, or tap its check\n"
           "                             circle (a class ticked whole in a list of receivers)\n"
           "  type <text>                type the text into the focused input, a character at a time\n"
           "  slider <value>             drag the slider on screen to the value\n"
           "  return                     press the return key\n"
           "  alert <button>             pick a button of the top dialog (title or index)\n"
           "  back                       go back\n"
           "  dragback <points>          drag from the left edge to the right\n"
           "  swipe left|right           page the scroll view on screen to the next or the last page\n"
           "  swipe row <text>           swipe the table row showing the text open to its delete button\n"
           "  longpress <text>           hold a finger on the view showing the text\n"
           "  link <text>                tap the link showing the text in a text on screen\n"
           "  menu <title>               pick the item of that title in the edit menu on screen\n"
           "  hold <text>                put a finger down on the control showing the text, and keep it\n"
           "  slide out|in               move the held finger off the control or back onto it\n"
           "  release [outside]          lift the held finger, on the control or off it\n"
           "  doubletap <text>           tap the view showing the text twice, quickly\n"
           "  drag <dx> <dy> [<text>]    drag a finger by so many points, from the screen's centre\n"
           "                             or from the middle of the view showing the text\n"
           "  search <text>              type the text into the search bar on screen\n"
           "  pull                       pull the table on screen down to refresh it\n"
           "  index <title>              tap that title of the side index of the table on screen\n"
           "  tab <title>                select a tab\n"
           "  date <date>                turn the date picker on screen to yyyy-MM-dd, HH:mm or both\n"
           "  picture <file.png> [busy]  draw the screen into a PNG file (busy: a spinner is meant)\n"
           "  wait <seconds>             let time pass\n"
           "  patience <seconds>         from now on, a command that finds nothing to act on yet, and a\n"
           "                             picture showing a wait its line did not announce, try again\n"
           "                             for up to so many seconds (real time only; 0 at the start)\n"
           "  network on|off             the network comes or goes (its connections go with it)\n"
           "  open <url>                 another app opens this one with the URL; prints what came of it\n"
           "  page link|go <url>         the web page on screen: a link tapped, or the page going there\n"
           "                             (a path \"/…\" goes to the server of the page shown)\n"
           "  page back|forward          the web page on screen goes back or forward in its history\n"
           "  background | foreground    leave the screen, come back\n"
           "  help                       this list\n"
           "  quit | exit                end the app (so does the end of the input)\n"
           "A word with spaces goes in double quotes; a # starting a word begins a comment.\n";
}

std::shared_ptr<UIView> DriverConsole::pagedScrollView() {
    // The front-most one that pages; else the front-most one wider inside than outside.
    std::shared_ptr<UIView> paging, wide;
    for (auto& v : driver_.all(Driver::byKind<UIScrollView>())) {
        auto sv = std::static_pointer_cast<UIScrollView>(v);
        if (!sv->isScrollEnabled()) continue;
        if (sv->isPagingEnabled()) paging = sv;
        else if (sv->contentSize().width > sv->bounds().width()) wide = sv;
    }
    if (paging) return paging;
    if (wide) return wide;
    throw UsageError("nothing on screen scrolls sideways");
}

namespace {
bool isInput(const UIView& v) {
    return dynamic_cast<const UITextField*>(&v) != nullptr || dynamic_cast<const UITextView*>(&v) != nullptr;
}
} // namespace

std::vector<std::shared_ptr<UIView>> DriverConsole::inRowShowing(const std::string& text,
                                                                 const std::function<bool(const UIView&)>& kind) {
    Query ofKind;
    ofKind.kind = kind;
    std::vector<std::shared_ptr<UIView>> found;
    for (const auto& shown : driver_.all(Driver::byText(text))) {
        if (kind(*shown)) continue; // the view itself, not a label beside it
        // The row is the nearest view around the text that holds one of the kind.
        for (auto row = shown->superview(); row; row = row->superview()) {
            Query inside = ofKind;
            auto views = driver_.all(inside.within(row));
            if (views.empty()) continue;
            // Several there: the text belongs to none of them more than to the others.
            if (views.size() == 1 && std::find(found.begin(), found.end(), views.front()) == found.end())
                found.push_back(views.front());
            break;
        }
    }
    return found;
}

namespace {
// What a touch at a window point does: nothing, selects the row or item it lands in, or
// reaches something that acts on a tap itself (a control, a text input, a tap recogniser).
enum class ConsoleTapTaker { Nothing, Row, Acts };

ConsoleTapTaker consoleTakerOf(const std::shared_ptr<UIView>& hit) {
    for (auto v = hit; v; v = v->superview()) {
        if (auto* control = dynamic_cast<const UIControl*>(v.get()); control && control->isEnabled())
            return ConsoleTapTaker::Acts;
        if (isInput(*v)) return ConsoleTapTaker::Acts;
        for (const auto& recognizer : v->gestureRecognizers())
            if (recognizer->isEnabled() && recognizer->kindInternal() == UIGestureRecognizer::Kind::Tap)
                return ConsoleTapTaker::Acts;
        if (dynamic_cast<const UITableViewCell*>(v.get()) || dynamic_cast<const UICollectionViewCell*>(v.get()))
            return ConsoleTapTaker::Row;
    }
    return ConsoleTapTaker::Nothing;
}

// The points a finger on the view may land on (window coordinates): its middle first,
// then the rest of a grid over what is shown of it, nearest the middle first.
std::vector<CGPoint> consoleFingerPoints(const CGRect& shown) {
    std::vector<CGPoint> points;
    for (double fy : {0.5, 0.3, 0.7, 0.1, 0.9})
        for (double fx : {0.5, 0.25, 0.75, 0.1, 0.9})
            points.push_back(CGPoint{shown.minX() + shown.width() * fx, shown.minY() + shown.height() * fy});
    return points;
}

// Where a touch on the view lands, for a view that takes no touch itself (a label, a
// picture): the point (in the view's coordinates) and the view touched there. A point
// over something that acts on a tap wins; else the middle, or the first point not
// covered by something in front. No hit: every point is covered.
struct ConsoleLanding {
    CGPoint point;
    std::shared_ptr<UIView> hit;
    ConsoleTapTaker taker = ConsoleTapTaker::Nothing;
};
ConsoleLanding consoleLanding(Driver& driver, const std::shared_ptr<UIView>& view) {
    ConsoleLanding first;
    auto rect = Snapshot::visibleRectInWindow(*view);
    if (!rect) return first;
    for (const CGPoint& p : consoleFingerPoints(*rect)) {
        const CGPoint local = view->convertPointFromView(p, nullptr);
        auto hit = driver.touchedAt(view, local);
        if (!hit) continue;
        const ConsoleTapTaker taker = consoleTakerOf(hit);
        if (taker == ConsoleTapTaker::Acts) return ConsoleLanding{local, hit, taker};
        if (!first.hit) first = ConsoleLanding{local, hit, taker};
    }
    return first;
}

// A check circle: a picture that takes a tap of its own, as an image with a tap
// recogniser or a button showing a picture and no title.
bool consoleIsCheckCircle(const UIView& v) {
    if (!Snapshot::isVisible(v) || !v.isUserInteractionEnabled()) return false;
    if (auto* button = dynamic_cast<const UIButton*>(&v))
        return button->isEnabled() && button->currentTitle().empty() && Driver::shownImageName(v).has_value();
    if (!dynamic_cast<const UIImageView*>(&v)) return false;
    for (const auto& recognizer : v.gestureRecognizers())
        if (recognizer->isEnabled() && recognizer->kindInternal() == UIGestureRecognizer::Kind::Tap) return true;
    return false;
}

// The icon a caption names: the one button without a title of its own beside the text
// in the same item (a grid's icon over its caption, an add button beside its prompt),
// within a fingertip's reach of it and itself as large as a finger's target. A person
// reads the caption and taps the icon. A small picture beside a row's name (a check box,
// an avatar) is no icon the name captions: the name selects its row, unless the picture
// is spoken as that very name (consoleSpokenAsTheName).
constexpr double kConsoleCaptionReach = 15;
constexpr double kConsoleIconSide = 44;

// Where a finger beside the text still reaches: its visible rectangle and a fingertip
// around it; nullopt when the text is no label in an item on screen.
std::optional<CGRect> consoleCaptionReach(const std::shared_ptr<UIView>& view) {
    auto shown = Snapshot::visibleRectInWindow(*view);
    if (!std::dynamic_pointer_cast<UILabel>(view) || !view->superview() || !shown) return std::nullopt;
    return CGRect{{shown->minX() - kConsoleCaptionReach, shown->minY() - kConsoleCaptionReach},
                  {shown->width() + 2 * kConsoleCaptionReach, shown->height() + 2 * kConsoleCaptionReach}};
}

// The control beside a name that is spoken as that very name (a forum topic's avatar
// beside its author's name, which opens her homepage): a person reading the name means
// that person, so the name taps it, however small it is, as its spoken name would. One
// such control in the item only; none, and the name goes on as any text.
std::shared_ptr<UIControl> consoleSpokenAsTheName(const std::shared_ptr<UIView>& view) {
    const auto reach = consoleCaptionReach(view);
    if (!reach) return nullptr;
    const std::string& name = std::static_pointer_cast<UILabel>(view)->text();
    if (name.empty()) return nullptr;
    std::shared_ptr<UIControl> named;
    for (const auto& sibling : view->superview()->subviews()) {
        auto control = std::dynamic_pointer_cast<UIControl>(sibling);
        if (!control || control->accessibilityLabel() != name || !control->isEnabled() ||
            !control->isUserInteractionEnabled() || !Snapshot::isVisible(*control))
            continue;
        auto at = Snapshot::visibleRectInWindow(*control);
        if (!at || !at->intersects(*reach)) continue;
        if (named) return nullptr; // two of that name beside it: it names neither
        named = control;
    }
    return named;
}

std::shared_ptr<UIControl> consoleCaptionedIcon(const std::shared_ptr<UIView>& view) {
    const auto reach = consoleCaptionReach(view);
    if (!reach) return nullptr;
    auto item = view->superview();
    std::shared_ptr<UIControl> icon;
    for (const auto& sibling : item->subviews()) {
        auto button = std::dynamic_pointer_cast<UIButton>(sibling);
        if (!button || !button->isEnabled() || !Snapshot::isVisible(*button) || !button->currentTitle().empty())
            continue;
        auto picture = Driver::shownImageName(*button);
        auto at = Snapshot::visibleRectInWindow(*button);
        if (!picture || picture->empty() || !at || !at->intersects(*reach)) continue;
        if (at->width() < kConsoleIconSide || at->height() < kConsoleIconSide) continue;
        if (icon) return nullptr; // two icons beside it: the caption names neither
        icon = button;
    }
    return icon;
}

// For a view that would be seen but lies wholly past an edge of the screen (a row below
// the bottom of a list taller than the screen): that edge; else nullptr.
const char* consoleOffScreenEdge(const UIView& v) {
    auto window = v.window();
    if (!window) return nullptr;
    for (const UIView* a = &v; a; a = a->superview().get())
        if (a->isHidden() || a->alpha() < 0.01) return nullptr;
    const CGRect frame = Snapshot::frameInWindow(v);
    const CGRect screen = window->bounds();
    if (frame.minY() >= screen.maxY()) return "below the bottom of the screen";
    if (frame.maxY() <= screen.minY()) return "above the top of the screen";
    if (frame.minX() >= screen.maxX()) return "past the right edge of the screen";
    if (frame.maxX() <= screen.minX()) return "past the left edge of the screen";
    return nullptr;
}
} // namespace

namespace {
// The code point of the UTF-8 character that starts at `at`, and the one that ends there.
char32_t consoleCodePointAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    if (at + length > text.size()) length = 1;
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(at + i) & 0x3F);
    return cp;
}
char32_t consoleCodePointBefore(std::string_view text, size_t at) {
    size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return consoleCodePointAt(text, start);
}

// Where one word of a text ends: a space, a punctuation mark or a symbol, of ASCII or of
// the CJK and full-width forms.
bool consoleSeparates(char32_t c) {
    if (c < 0x80) return !std::isalnum(static_cast<int>(c));
    return (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) ||
           (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

// The text holds the words as a whole: "设置" in "设置 头像" or "隐私、设置", not in "请设置头像".
bool consoleHoldsWholeWords(std::string_view have, std::string_view words) {
    if (words.empty()) return false;
    for (size_t at = have.find(words); at != std::string_view::npos; at = have.find(words, at + 1)) {
        const size_t end = at + words.size();
        const bool startsWord = at == 0 || consoleSeparates(consoleCodePointBefore(have, at)) ||
                                consoleSeparates(consoleCodePointAt(words, 0));
        const bool endsWord = end == have.size() || consoleSeparates(consoleCodePointAt(have, end)) ||
                              consoleSeparates(consoleCodePointBefore(words, words.size()));
        if (startsWord && endsWord) return true;
    }
    return false;
}

// The texts a view shows that `tap` reads: its text, or a segmented control's titles.
std::vector<std::string> consoleTextsOf(const UIView& v) {
    if (auto* seg = dynamic_cast<const UISegmentedControl*>(&v)) {
        std::vector<std::string> titles;
        for (size_t i = 0; i < seg->numberOfSegments(); ++i) titles.push_back(seg->titleForSegmentAtIndex(i));
        return titles;
    }
    if (auto text = Snapshot::matchableText(v)) return {*text};
    return {};
}
} // namespace

namespace {
// The top alert or sheet shows the text: as its title, its message or a button's title.
bool consoleTopDialogShows(const std::string& text) {
    const auto top = UIDialogStack::top();
    if (auto* alert = dynamic_cast<const UIAlertView*>(top.get())) {
        if (alert->title() == text || alert->message() == text) return true;
        for (int64_t i = 0; i < alert->numberOfButtons(); ++i)
            if (alert->buttonTitleAtIndex(i) == text) return true;
    }
    if (auto* sheet = dynamic_cast<const UIActionSheet*>(top.get())) {
        if (sheet->title() == text) return true;
        for (int64_t i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == text) return true;
    }
    return false;
}
} // namespace

std::vector<std::shared_ptr<UIView>> DriverConsole::wholeViews(const std::string& text) {
    // The text, an input's placeholder, an icon's spoken name (its accessibility label), a
    // picture's name, the words drawn on a picture.
    auto views = driver_.all(Driver::byText(text));
    // An input goes by its placeholder, as a person reads an empty one.
    if (views.empty()) views = driver_.all(Driver::byPlaceholder(text));
    if (views.empty()) {
        Query named;
        named.kind = [&text](const UIView& v) { return !v.accessibilityLabel().empty() && v.accessibilityLabel() == text; };
        views = driver_.all(named);
    }
    // A picture without text (an image button) goes by the picture's name.
    if (views.empty()) views = driver_.all(Driver::byImage(text));
    // A picture with words drawn on it (a button's artwork) goes by those words.
    if (views.empty()) {
        for (const auto& v : driver_.all(Query{})) {
            auto picture = Driver::shownImageName(*v);
            if (picture && !picture->empty() && textDrawnOnImageNamed(*picture) == text) views.push_back(v);
        }
    }
    return views;
}

std::vector<std::shared_ptr<UIView>> DriverConsole::shownViews(const std::string& text, bool* onlyContaining) {
    if (onlyContaining) *onlyContaining = false;
    // Whole matches first; then a text holding the words as a whole word, then one
    // containing them anywhere.
    auto views = wholeViews(text);
    if (views.empty()) {
        Query whole;
        whole.kind = [&text](const UIView& v) {
            for (const auto& shown : consoleTextsOf(v))
                if (consoleHoldsWholeWords(shown, text)) return true;
            return false;
        };
        views = driver_.all(whole);
    }
    if (views.empty()) {
        views = driver_.all(Driver::byText(text).contains());
        if (onlyContaining && !views.empty()) *onlyContaining = true;
    }
    if (views.empty()) views = driver_.all(Driver::byImage(text).contains());
    return rankedForTouch(std::move(views));
}

namespace {
// What decides between two views showing the same text, in the order it is asked.
enum class ConsoleRank { InFront, TakesTouch, Higher, FurtherLeft, TreeOrder };
} // namespace

std::vector<std::shared_ptr<UIView>> DriverConsole::rankedForTouch(std::vector<std::shared_ptr<UIView>> views) {
    rankNote_.clear();
    if (views.size() < 2) return views;
    struct Ranked {
        std::shared_ptr<UIView> view;
        bool inFront = false, takesTouch = false;
        double top = 0, left = 0;
    };
    std::vector<Ranked> ranked;
    for (const auto& v : views) {
        Ranked r{v};
        r.inFront = driver_.reachable(v);
        const auto target = consoleTapTarget(v);
        r.takesTouch = dynamic_cast<const UIControl*>(target.get()) != nullptr && target->isUserInteractionEnabled();
        if (auto rect = Snapshot::visibleRectInWindow(*v)) {
            r.top = rect->minY();
            r.left = rect->minX();
        }
        ranked.push_back(r);
    }
    // The first thing that tells two views apart; TreeOrder when nothing does.
    const auto decides = [](const Ranked& a, const Ranked& b) {
        if (a.inFront != b.inFront) return ConsoleRank::InFront;
        if (a.takesTouch != b.takesTouch) return ConsoleRank::TakesTouch;
        if (std::abs(a.top - b.top) >= 0.5) return ConsoleRank::Higher;
        if (std::abs(a.left - b.left) >= 0.5) return ConsoleRank::FurtherLeft;
        return ConsoleRank::TreeOrder;
    };
    const auto before = [&decides](const Ranked& a, const Ranked& b) {
        switch (decides(a, b)) {
        case ConsoleRank::InFront: return a.inFront;
        case ConsoleRank::TakesTouch: return a.takesTouch;
        case ConsoleRank::Higher: return a.top < b.top;
        case ConsoleRank::FurtherLeft: return a.left < b.left;
        case ConsoleRank::TreeOrder: return false;
        }
        return false;
    };
    std::stable_sort(ranked.begin(), ranked.end(), before);
    const char* rule = "the first in the view tree";
    switch (decides(ranked[0], ranked[1])) {
    case ConsoleRank::InFront: rule = "the one in front"; break;
    case ConsoleRank::TakesTouch: rule = "the one that takes a touch itself"; break;
    case ConsoleRank::Higher: rule = "the highest on screen"; break;
    case ConsoleRank::FurtherLeft: rule = "the leftmost of the highest"; break;
    case ConsoleRank::TreeOrder: break;
    }
    rankNote_ = std::to_string(ranked.size()) + " views show it; taking " + rule + ": " +
                Snapshot::lineFor(*ranked[0].view);
    views.clear();
    for (auto& r : ranked) views.push_back(std::move(r.view));
    return views;
}

std::shared_ptr<UIView> DriverConsole::inputNamed(const std::string& name) {
    // By its placeholder, else by the text it holds, else by the label of its row.
    auto byPlaceholder = driver_.all(Driver::byPlaceholder(name));
    if (byPlaceholder.size() == 1) return byPlaceholder.front();
    if (byPlaceholder.size() > 1) throw UsageError("several fields have the placeholder \"" + name + "\"");
    std::vector<std::shared_ptr<UIView>> holding;
    for (const auto& v : driver_.all(Driver::byText(name)))
        if (isInput(*v)) holding.push_back(v);
    if (holding.size() == 1) return holding.front();
    if (holding.size() > 1) throw UsageError("several fields hold \"" + name + "\"");
    auto inRow = inRowShowing(name, isInput);
    if (inRow.size() == 1) return inRow.front();
    if (inRow.size() > 1) throw UsageError("several fields are in rows showing \"" + name + "\"");
    throw UsageError("no field has the placeholder or the text \"" + name + "\", nor is in a row showing it");
}

std::string DriverConsole::changedSnapshot() {
    std::string now = driver_.snapshot();
    if (now == lastSnapshot_) return {};
    lastSnapshot_ = now;
    return now;
}

DriverConsole::Outcome DriverConsole::execute(const std::string& line, std::string& out) {
    // A NUL byte ends the text in many places a command goes; it is not taken as a
    // part of any word.
    if (line.find('\0') != std::string::npos) {
        out += "error: the line holds a NUL byte; commands are plain text\n";
        ++failures_;
        return Outcome::Continue;
    }
    const std::string text = trim(withoutComment(line));
    if (text.empty()) return Outcome::Continue;
    std::string command, rest;
    takeWord(text, command, rest);
    // Inside a block whose "if" found nothing, the lines up to its "end" are passed over
    // (blocks inside it too).
    if (skippedBlocks_ > 0) {
        if (command == "if") ++skippedBlocks_;
        if (command == "end") --skippedBlocks_;
        return Outcome::Continue;
    }
    if (command == "quit" || command == "exit") return Outcome::Quit;
    // What the app hands the system to open leaves the screen for another app: nothing
    // on screen shows it, so it is said.
    const auto application = UIApplication::sharedApplication();
    const size_t openedBefore = application->openedURLs().size();
    // With patience, a command that finds nothing to act on yet (the screen it acts on
    // still on its way: a reply, a background job, an animation on a loaded machine) is
    // tried again until the patience has run out; only then is its error said. These
    // commands act only once they have found their target, so a failed try did nothing.
    const bool retried = patience_ > 0 && !Clock::isManual() && kPatientCommands.contains(command);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_);
    for (;;) {
        std::string error;
        try {
            run(command, rest, out);
        } catch (const DriverError& e) {
            error = e.reason();
        } catch (const UsageError& e) {
            error = e.message;
        } catch (const std::exception& e) {
            out += std::string("error: ") + e.what() + "\n";
            ++failures_;
            break;
        }
        if (error.empty()) break;
        if (!retried || std::chrono::steady_clock::now() >= deadline) {
            out += "error: " + error + "\n";
            ++failures_;
            break;
        }
        pause();
    }
    const auto& opened = application->openedURLs();
    for (size_t i = openedBefore; i < opened.size(); ++i) out += "opened: " + opened[i] + "\n";
    if (command != "show") {
        try {
            out += changedSnapshot();
        } catch (const std::exception& e) {
            out += std::string("error: ") + e.what() + "\n";
            ++failures_;
        }
    }
    return Outcome::Continue;
}

void DriverConsole::pause() {
    RunLoop::main().runUntil([] { return false; }, kRetryPause);
    driver_.settle();
}

void DriverConsole::run(const std::string& command, const std::string& rest, std::string& out) {
    auto argument = [&](const char* usage) {
        std::string arg;
        if (!wholeArgument(rest, arg) || arg.empty()) throw UsageError(std::string("usage: ") + usage);
        return arg;
    };
    auto noArgument = [&] {
        if (!rest.empty()) throw UsageError(command + " takes nothing after it");
    };

    if (command == "show") {
        noArgument();
        lastSnapshot_ = driver_.snapshot();
        out += lastSnapshot_;
    } else if (command == "help") {
        out += help();
    } else if (command == "tap") {
        const std::string title = argument("tap <text>");
        bool onlyContaining = false;
        auto views = shownViews(title, &onlyContaining);
        if (views.empty()) {
            for (const auto& v : driver_.all(Driver::byText(title).includingHidden()))
                if (const char* edge = consoleOffScreenEdge(*v))
                    throw UsageError("\"" + title + "\" is off screen, " + edge + " (scroll to it first)");
            throw UsageError("nothing on screen shows \"" + title + "\"");
        }
        // Of several views showing the text, the one ranked first (rankedForTouch) is
        // tapped, and the others are said.
        if (!rankNote_.empty()) out += "tap: " + rankNote_ + "\n";
        // A segmented control shows all its titles: the segment of that title is tapped.
        if (auto seg = std::dynamic_pointer_cast<UISegmentedControl>(views.front())) {
            std::optional<size_t> index;
            for (size_t i = 0; i < seg->numberOfSegments() && !index; ++i)
                if (seg->titleForSegmentAtIndex(i) == title) index = i;
            for (size_t i = 0; i < seg->numberOfSegments() && !index; ++i)
                if (seg->titleForSegmentAtIndex(i).find(title) != std::string::npos) index = i;
            if (index) {
                driver_.selectSegment(seg, *index);
                return;
            }
        }
        // Only a text containing the words shows them: the tap goes there, and says so, as
        // it may not be what the words meant.
        if (onlyContaining) {
            const auto shown = consoleTextsOf(*views.front());
            out += "tap: nothing shows \"" + title + "\" as a whole; tapping \"" + (shown.empty() ? title : shown.front()) +
                   "\", which contains it\n";
        }
        auto target = consoleTapTarget(views.front());
        // A text or picture takes no touch: the finger's touch goes to what lies under
        // it, as on a phone.
        if (target->isUserInteractionEnabled() || UIDialogStack::top() || target->window() != driver_.window()) {
            driver_.tap(target);
            return;
        }
        driver_.settle();
        const ConsoleLanding landing = consoleLanding(driver_, target);
        if (landing.taker == ConsoleTapTaker::Acts) {
            driver_.tapAt(target, landing.point);
            return;
        }
        if (auto named = consoleSpokenAsTheName(target)) {
            driver_.tap(named);
            return;
        }
        if (auto icon = consoleCaptionedIcon(target)) {
            driver_.tap(icon);
            return;
        }
        // Covered wherever a finger would touch it: the driver says by what.
        if (!landing.hit) {
            driver_.tap(target);
            return;
        }
        if (landing.taker == ConsoleTapTaker::Row) {
            driver_.tapAt(target, landing.point);
            return;
        }
        // Nothing there takes a tap that the console can see: the touch is still given (a
        // view may handle touches itself, a screen end editing on them), and when nothing
        // comes of it at once the console says what lies there. It is no error: what a
        // view does with a touch may come later (a single tap waiting out a double one).
        const std::string before = driver_.snapshot();
        driver_.tapAt(target, landing.point);
        if (driver_.snapshot() == before)
            out += "tap: a finger on \"" + title + "\" lands on " + Snapshot::lineFor(*landing.hit) +
                   "; nothing came of it at once\n";
    } else if (command == "if") {
        // A walk's steps that only some starts need (the guide and the sign-in of a first
        // start, where a used data folder starts signed in): the screen decides now,
        // without patience, whether the lines up to the matching "end" run. Only what
        // shows the text whole counts: a text that merely holds the words ("设置一下头像"
        // for "头像") is another screen's, and would run the block where it does not belong.
        const std::string text = argument("if <text>");
        if (wholeViews(text).empty() && !consoleTopDialogShows(text)) {
            skippedBlocks_ = 1;
            out += "if: nothing on screen shows \"" + text + "\"; the lines up to its end are passed over\n";
        } else {
            ++openBlocks_;
        }
    } else if (command == "end") {
        noArgument();
        if (openBlocks_ == 0) throw UsageError("end closes no if");
        --openBlocks_;
    } else if (command == "see") {
        // Acts on nothing: a walk's step that waits for what comes in the background (a
        // picture loaded into its place) before it goes on.
        // As for "if", only what shows the text whole: a walk goes on once its screen is there.
        const std::string text = argument("see <text>");
        if (wholeViews(text).empty()) throw UsageError("nothing on screen shows \"" + text + "\"");
    } else if (command == "fill") {
        std::string name, value;
        if (!takeWord(rest, name, value) || name.empty() || !wholeArgument(value, value))
            throw UsageError("usage: fill <placeholder, text or label of the field> <text>");
        auto field = inputNamed(name);
        driver_.clear(field);
        if (!value.empty()) driver_.type(field, value);
    } else if (command == "type") {
        const std::string text = argument("type <text>");
        auto focused = UIKitState::shared().firstResponder.lock();
        if (!focused || !isInput(*focused)) throw UsageError("no text input has the focus (tap one first)");
        driver_.type(focused, text);
    } else if (command == "toggle") {
        const std::string label = argument("toggle <text of the switch's row>");
        auto found = inRowShowing(label, [](const UIView& v) { return dynamic_cast<const UISwitch*>(&v) != nullptr; });
        if (found.size() > 1) throw UsageError("several switches are in rows showing \"" + label + "\"");
        if (found.size() == 1) {
            driver_.toggle(found.front());
            return;
        }
        // A row without a switch may have a check circle: the one picture of the row that
        // takes a tap of its own (a class's circle in a list of receivers, which ticks
        // the whole class, where a tap on the row's name opens it).
        std::vector<std::shared_ptr<UIView>> circles;
        for (const auto& shown : driver_.all(Driver::byText(label))) {
            std::shared_ptr<UIView> row = shown;
            while (row && !dynamic_cast<const UITableViewCell*>(row.get()) &&
                   !dynamic_cast<const UICollectionViewCell*>(row.get()))
                row = row->superview();
            if (!row) continue;
            Query inRow;
            inRow.kind = consoleIsCheckCircle;
            for (const auto& circle : driver_.all(inRow.within(row)))
                if (std::find(circles.begin(), circles.end(), circle) == circles.end()) circles.push_back(circle);
        }
        if (circles.size() > 1) throw UsageError("several check circles are in rows showing \"" + label + "\"");
        if (circles.empty()) throw UsageError("no switch or check circle is in a row showing \"" + label + "\"");
        driver_.tap(circles.front());
    } else if (command == "slider") {
        const std::string amount = argument("slider <value>");
        char* end = nullptr;
        const double value = std::strtod(amount.c_str(), &end);
        if (end == amount.c_str() || *end != '\0' || !std::isfinite(value)) throw UsageError("usage: slider <value>");
        // The front-most one.
        auto sliders = driver_.all(Driver::byKind<UISlider>());
        if (sliders.empty()) throw UsageError("no slider is on screen");
        driver_.slide(sliders.back(), static_cast<float>(value));
    } else if (command == "return") {
        noArgument();
        driver_.pressReturn();
    } else if (command == "alert") {
        const std::string button = argument("alert <button title or index>");
        if (isIndex(button))
            driver_.pickButton(static_cast<int64_t>(std::atoll(button.c_str())));
        else
            driver_.pickButton(button);
    } else if (command == "back") {
        noArgument();
        driver_.back();
    } else if (command == "dragback") {
        const std::string amount = argument("dragback <points>");
        char* end = nullptr;
        const double points = std::strtod(amount.c_str(), &end);
        auto window = driver_.window();
        const double width = window ? window->bounds().width() : 0;
        if (end == amount.c_str() || *end != '\0' || !std::isfinite(points) || points < 0 || points > width)
            throw UsageError("usage: dragback <points>, from 0 to the window's width");
        driver_.dragBack(points);
    } else if (command == "swipe" && rest.rfind("row", 0) == 0 &&
               (rest.size() == 3 || std::isspace(static_cast<unsigned char>(rest[3])))) {
        std::string row;
        if (!wholeArgument(rest.substr(3), row) || row.empty()) throw UsageError("usage: swipe row <text>");
        auto views = shownViews(row);
        if (views.empty()) throw UsageError("nothing on screen shows \"" + row + "\"");
        if (!rankNote_.empty()) out += "swipe: " + rankNote_ + "\n";
        std::shared_ptr<UITableViewCell> cell;
        for (auto v = views.front(); v && !cell; v = v->superview()) cell = std::dynamic_pointer_cast<UITableViewCell>(v);
        auto table = cell ? cell->tableInternal() : nullptr;
        auto at = cell ? cell->indexPathInternal() : std::nullopt;
        if (!table || !at) throw UsageError("\"" + row + "\" is not in a table row");
        driver_.swipeToDelete(table, *at, false);
    } else if (command == "longpress") {
        const std::string title = argument("longpress <text>");
        auto views = shownViews(title);
        if (views.empty()) throw UsageError("nothing on screen shows \"" + title + "\"");
        if (!rankNote_.empty()) out += "longpress: " + rankNote_ + "\n";
        driver_.longPress(views.front());
    } else if (command == "link") {
        const std::string text = argument("link <text>");
        // The front-most text with a link showing it.
        std::shared_ptr<UIView> holder;
        for (const auto& v : driver_.all(Driver::byKind<RichTextLabel>()))
            for (const auto& link : std::static_pointer_cast<RichTextLabel>(v)->links())
                if (link.text == text) holder = v;
        if (!holder) throw UsageError("no link on screen shows \"" + text + "\"");
        driver_.tapLink(holder, text);
    } else if (command == "menu") {
        driver_.pickMenuItem(argument("menu <title of a shown menu item>"));
    } else if (command == "hold") {
        const std::string title = argument("hold <text>");
        auto views = shownViews(title);
        if (views.empty()) throw UsageError("nothing on screen shows \"" + title + "\"");
        if (!rankNote_.empty()) out += "hold: " + rankNote_ + "\n";
        driver_.touchDown(views.front());
    } else if (command == "slide") {
        const std::string way = argument("slide out|in");
        if (way == "out") driver_.dragExit();
        else if (way == "in") driver_.dragEnter();
        else throw UsageError("usage: slide out|in");
    } else if (command == "release") {
        if (!rest.empty() && rest != "outside") throw UsageError("usage: release [outside]");
        driver_.touchUp(rest.empty());
    } else if (command == "doubletap") {
        const std::string title = argument("doubletap <text>");
        auto views = shownViews(title);
        if (views.empty()) throw UsageError("nothing on screen shows \"" + title + "\"");
        if (!rankNote_.empty()) out += "doubletap: " + rankNote_ + "\n";
        driver_.doubleTap(views.front());
    } else if (command == "drag") {
        std::string dx, afterX, dy, target;
        if (!takeWord(rest, dx, afterX) || !takeWord(afterX, dy, target)) throw UsageError("usage: drag <dx> <dy> [<text>]");
        auto points = [](const std::string& word, double& value) {
            char* end = nullptr;
            value = std::strtod(word.c_str(), &end);
            return !word.empty() && end != word.c_str() && *end == '\0' && std::isfinite(value) &&
                   std::fabs(value) <= 10000;
        };
        double x = 0, y = 0;
        if (!points(dx, x) || !points(dy, y)) throw UsageError("usage: drag <dx> <dy> [<text>], in points");
        auto window = driver_.window();
        if (!window) throw UsageError("no window is on screen");
        CGPoint from{window->bounds().width() / 2, window->bounds().height() / 2};
        if (!target.empty()) {
            // From the middle of what shows of the view showing the text (found as tap
            // finds it): a text view's own text, a row of a list.
            std::string title;
            if (!wholeArgument(target, title) || title.empty()) throw UsageError("usage: drag <dx> <dy> [<text>]");
            auto views = shownViews(title);
            if (views.empty()) throw UsageError("nothing on screen shows \"" + title + "\"");
            if (!rankNote_.empty()) out += "drag: " + rankNote_ + "\n";
            const auto shown = Snapshot::visibleRectInWindow(*views.front());
            if (!shown) throw UsageError("\"" + title + "\" does not show on screen");
            from = CGPoint{shown->midX(), shown->midY()};
        }
        driver_.drag(from, CGPoint{from.x + x, from.y + y});
    } else if (command == "search") {
        const std::string key = argument("search <text>");
        auto bars = driver_.all(Driver::byKind<UISearchBar>());
        if (bars.empty()) throw UsageError("no search bar is on screen");
        auto field = std::static_pointer_cast<UISearchBar>(bars.back())->textField();
        if (!field->text().empty()) driver_.clear(field);
        driver_.type(field, key);
    } else if (command == "swipe") {
        const std::string direction = argument("swipe left|right");
        if (direction != "left" && direction != "right") throw UsageError("usage: swipe left|right");
        driver_.swipePage(pagedScrollView(), direction == "left" ? 1 : -1);
    } else if (command == "pull") {
        noArgument();
        // The front-most table that offers pull-to-refresh.
        std::shared_ptr<UITableView> pulled;
        for (auto& v : driver_.all(Driver::byKind<UITableView>())) {
            auto table = std::static_pointer_cast<UITableView>(v);
            for (auto& sub : table->subviews())
                if (std::dynamic_pointer_cast<UIRefreshControl>(sub)) pulled = table;
        }
        if (!pulled) throw UsageError("no table on screen can be pulled to refresh");
        driver_.pullToRefresh(pulled);
    } else if (command == "index") {
        const std::string title = argument("index <title>");
        // The front-most table whose side index shows the title.
        std::shared_ptr<UITableView> indexed;
        for (auto& v : driver_.all(Driver::byKind<UITableView>())) {
            auto table = std::static_pointer_cast<UITableView>(v);
            const auto titles = table->sectionIndexTitles();
            if (std::find(titles.begin(), titles.end(), title) != titles.end()) indexed = table;
        }
        if (!indexed) throw UsageError("no side index on screen shows \"" + title + "\"");
        driver_.tapIndex(indexed, title);
    } else if (command == "tab") {
        driver_.tapTab(argument("tab <title>"));
    } else if (command == "date") {
        const std::string value = argument("date <yyyy-MM-dd | HH:mm | yyyy-MM-dd HH:mm>");
        auto pickers = driver_.all(Driver::byKind<UIDatePicker>());
        if (pickers.empty()) throw UsageError("no date picker is on screen");
        auto picker = std::static_pointer_cast<UIDatePicker>(pickers.back());
        // The text as the picker shows it; a time of day falls on the picker's own day.
        std::string pattern = "yyyy-MM-dd HH:mm", full = value, usage = "date \"yyyy-MM-dd HH:mm\"";
        if (picker->datePickerMode() == UIDatePickerMode::Date) {
            pattern = "yyyy-MM-dd";
            usage = "date yyyy-MM-dd";
        } else if (picker->datePickerMode() == UIDatePickerMode::Time) {
            full = UIDatePicker::displayText(picker->date(), UIDatePickerMode::Date) + " " + value;
            usage = "date HH:mm";
        }
        DateFormatter formatter;
        formatter.setDateFormat(pattern);
        auto date = formatter.dateFromString(full);
        if (!date) throw UsageError("usage: " + usage);
        driver_.pickDate(picker, *date);
    } else if (command == "picture") {
        // "busy" after the file name says the screen is meant to show a sign of waiting.
        std::string path, word, after;
        bool busyExpected = false;
        if (!takeWord(rest, path, after) || path.empty())
            throw UsageError("usage: picture <file.png> [busy]");
        if (!after.empty()) {
            std::string more;
            if (!takeWord(after, word, more) || word != "busy" || !more.empty())
                throw UsageError("usage: picture <file.png> [busy]");
            busyExpected = true;
        }
        PictureNotes notes;
        auto image = driver_.picture(path, &notes);
        // With patience, a wait the line does not announce is given time to end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_);
        while (!busyExpected && !notes.busy.empty() && !Clock::isManual() &&
               std::chrono::steady_clock::now() < deadline) {
            pause();
            notes = PictureNotes{};
            image = driver_.picture(path, &notes);
        }
        out += "picture: " + path + " " + std::to_string(image->pixelWidth()) + "x" +
               std::to_string(image->pixelHeight()) + "\n";
        auto list = [&out](const std::string& title, const std::vector<std::string>& items, bool quoted) {
            if (items.empty()) return;
            out += title + ":";
            for (const auto& item : items) out += quoted ? " \"" + item + "\"" : " " + item;
            out += "\n";
        };
        // Pictures the bundle does not have (no file, no kind in the table) are named,
        // so a walk shows which of its screens still want artwork.
        list("light boxes", notes.lightBoxes, true);
        // Every text drawn cut, so a person can judge each.
        list("cut", notes.cutTexts, true);
        // A spinner or wait overlay the line did not announce is a wait that did not end.
        if (!notes.busy.empty()) {
            std::string shown;
            for (const auto& b : notes.busy) shown += (shown.empty() ? "" : ", ") + b;
            out += (busyExpected ? "busy: " : "unexpected busy: ") + shown + "\n";
        } else if (busyExpected) {
            out += "busy expected, none shown\n";
        }
    } else if (command == "wait") {
        const double seconds = secondsFrom(argument("wait <seconds>"), kMaxWait, "wait <seconds>, from 0 to 3600");
        if (Clock::isManual()) {
            driver_.advance(seconds);
        } else {
            RunLoop::main().runUntil([] { return false; }, seconds);
            driver_.settle();
        }
    } else if (command == "patience") {
        patience_ = secondsFrom(argument("patience <seconds>"), kMaxPatience, "patience <seconds>, from 0 to 600");
    } else if (command == "network") {
        const std::string state = argument("network on|off");
        if (state != "on" && state != "off") throw UsageError("usage: network on|off");
        net::Reachability::setNetworkOn(state == "on");
        driver_.settle();
    } else if (command == "open") {
        const std::string url = argument("open <url>");
        // What the app's parts report while they take the URL, then the app's own answer:
        // a part can take a URL (the app-to-app exchange, say) while the app answers NO.
        log::Capture reports;
        const bool handled = UIApplication::sharedApplication()->deliverOpenURL(url, "");
        driver_.settle();
        for (const auto& entry : reports.entries())
            if (entry.level >= log::Level::Info) out += "open: " + entry.tag + ": " + entry.message + "\n";
        out += handled ? "open: the app answered YES\n" : "open: the app answered NO\n";
    } else if (command == "page") {
        std::string action, url;
        if (!takeWord(rest, action, url) || !wholeArgument(url, url))
            throw UsageError("usage: page link <url> | page go <url> | page back | page forward");
        runPage(action, url);
    } else if (command == "background") {
        noArgument();
        UIApplication::sharedApplication()->enterBackground();
        driver_.settle();
    } else if (command == "foreground") {
        noArgument();
        UIApplication::sharedApplication()->enterForeground();
        driver_.settle();
    } else {
        throw UsageError("unknown command \"" + command + "\" (help lists the commands)");
    }
}

} // namespace platform::ui
