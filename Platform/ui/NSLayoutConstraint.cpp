/*
 * Creates constraints, installs them on views, prints them for the log and builds them from visual
 * format strings. A new constraint is inactive; activating it hands it to the nearest common
 * ancestor of its items, and from then on a changed constant or priority asks that holder for
 * layout. The format code first parses the complete string into views and gaps, then emits
 * constraints through the same factory, so a syntax error yields an empty list rather than a
 * partial one. The caller has to activate what it returns.
 */
#include "Platform/ui/NSLayoutConstraint.h"

#include "Platform/Log.h"
#include "Platform/ui/LayoutEngine.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UIView.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {
// Counts constraints as they are created. The layout engine compares these numbers to find the
// newest of several conflicting constraints.
std::atomic<uint64_t> g_order{0};

const char* attributeName(NSLayoutAttribute a) {
    switch (a) {
    case NSLayoutAttribute::NotAnAttribute: return "none";
    case NSLayoutAttribute::Left: return "left";
    case NSLayoutAttribute::Right: return "right";
    case NSLayoutAttribute::Top: return "top";
    case NSLayoutAttribute::Bottom: return "bottom";
    case NSLayoutAttribute::Leading: return "leading";
    case NSLayoutAttribute::Trailing: return "trailing";
    case NSLayoutAttribute::Width: return "width";
    case NSLayoutAttribute::Height: return "height";
    case NSLayoutAttribute::CenterX: return "centerX";
    case NSLayoutAttribute::CenterY: return "centerY";
    case NSLayoutAttribute::Baseline: return "baseline";
    }
    return "?";
}

// The %g format drops trailing zeros, so 44 prints as "44", and keeps six significant digits. It
// suits log text, not storage.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The nearest common ancestor of two views (either may be null).
std::shared_ptr<UIView> commonAncestor(const std::shared_ptr<UIView>& a, const std::shared_ptr<UIView>& b) {
    // With a single view the answer is that view itself, so a constraint such as width == 100 is
    // held by the view it sizes.
    if (!a) return b;
    if (!b) return a;
    for (auto x = a; x; x = x->superview())
        if (b->isDescendantOfView(x.get())) return x;
    // Reached when the two views are in separate hierarchies; setActive then refuses to install
    // the constraint.
    return nullptr;
}
} // namespace

std::shared_ptr<NSLayoutConstraint> NSLayoutConstraint::constraintWithItem(const std::shared_ptr<UIView>& item,
                                                                           NSLayoutAttribute attribute,
                                                                           NSLayoutRelation relation,
                                                                           const std::shared_ptr<UIView>& toItem,
                                                                           NSLayoutAttribute toAttribute,
                                                                           double multiplier, double constant) {
    auto c = std::make_shared<NSLayoutConstraint>();
    c->firstItem_ = item;
    c->firstAttribute_ = attribute;
    c->relation_ = relation;
    // A second item without an attribute, or an attribute without an item, is dropped. Both are
    // therefore set or both are absent, and later code can test the item alone.
    c->secondItem_ = toAttribute == NSLayoutAttribute::NotAnAttribute ? nullptr : toItem;
    c->secondAttribute_ = toItem ? toAttribute : NSLayoutAttribute::NotAnAttribute;
    c->multiplier_ = multiplier;
    c->constant_ = constant;
    // Numbers start at 1 and grow with creation, not with activation.
    c->orderInternal = ++g_order;
    return c;
}

void NSLayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs) {
    for (auto& c : cs)
        if (c) c->setActive(true);
}

void NSLayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs) {
    for (auto& c : cs)
        if (c) c->setActive(false);
}

void NSLayoutConstraint::setConstant(double c) {
    // Setting the same value again returns early, so repeated updates don't trigger layout. An
    // uninstalled constraint simply stores the new value.
    if (c == constant_) return;
    constant_ = c;
    if (auto holder = installedOnInternal.lock()) layout::constraintsChanged(*holder);
}

void NSLayoutConstraint::setPriority(UILayoutPriority p) {
    // Clamping comes before the comparison, so asking for 2000 on a constraint already at 1000
    // counts as no change.
    if (p < 1) p = 1;
    if (p > 1000) p = 1000;
    if (p == priority_) return;
    priority_ = p;
    if (auto holder = installedOnInternal.lock()) layout::constraintsChanged(*holder);
}

// Derived from the weak link to the holder instead of a flag, so a constraint becomes inactive by
// itself when its holder is destroyed.
bool NSLayoutConstraint::isActive() const { return installedOnInternal.lock() != nullptr; }

