/*
 * Turns the live view tree into indented text and works out which part of a view shows on screen.
 * Each view describes itself into a Line, where its role, controller or class may override that
 * description, and render makes one string of it. printTree walks down the tree and asks isVisible
 * before each line unless allViews is set. Views, dialogs, keyboard and edit menu are read afresh
 * at each call; nothing is kept between calls.
 */
#include "Platform/ui/Snapshot.h"

#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIDialogStack.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace platform::ui {

namespace {
const char* const kFlagOrder[] = {"disabled", "selected", "on", "off", "secure", "focused", "checked",
                                  "disclosure", "editing", "refreshing", "animating"};
const char* const kExtraOrder[] = {"placeholder", "label", "image", "badge", "message"};

// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; the loop variable is unsigned
// so that they do not compare as below 0x20. A control byte such as 0x1B becomes \x1B.
std::string escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

// Whole values print without a fraction, others with at most two decimals and no trailing zeros:
// 20.0 gives "20", 0.5 goes through "0.50" to "0.5", and -0.001 goes through "-0.00" to "-0",
// which ends as "0".
std::string snapshotNumber(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

bool isDialogRoot(const UIView* v) {
    for (auto& d : UIDialogStack::dialogs())
        if (d.get() == v) return true;
    return false;
}

const UIView* rootOf(const UIView& v) {
    const UIView* r = &v;
    while (auto s = r->superview()) r = s.get();
    return r;
}

struct Line {
    std::string kind;
    std::optional<std::string> className;
    std::optional<std::string> text, hint;
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::string>> extras;
    // A leaf's children are not printed; an omitted view's own line is not, and its children take
    // its depth. In printTree allViews overrides both.
    bool leaf = false, omitted = false;
};

Line describeLine(const UIView& v) {
    UIView::Description d;
    v.describe(d);
    Line l;
    l.kind = d.kind;
    l.text = d.text;
    l.hint = d.hint;
    l.flags = d.flags;
    l.extras = d.extras;
    // An icon's spoken name (its accessibility label) is what a person driving the app by
    // words, or a screen reader, calls it: it is shown unless it is the text shown anyway.
    if (const auto& spoken = v.accessibilityLabel(); !spoken.empty() && (!d.text || *d.text != spoken))
        l.extras.emplace_back("label", spoken);
    l.leaf = d.leaf;
    l.omitted = d.omitted;
    // The type is checked first because any_cast to a wrong type throws. A role also brings back a
    // line that describe() asked to omit.
    if (auto* role = v.associatedValue("ui.role"); role && role->type() == typeid(std::string)) {
        l.kind = std::any_cast<std::string>(*role);
        l.omitted = false;
    }
    // The controller comes after the role, so its kind wins on a view with both. Its title
    // replaces the view's text even when empty, and leaf is cleared so that the screen's views are
    // printed.
    if (auto vc = v.viewController()) {
        l.kind = vc->snapshotKindInternal();
        std::string cls = TypeName::of(TypeName::dynamicType(*vc));
        if (l.kind == "screen" || !TypeName::isPlatform(TypeName::dynamicType(*vc))) l.className = cls;
        std::string title = vc->displayTitleInternal();
        l.text = title.empty() ? std::nullopt : std::optional<std::string>(title);
        l.omitted = false;
        l.leaf = false;
    } else if (!TypeName::isPlatform(typeid(v))) {
        l.className = TypeName::of(typeid(v));
        l.omitted = false;
    }
    // A name not found ranks as the length of the list, past every listed one. The sorts below are
    // stable, so such names keep the order in which the view gave them.
    auto rank = [](const auto& order, const std::string& s) {
        auto it = std::find(std::begin(order), std::end(order), s);
        return it - std::begin(order);
    };
    std::stable_sort(l.flags.begin(), l.flags.end(),
                     [&](const std::string& a, const std::string& b) { return rank(kFlagOrder, a) < rank(kFlagOrder, b); });
    std::stable_sort(l.extras.begin(), l.extras.end(), [&](const auto& a, const auto& b) {
        return rank(kExtraOrder, a.first) < rank(kExtraOrder, b.first);
    });
    return l;
}

std::string render(const Line& l, const UIView* v, const SnapshotOptions& o) {
    std::string s = l.kind;
    if (l.className) s += " (" + *l.className + ")";
    if (l.text) s += " \"" + escape(*l.text) + "\"";
    if (l.hint) s += " [" + escape(*l.hint) + "]";
    for (auto& f : l.flags) s += " " + f;
    for (auto& [k, val] : l.extras) s += " " + k + "=\"" + escape(val) + "\"";
    if (o.frames && v) {
        CGRect f = Snapshot::frameInWindow(*v);
        s += " @" + snapshotNumber(f.minX()) + "," + snapshotNumber(f.minY()) + " " + snapshotNumber(f.width()) + "x" +
             snapshotNumber(f.height());
    }
    return s;
}

void printTree(const UIView& v, int depth, const SnapshotOptions& o, std::ostringstream& out) {
    // An invisible view takes everything under it out of the text: its children are not tested on
    // their own.
    if (!o.allViews && !Snapshot::isVisible(v)) return;
    Line l = describeLine(v);
    const bool omitted = l.omitted && !o.allViews;
    if (!omitted) out << std::string(static_cast<size_t>(depth) * 2, ' ') << render(l, &v, o) << "\n";
    if (l.leaf && !o.allViews) return;
    // A table's side index reads first, as one line of its titles.
    if (auto* table = dynamic_cast<const UITableView*>(&v)) {
        const auto titles = table->sectionIndexTitles();
        if (!titles.empty()) {
            out << std::string(static_cast<size_t>(omitted ? depth : depth + 1) * 2, ' ') << "index";
            for (const auto& title : titles) out << " \"" << escape(title) << "\"";
            out << "\n";
        }
    }
    // A copy, so the reordering below changes only the reading order and leaves the view's own
    // list of children alone.
    std::vector<std::shared_ptr<UIView>> children = v.subviews();
    if (dynamic_cast<const UITableView*>(&v))
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
    // A navigation bar reads before the screen under it, as a person reads top down.
    if (std::dynamic_pointer_cast<UINavigationController>(v.viewController()))
        std::stable_partition(children.begin(), children.end(),
                              [](const auto& c) { return dynamic_cast<const UINavigationBar*>(c.get()) != nullptr; });
    // When a plain container at depth 2 is left out, its children print at depth 2 as well, so the
    // indentation has no gaps.
    for (auto& c : children) printTree(*c, omitted ? depth : depth + 1, o, out);
}

// Button lines are made from the dialog's titles and indexes, after its subviews at depth 1. The
// dialog's own line never has a frame, while its subviews' lines follow the options.
void printDialogs(const SnapshotOptions& o, std::ostringstream& out) {
    for (auto& d : UIDialogStack::dialogs()) {
        out << render(describeLine(*d), nullptr, SnapshotOptions{}) << "\n";
        for (auto& c : d->subviews()) printTree(*c, 1, o, out);
        std::vector<std::string> buttons;
        // -1 equals no loop index, so it marks nothing; an alert leaves destructive at -1.
        int64_t cancel = -1, destructive = -1;
        if (auto* a = dynamic_cast<const UIAlertView*>(d.get())) {
            for (int64_t i = 0; i < a->numberOfButtons(); ++i) buttons.push_back(a->buttonTitleAtIndex(i));
            cancel = a->cancelButtonIndex();
        } else if (auto* s = dynamic_cast<const UIActionSheet*>(d.get())) {
            for (int64_t i = 0; i < s->numberOfButtons(); ++i) buttons.push_back(s->buttonTitleAtIndex(i));
            cancel = s->cancelButtonIndex();
            destructive = s->destructiveButtonIndex();
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            out << "  button[" << i << "] \"" << escape(buttons[i]) << "\"";
            if (static_cast<int64_t>(i) == cancel) out << " cancel";
            if (static_cast<int64_t>(i) == destructive) out << " destructive";
            out << "\n";
        }
    }
}
} // namespace

CGRect Snapshot::frameInWindow(const UIView& v) { return v.convertRectToView(v.bounds(), nullptr); }

// Tests in turn the root, the flags on the way up, covering by a presented controller, and
// clipping; the first that fails ends it. A view in a dialog skips the last two and gets its whole
// frame.
std::optional<CGRect> Snapshot::visibleRectInWindow(const UIView& v) {
    const UIView* root = rootOf(v);
    const bool dialog = isDialogRoot(root);
    auto* window = dynamic_cast<const UIWindow*>(root);
    if (!dialog && (!window || window->isHidden())) return std::nullopt;
    for (const UIView* x = &v; x; x = x->superview().get()) {
        if (x == root && dialog) break; // a dialog on screen is shown whatever its own flags
        // Alpha is tested view by view, not multiplied down the tree: a view at 0.05 inside
        // another at 0.05 passes, though together they come to 0.0025.
        if (x->isHidden() || x->alpha() < 0.01) return std::nullopt;
    }
    if (dialog) return frameInWindow(v);
    // Under a controller presented over the window?
    const UIView* top = &v;
    while (top->superview() && top->superview().get() != root) top = top->superview().get();
    // top is now the window's direct child that holds v; it equals root only when v is the window
    // itself.
    if (top != root) {
        const auto& subs = root->subviews();
        auto it = std::find_if(subs.begin(), subs.end(), [&](const auto& s) { return s.get() == top; });
        // Later subviews lie over earlier ones, so only those after top can cover it. The end is
        // checked first because stepping past it is undefined.
        for (auto after = it == subs.end() ? subs.end() : it + 1; after != subs.end(); ++after)
            if ((*after)->coversWindowInternal() && !(*after)->isHidden()) return std::nullopt;
    }
    CGRect rect = frameInWindow(v);
    // A refreshing control counts as seen with its whole frame, even where an ancestor or the
    // window edge would clip it.
    if (auto* rc = dynamic_cast<const UIRefreshControl*>(&v); rc && rc->isRefreshing()) return rect;
    // The clip starts as the window and shrinks with each clipping ancestor, all in window
    // coordinates. With a clip ending at y 480, a row from 440 to 500 shows as 440 to 480.
    CGRect clip = root->bounds();
    for (auto a = v.superview(); a; a = a->superview())
        if (a->clipsToBounds()) clip = clip.intersection(frameInWindow(*a));
    CGRect shown = rect.intersection(clip);
    if (shown.isEmpty()) return std::nullopt;
    return shown;
}

bool Snapshot::isVisible(const UIView& v) { return visibleRectInWindow(v).has_value(); }

// Answers from describe() alone, so a role or spoken name set on the view does not change what is
// matched.
std::optional<std::string> Snapshot::matchableText(const UIView& v) {
    if (v.viewController()) return std::nullopt;
    UIView::Description d;
    v.describe(d);
    static const char* const skip[] = {"image", "window", "cell", "alert", "sheet", "view"};
    if (std::find(std::begin(skip), std::end(skip), d.kind) != std::end(skip)) return std::nullopt;
    // A secure field gives no text to match, whatever describe() puts in it.
    if (d.kind == "field" && std::find(d.flags.begin(), d.flags.end(), "secure") != d.flags.end()) return std::nullopt;
    return d.text;
}

std::string Snapshot::lineFor(const UIView& v) { return render(describeLine(v), &v, SnapshotOptions{}); }

// The view's own line is printed without asking isVisible or omitted; the usual rules start with
// its children.
std::string Snapshot::ofView(const UIView& v, SnapshotOptions o) {
    std::ostringstream out;
    o.allViews = o.allViews; // the view itself is printed even when hidden
    Line l = describeLine(v);
    out << render(l, &v, o) << "\n";
    if (!l.leaf)
        for (auto& c : v.subviews()) printTree(*c, 1, o, out);
    return out.str();
}

std::string Snapshot::of(const std::shared_ptr<UIWindow>& window, SnapshotOptions o) {
    std::ostringstream out;
    if (window) {
        CGSize s = window->bounds().size;
        std::string line = "window " + snapshotNumber(s.width) + "x" + snapshotNumber(s.height);
        out << line << "\n";
        std::vector<std::shared_ptr<UIView>> subs = window->subviews();
        // Views under a controller presented over the window are not shown.
        size_t first = 0;
        // The last covering subview wins: with a root view and two presented views that both
        // cover, first ends at 2. With none covering it stays 0 and the walk starts at the first
        // subview.
        for (size_t i = 0; i < subs.size(); ++i)
            if (subs[i]->coversWindowInternal() && !subs[i]->isHidden()) first = i;
        for (size_t i = o.allViews ? 0 : first; i < subs.size(); ++i) printTree(*subs[i], 1, o, out);
    }
    auto kb = Keyboard::shared();
    if (kb->isVisible()) {
        CGRect f = kb->frame();
        out << "keyboard " << snapshotNumber(f.width()) << "x" << snapshotNumber(f.height()) << " return="
            << returnKeyName(kb->returnKeyType()) << "\n";
    }
    if (auto menu = UIMenuController::sharedMenuController(); menu->isMenuVisible()) {
        out << "menu";
        for (const auto& item : menu->visibleItems()) out << " \"" << escape(item.title) << "\"";
        out << "\n";
    }
    printDialogs(o, out);
    return out.str();
}

std::string Snapshot::keyWindow(SnapshotOptions o) {
    auto w = UIApplication::sharedApplication()->keyWindow();
    // Keyboard, menu and dialogs do not depend on the key window, so they are still listed after
    // this line.
    if (!w) return "(no key window)\n" + of(nullptr, o);
    return of(w, o);
}

} // namespace platform::ui