void NSLayoutConstraint::setActive(bool active) {
    // Makes repeated calls harmless: a constraint that is already active isn't added to its holder
    // twice.
    if (active == isActive()) return;
    if (!active) {
        // shared_from_this needs the constraint to be owned by a shared_ptr, which the factory's
        // make_shared provides.
        if (auto holder = installedOnInternal.lock()) holder->removeConstraint(shared_from_this());
        return;
    }
    // The holder is worked out at activation time, so both views must already be in the same
    // hierarchy. If they aren't, the constraint stays inactive and isn't retried here.
    auto holder = commonAncestor(firstItem(), secondItem());
    if (!holder) {
        log::error("UIKit", "constraint " + description() + " is not installed: its items have no common ancestor");
        return;
    }
    holder->addConstraint(shared_from_this());
}

// Gives text such as "A.width == B.width * 0.33 - 10 @750", with type names in place of A and B. A
// multiplier of 1, a constant of 0 and a required priority are left out, and a missing first item
// prints as "nil".
std::string NSLayoutConstraint::description() const {
    auto name = [](const std::shared_ptr<UIView>& v) { return v ? TypeName::of(TypeName::dynamicType(*v)) : std::string("nil"); };
    std::string s = name(firstItem()) + "." + attributeName(firstAttribute_);
    s += relation_ == NSLayoutRelation::Equal ? " == " : relation_ == NSLayoutRelation::GreaterThanOrEqual ? " >= " : " <= ";
    if (secondItem()) {
        s += name(secondItem()) + "." + attributeName(secondAttribute_);
        if (multiplier_ != 1) s += " * " + number(multiplier_);
        // The sign becomes the operator and the number is printed as an absolute value, which
        // avoids "+ -10".
        if (constant_ != 0) s += (constant_ > 0 ? " + " : " - ") + number(std::fabs(constant_));
    } else {
        s += number(constant_);
    }
    if (priority_ < 1000) s += " @" + number(priority_);
    return s;
}

// ---- The visual format language ---------------------------------------------------------

namespace {
// After a successful parse either `constant` or `view` is set, not both. An empty `view` marks the
// constant form.
struct Predicate {
    NSLayoutRelation relation = NSLayoutRelation::Equal;
    std::optional<double> constant;
    std::string view; // a view name instead of a constant
    UILayoutPriority priority = UILayoutPriorityRequired;
};

// A recursive-descent parser with one cursor, `i`, that its methods advance. It holds references
// to the caller's string and maps, so it mustn't outlive them.
struct Parser {
    const std::string& s;
    const std::map<std::string, double>& metrics;
    const std::map<std::string, std::shared_ptr<UIView>>& views;
    size_t i = 0;
    std::string error;

    bool done() const { return i >= s.size(); }
    // The end of the text reads as a null character, so callers can compare against a symbol
    // without a bounds check.
    char peek() const { return done() ? '\0' : s[i]; }
    void skipSpaces() {
        while (!done() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    // Spaces are skipped even when the character doesn't match; otherwise a failed call leaves the
    // cursor in place, so alternatives can be tried in turn.
    bool eat(char c) {
        skipSpaces();
        if (peek() != c) return false;
        ++i;
        return true;
    }
    // Keeps the first message, because the innermost failure knows the position best and outer
    // levels may report again. It returns false so that callers can fail and return in one step.
    bool fail(const std::string& why) {
        if (error.empty()) error = why + " at position " + std::to_string(i);
        return false;
    }
    std::string identifier() {
        skipSpaces();
        size_t start = i;
        while (!done() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        return s.substr(start, i - start);
    }
    // Reads a literal, with an optional leading minus, or looks up a metric by name. In "-10-" the
    // first dash has already been eaten as the gap marker, so the value is 10.
    std::optional<double> numberOrMetric() {
        skipSpaces();
        if (!done() && (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.' || peek() == '-')) {
            size_t start = i;
            ++i;
            while (!done() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
            return std::atof(s.substr(start, i - start).c_str());
        }
        std::string name = identifier();
        auto it = metrics.find(name);
        if (name.empty() || it == metrics.end()) {
            fail("unknown metric \"" + name + "\"");
            return std::nullopt;
        }
        return it->second;
    }
    bool predicate(Predicate& p, bool allowViews) {
        skipSpaces();
        // Without an operator the relation stays Equal, so (44) and (==44) mean the same.
        if (s.compare(i, 2, "==") == 0) i += 2;
        else if (s.compare(i, 2, ">=") == 0) { p.relation = NSLayoutRelation::GreaterThanOrEqual; i += 2; }
        else if (s.compare(i, 2, "<=") == 0) { p.relation = NSLayoutRelation::LessThanOrEqual; i += 2; }
        skipSpaces();
        if (allowViews && !done() && std::isalpha(static_cast<unsigned char>(peek()))) {
            size_t save = i;
            std::string name = identifier();
            // A view name wins over a metric of the same name. If no view matches, the cursor is
            // rewound so that the name can be read again as a metric.
            if (views.count(name)) {
                p.view = name;
            } else {
                i = save;
                auto v = numberOrMetric();
                if (!v) return false;
                p.constant = *v;
            }
        } else {
            auto v = numberOrMetric();
            if (!v) return false;
            p.constant = *v;
        }
        // The priority may be a number or a metric, as in ">=44@750". Its range isn't checked
        // here; setPriority clamps it when the constraint is made.
        if (eat('@')) {
            auto pr = numberOrMetric();
            if (!pr) return false;
            p.priority = static_cast<UILayoutPriority>(*pr);
        }
        return true;
    }
    // Accepts a bracketed list such as (>=10,<=20@750) or one bare number or metric. The bare form
    // can't carry a relation, a priority or a view name.
    bool predicateList(std::vector<Predicate>& out, bool allowViews) {
        if (eat('(')) {
            do {
                Predicate p;
                if (!predicate(p, allowViews)) return false;
                out.push_back(p);
            } while (eat(','));
            if (!eat(')')) return fail("expected \")\"");
            return true;
        }
        Predicate p;
        auto v = numberOrMetric();
        if (!v) return false;
        p.constant = *v;
        out.push_back(p);
        return true;
    }
};

// One gap between two things on the line: none (adjacent), standard ("-") or given.
struct Gap {
    bool present = false;
    std::vector<Predicate> predicates; // empty: the standard spacing
};
} // namespace

std::vector<std::shared_ptr<NSLayoutConstraint>> NSLayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, unsigned options, const std::map<std::string, double>& metrics,
    const std::map<std::string, std::shared_ptr<UIView>>& views) {
    Parser p{format, metrics, views, 0, {}};
    bool vertical = false;
    p.skipSpaces();
    if (format.compare(p.i, 2, "V:") == 0) {
        vertical = true;
        p.i += 2;
    } else if (format.compare(p.i, 2, "H:") == 0) {
        p.i += 2;
    }
    const NSLayoutAttribute lead = vertical ? NSLayoutAttribute::Top : NSLayoutAttribute::Leading;
    const NSLayoutAttribute trail = vertical ? NSLayoutAttribute::Bottom : NSLayoutAttribute::Trailing;
    const NSLayoutAttribute size = vertical ? NSLayoutAttribute::Height : NSLayoutAttribute::Width;

    struct Item {
        std::shared_ptr<UIView> view;
        std::vector<Predicate> sizes;
    };
    std::vector<Item> items;
    std::vector<Gap> gaps; // gaps[k] is before items[k]; one more after the last
    bool leadingEdge = false, trailingEdge = false;
    Gap pending;

    // No dash means the neighbours touch, which is a success with `present` left false. A dash
    // directly before "[" or "|" is the standard gap and has no closing dash; a given spacing must
    // be closed by a second one.
    auto parseGap = [&](Gap& g) -> bool {
        if (!p.eat('-')) return true;
        g.present = true;
        p.skipSpaces();
        if (p.peek() == '[' || p.peek() == '|') return true; // standard spacing
        if (!p.predicateList(g.predicates, true)) return false;
        if (!p.eat('-')) return p.fail("expected \"-\" after a spacing");
        return true;
    };

    bool ok = true;
    if (p.eat('|')) {
        leadingEdge = true;
        ok = parseGap(pending);
    }
    while (ok) {
        // After at least one view a missing "[" simply ends the line. Leftover characters are
        // caught by the check after the loop.
        if (!p.eat('[')) {
            if (items.empty()) ok = p.fail("expected \"[\"");
            break;
        }
        std::string name = p.identifier();
        auto it = views.find(name);
        // A null view in the map is reported like an unknown name, so the emitting code can rely
        // on each item having a view.
        if (it == views.end() || !it->second) {
            ok = p.fail("unknown view \"" + name + "\"");
            break;
        }
        Item item{it->second, {}};
        p.skipSpaces();
        if (p.peek() == '(' && !p.predicateList(item.sizes, true)) {
            ok = false;
            break;
        }
        if (!p.eat(']')) {
            ok = p.fail("expected \"]\"");
            break;
        }
        // The gap read before this view is stored together with it, which keeps gaps[k] in front
        // of items[k]. `pending` must then be reset, or its predicates would carry over into the
        // next gap.
        gaps.push_back(pending);
        items.push_back(item);
        pending = Gap{};
        ok = parseGap(pending);
        if (!ok) break;
        p.skipSpaces();
        if (p.peek() == '|') {
            ++p.i;
            trailingEdge = true;
            break;
        }
        // Rejects a dangling dash, as in "[a]-", instead of dropping the gap silently.
        if (pending.present && p.peek() != '[') {
            ok = p.fail("expected a view after \"-\"");
            break;
        }
    }
    p.skipSpaces();
    if (ok && !p.done()) ok = p.fail("unexpected text");
    if (!ok || items.empty()) {
        log::error("UIKit", "bad visual format \"" + format + "\": " + (p.error.empty() ? "no view" : p.error));
        return {};
    }
    // From here there is one gap more than there are items, so gaps.back() is the one before the
    // trailing edge.
    gaps.push_back(pending);

    std::vector<std::shared_ptr<NSLayoutConstraint>> out;
    // The constraint isn't installed yet, so setting its priority only clamps and stores the
    // value.
    auto add = [&](const std::shared_ptr<UIView>& a, NSLayoutAttribute aa, NSLayoutRelation r,
                   const std::shared_ptr<UIView>& b, NSLayoutAttribute ba, double constant, UILayoutPriority pr) {
        auto c = constraintWithItem(a, aa, r, b, ba, 1, constant);
        c->setPriority(pr);
        out.push_back(c);
    };
    // Both edges use the first view's superview.
    auto superview = items.front().view->superview();
    // Turns one gap into calls to `emit`: 0 when the neighbours touch, the standard 20 towards the
    // superview or 8 between views, or one call per predicate. A gap of (>=10,<=20) therefore
    // gives two constraints.
    auto spacing = [&](const Gap& g, bool toEdge, const std::function<void(NSLayoutRelation, double, UILayoutPriority)>& emit) {
        if (!g.present) {
            emit(NSLayoutRelation::Equal, 0, UILayoutPriorityRequired);
        } else if (g.predicates.empty()) {
            emit(NSLayoutRelation::Equal, toEdge ? 20 : 8, UILayoutPriorityRequired);
        } else {
            for (auto& pr : g.predicates) emit(pr.relation, pr.constant.value_or(0), pr.priority);
        }
    };
    if (leadingEdge) {
        if (!superview) {
            log::error("UIKit", "visual format \"" + format + "\": the view has no superview for \"|\"");
            return {};
        }
        spacing(gaps[0], true, [&](NSLayoutRelation r, double c, UILayoutPriority pr) {
            add(items[0].view, lead, r, superview, lead, c, pr);
        });
    }
    for (size_t k = 0; k < items.size(); ++k) {
        for (auto& pr : items[k].sizes) {
            // For [a(b)] this gives a.width == b.width. The lookup can't miss, since the parser
            // stores a view name just after finding it in the same map.
            if (!pr.view.empty())
                add(items[k].view, size, pr.relation, views.at(pr.view), size, 0, pr.priority);
            else
                add(items[k].view, size, pr.relation, nullptr, NSLayoutAttribute::NotAnAttribute, pr.constant.value_or(0),
                    pr.priority);
        }
        if (k + 1 < items.size())
            spacing(gaps[k + 1], false, [&](NSLayoutRelation r, double c, UILayoutPriority pr) {
                // The later view comes first, so the gap is a positive constant and >= means "at
                // least this far apart".
                add(items[k + 1].view, lead, r, items[k].view, trail, c, pr);
            });
    }
    if (trailingEdge) {
        if (!superview) {
            log::error("UIKit", "visual format \"" + format + "\": the view has no superview for \"|\"");
            return {};
        }
        spacing(gaps.back(), true, [&](NSLayoutRelation r, double c, UILayoutPriority pr) {
            // The superview goes first for the same reason: with a gap of 20 and the last view
            // ending at 300, the superview's trailing edge is at 320.
            add(superview, trail, r, items.back().view, trail, c, pr);
        });
    }
    // Alignment options: every named view of the line on the first one's attribute.
    for (int bit = 1; bit <= 11; ++bit) {
        // A set bit's position is used directly as the attribute's enum value, so the enum's
        // numbering matters here. Bits outside 1 to 11 are ignored.
        if (!(options & (1u << bit))) continue;
        auto attr = static_cast<NSLayoutAttribute>(bit);
        // Starts at the second view because the first is the reference, so a line with one view
        // gets no alignment constraints.
        for (size_t k = 1; k < items.size(); ++k)
            add(items[0].view, attr, NSLayoutRelation::Equal, items[k].view, attr, 0, UILayoutPriorityRequired);
    }
    return out;
}

} // namespace platform::ui
