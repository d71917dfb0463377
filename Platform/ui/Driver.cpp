/*
 * Works the screen as a person's finger and keyboard would, and throws a DriverError with a
 * snapshot when an action is impossible. Queries settle the main loop and walk the key window and
 * the dialogs for matching views. A touch action goes through reach(), which settles, checks that
 * a finger could get to the view and finds the view that takes the touch; that view or its gesture
 * recognisers then get the events, and the loop settles again. Text goes through focus() and then
 * replace(). A finger put down by touchDown() stays in held_ until touchUp().
 */
#include "Platform/ui/Driver.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UICollectionView.h"
#include "Platform/ui/UIDialogStack.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIKitState.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UIPickerView.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/UTF16.h"

#include <algorithm>
#include <chrono>

namespace platform::ui {

// The message joins the reason and the screen, and both are also kept apart for a caller that
// wants just one.
DriverError::DriverError(const std::string& reason, const std::string& snapshot)
    : std::runtime_error(reason + "\n--- screen ---\n" + snapshot), reason_(reason), snapshot_(snapshot) {}

// ---- Queries ----------------------------------------------------------------------------

Query& Query::contains() {
    // Applies to the text, placeholder and image conditions alike; an id is still compared whole.
    substring = true;
    return *this;
}
Query& Query::within(const std::shared_ptr<UIView>& view) {
    scope = view;
    // The flag stands beside the weak reference, so a scope view that has since died gives no
    // matches instead of a search of the whole screen.
    scoped = true;
    return *this;
}
Query& Query::index(size_t n) {
    // Counts from 0 among the views that meet the other conditions, and lifts the rule that just
    // one view may match.
    nth = n;
    return *this;
}
Query& Query::includingHidden() {
    hidden = true;
    return *this;
}
Query& Query::withText(const std::string& t) {
    text = t;
    return *this;
}

// Joins the conditions that are set, for use in failure messages: a query for the text OK with
// index 1 reads: text "OK" index 1.
std::string Query::description() const {
    std::string s;
    auto add = [&](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
    if (!kindName.empty()) add("kind " + kindName);
    if (text) add(std::string(substring ? "text containing \"" : "text \"") + *text + "\"");
    if (placeholder) add("placeholder \"" + *placeholder + "\"");
    if (image) add(std::string(substring ? "image containing \"" : "image \"") + *image + "\"");
    if (id) add("id \"" + *id + "\"");
    if (tag) add("tag " + std::to_string(*tag));
    if (nth) add("index " + std::to_string(*nth));
    if (scoped) add("(within a view)");
    return s.empty() ? "any view" : s;
}

Query Driver::byText(const std::string& text) {
    Query q;
    q.text = text;
    return q;
}
Query Driver::byPlaceholder(const std::string& placeholder) {
    Query q;
    q.placeholder = placeholder;
    return q;
}
Query Driver::byImage(const std::string& imageName) {
    Query q;
    q.image = imageName;
    return q;
}
Query Driver::byId(const std::string& id) {
    Query q;
    q.id = id;
    return q;
}
Query Driver::byTag(int64_t tag) {
    Query q;
    q.tag = tag;
    return q;
}

// An image view gives its picture's name as its text, while other kinds of view may give it as an
// extra called image. No value means that the view names no picture.
std::optional<std::string> Driver::shownImageName(const UIView& v) {
    UIView::Description d;
    v.describe(d);
    if (d.kind == "image") return d.text;
    for (const auto& [key, value] : d.extras)
        if (key == "image") return value;
    return std::nullopt;
}

namespace {
bool textMatches(const std::string& have, const std::string& want, bool substring) {
    // With substring set, an empty wanted text matches everything.
    return substring ? have.find(want) != std::string::npos : have == want;
}

// The conditions that are set must all hold, so a query without conditions matches every view it
// is tried on.
bool matches(const UIView& v, const Query& q) {
    if (q.kind && !q.kind(v)) return false;
    if (q.id && v.accessibilityIdentifier() != *q.id) return false;
    if (q.tag && v.tag() != *q.tag) return false;
    if (q.placeholder) {
        const std::string* p = nullptr;
        if (auto* f = dynamic_cast<const UITextField*>(&v)) p = &f->placeholder();
        if (auto* t = dynamic_cast<const UITextView*>(&v)) p = &t->placeholder();
        // A view that is neither a text field nor a text view can't match a placeholder.
        if (!p || !textMatches(*p, *q.placeholder, q.substring)) return false;
    }
    if (q.image) {
        auto name = Driver::shownImageName(v);
        if (!name || !textMatches(*name, *q.image, q.substring)) return false;
    }
    if (q.text) {
        // One segment with the text is enough, but the match is the whole control. Tapping the
        // result touches the middle of the control, not that segment; selectSegment() aims at one.
        if (auto* seg = dynamic_cast<const UISegmentedControl*>(&v)) {
            bool any = false;
            for (size_t i = 0; i < seg->numberOfSegments(); ++i)
                any = any || textMatches(seg->titleForSegmentAtIndex(i), *q.text, q.substring);
            if (!any) return false;
        } else {
            auto t = Snapshot::matchableText(v);
            if (!t || !textMatches(*t, *q.text, q.substring)) return false;
        }
    }
    return true;
}

// Walks depth first and adds a parent before its subviews; a query's index counts in this order.
void collect(const std::shared_ptr<UIView>& v, const Query& q, std::vector<std::shared_ptr<UIView>>& out) {
    if (!q.hidden && !Snapshot::isVisible(*v)) {
        // Invisible: neither it nor anything under it can be seen.
        return;
    }
    if (matches(*v, q)) out.push_back(v);
    UIView::Description d;
    v->describe(d);
    // The leaf itself was tested above, so just its subviews are left out, and a leaf that has a
    // view controller is still entered.
    if (d.leaf && !v->viewController()) return; // a button's own label is part of the button
    // The copy keeps the loop valid should the list of subviews change while it runs.
    for (auto& c : std::vector<std::shared_ptr<UIView>>(v->subviews())) collect(c, q, out);
}

std::shared_ptr<UIViewController> leafOf(const std::shared_ptr<UIWindow>& w) {
    return w ? w->visibleLeafController() : nullptr;
}
} // namespace

std::shared_ptr<UIWindow> Driver::window() const { return UIApplication::sharedApplication()->keyWindow(); }

std::string Driver::snapshot(SnapshotOptions options) const { return Snapshot::keyWindow(options); }

// Calls the overload that takes PictureNotes and passes on just the light boxes. A null lightBoxes
// drops them, and if drawing throws, the caller's vector stays as it was.
std::shared_ptr<UIImage> Driver::picture(const std::string& path, std::vector<std::string>* lightBoxes) {
    PictureNotes notes;
    auto image = picture(path, &notes);
    if (lightBoxes) *lightBoxes = std::move(notes.lightBoxes);
    return image;
}

std::shared_ptr<UIImage> Driver::picture(const std::string& path, PictureNotes* notes) {
    // Pending work and layout are finished first, so the picture shows the screen at rest.
    settle();
    auto w = window();
    if (!w) fail("there is no key window to draw");
    auto image = Renderer::window(*w, 0, notes);
    if (!image) fail("the key window is too small or too large to draw");
    std::string error;
    if (!Renderer::writePNG(*image, path, &error)) fail(error);
    return image;
}

// Does not return, so code after a failed check can rely on the condition. The snapshot is taken
// without settling, to show the screen as it stood at the failure.
void Driver::fail(const std::string& reason) const { throw DriverError(reason, snapshot()); }

std::vector<std::shared_ptr<UIView>> Driver::all(const Query& q) {
    settle();
    std::vector<std::shared_ptr<UIView>> out;
    std::vector<std::shared_ptr<UIView>> roots;
    if (q.scoped) {
        if (auto s = q.scope.lock()) roots.push_back(s);
    } else {
        // The key window comes before the dialogs, so an index counts the window's matches first.
        if (auto w = window()) roots.push_back(w);
        for (auto& d : UIDialogStack::dialogs()) roots.push_back(d);
    }
    for (auto& r : roots) collect(r, q, out);
    return out;
}

std::shared_ptr<UIView> Driver::query(const Query& q) {
    auto found = all(q);
    // An index past the end gives null, not an error: index 2 of two matches is no view.
    if (q.nth) return *q.nth < found.size() ? found[*q.nth] : nullptr;
    if (found.empty()) return nullptr;
    // Several matches without an index are an error, so a vague query can't quietly act on
    // whichever view comes first.
    if (found.size() > 1)
        fail(std::to_string(found.size()) + " views match " + q.description() + " (first: " +
             Snapshot::lineFor(*found[0]) + ", second: " + Snapshot::lineFor(*found[1]) + ")");
    return found[0];
}

// Turns the null that query() gives for no match into a failure; several matches have already
// thrown there.
std::shared_ptr<UIView> Driver::get(const Query& q) {
    auto v = query(q);
    if (!v) fail("no visible view matches " + q.description());
    return v;
}

std::shared_ptr<UIView> Driver::waitFor(const Query& q, double realSeconds) {
    using clock = std::chrono::steady_clock;
    // The limit is in real seconds on a steady clock, not on the clock that advance() moves.
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(realSeconds));
    for (;;) {
        // Something that matches ends the wait. get() then applies the index and the rule of a
        // single match, and may still throw.
        if (!all(q).empty()) return get(q);
        double left = std::chrono::duration<double>(deadline - clock::now()).count();
        if (left <= 0) fail("waited " + std::to_string(realSeconds) + " s for " + q.description());
        // Whether this ends by a match or by time, the loop goes round once more, so the screen
        // gets a last look before the wait fails. A limit of 0 still looks once.
        RunLoop::main().runUntil([&] { return !all(q).empty(); }, left);
    }
}

// ---- Time ------------------------------------------------------------------------------------

void Driver::settle() {
    // Work may change views and layout may post new work, so each turn is followed by layout, and
    // the loop ends after a turn that ran nothing. Layout follows that idle turn too, so the
    // windows are laid out on return. The limit of 1000 turns stops work that keeps posting
    // itself.
    for (int turn = 0; turn < 1000; ++turn) {
        bool ran = RunLoop::main().runOnce();
        UIKitState::layoutAllWindows();
        if (!ran) return;
    }
    throw DriverError("the main loop did not settle after 1000 turns (something posts itself forever)",
                      Snapshot::keyWindow());
}

void Driver::advance(double seconds) {
    // Work already posted runs before the clock moves, so a delay it starts counts from the old
    // time: a 1 second timer set here is due after advance(1). The second settle runs what the
    // step set off.
    settle();
    Clock::advance(seconds);
    settle();
}

// ---- Reaching a view -----------------------------------------------------------------------------

namespace {
// Whether `back` is drawn before (under) `front`: their branches below the nearest view
// that holds both, in that view's order of subviews.
bool driverLiesBehind(const UIView& back, const UIView& front) {
    // Climbs from back and, at each parent, climbs from front until both branches hang under that
    // same parent; their order there decides. If back is in the parent's first subview and front
    // in its third, the answer is true. If one view holds the other, both climbs meet at one view
    // and the answer is false.
    for (const UIView* b = &back; b; b = b->superview().get()) {
        const auto parent = b->superview();
        // The top of back's tree was reached without a shared parent, so neither view counts as
        // lying behind the other.
        if (!parent) return false;
        for (const UIView* f = &front; f; f = f->superview().get()) {
            if (f->superview() != parent) continue;
            const auto& order = parent->subviews();
            auto at = [&](const UIView* v) {
                return std::find_if(order.begin(), order.end(), [v](const auto& s) { return s.get() == v; });
            };
            return at(b) < at(f);
        }
    }
    return false;
}
} // namespace

// Decides whether a finger could touch the view and throws with the first obstacle found. The
// point, given or returned, is in window coordinates. The view returned is the one that takes the
// touch: the view asked for, one inside it, or one that gets the touch through it. Callers must
// send events to that one.
Driver::Reach Driver::reach(const std::shared_ptr<UIView>& view, const char* action, std::optional<CGPoint> at) {
    settle();
    if (!view) fail(std::string("can't ") + action + ": no view");
    const std::string line = Snapshot::lineFor(*view);
    auto shown = Snapshot::visibleRectInWindow(*view);
    if (!shown) fail(std::string("can't ") + action + " " + line + ": it is not visible");
    if (auto* c = dynamic_cast<const UIControl*>(view.get()); c && !c->isEnabled())
        fail(std::string("can't ") + action + " " + line + ": it is disabled");
    // For a control this is an error by itself. Another kind of view with interaction off may let
    // the touch through, which is settled after the hit test.
    if (dynamic_cast<const UIControl*>(view.get()) && !view->isUserInteractionEnabled())
        fail(std::string("can't ") + action + " " + line + ": user interaction is off for it");
    // A single ancestor with interaction off shuts out everything inside it.
    for (auto a = view->superview(); a; a = a->superview())
        if (!a->isUserInteractionEnabled())
            fail(std::string("can't ") + action + " " + line + ": user interaction is off for " + Snapshot::lineFor(*a));
    // The root of the view's tree tells whether it belongs to the top dialog. That dialog blocks
    // the window and the dialogs beneath it.
    const UIView* root = view.get();
    while (auto s = root->superview()) root = s.get();
    auto top = UIDialogStack::top();
    if (top && top.get() != root)
        fail(std::string("can't ") + action + " " + line + ": a dialog is on screen (" + Snapshot::lineFor(*top) + ")");
    // The default is the middle of the visible part, not of the whole view: if just the lower 40
    // points of a row show, it is touched 20 points above its lower edge.
    CGPoint p = at ? *at : CGPoint{shown->midX(), shown->midY()};
    std::shared_ptr<UIView> hit;
    if (top) {
        // A dialog is hit-tested on its own, so the window point is first converted to its
        // coordinates.
        hit = top->hitTest(top->convertPointFromView(p, nullptr));
    } else {
        auto w = view->window();
        hit = w ? w->hitTest(p) : nullptr;
    }
    if (!hit) fail(std::string("can't ") + action + " " + line + ": nothing there takes touches (user interaction is off)");
    // A hit on the view itself or on something inside it needs no further check.
    if (hit != view && !hit->isDescendantOfView(view.get())) {
        // A touch reaches an ancestor only through views that don't take touches themselves.
        bool through = view->isDescendantOfView(hit.get());
        // Climbs from the view to the hit. For a label with interaction off in a cell, the label
        // is passed and the cell reached, so the touch counts. If the view itself or one on the
        // way takes touches, it should have been hit, and its being missed means that the point is
        // covered or outside.
        for (auto v = view; through && v && v != hit; v = v->superview())
            if (v->isUserInteractionEnabled()) through = false;
        // A view that takes no touches lets them through to what lies under it (a picture
        // over the button that carries it, or a view holding it, a caption standing out of
        // its item onto the screen), never to what lies in front of it.
        if (!through && !view->isUserInteractionEnabled())
            through = view->isDescendantOfView(hit.get()) || driverLiesBehind(*hit, *view);
        if (!through)
            fail(std::string("can't ") + action + " " + line + ": it is covered by " + Snapshot::lineFor(*hit) +
                 " (or lies outside its parent)");
    }
    return Reach{p, hit};
}

// Runs the whole of reach(), so asking settles the main loop and may run pending work. A loop that
// does not settle also gives false.
bool Driver::reachable(const std::shared_ptr<UIView>& view) {
    try {
        reach(view, "reach");
        return true;
    } catch (const DriverError&) {
        return false;
    }
}

namespace {
// The touched view comes first and the root of its tree last.
std::vector<std::shared_ptr<UIView>> chainOf(const std::shared_ptr<UIView>& hit) {
    std::vector<std::shared_ptr<UIView>> chain;
    for (auto v = hit; v; v = v->superview()) chain.push_back(v);
    return chain;
}

// A yes from either delegate is enough; a missing delegate or a missing answer counts as no.
bool simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b) {
    if (auto d = a.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b).value_or(false))
        return true;
    if (auto d = b.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a).value_or(false))
        return true;
    return false;
}

// The recognisers of a kind that take this touch, nearest first.
std::vector<std::shared_ptr<UIGestureRecognizer>> recognize(const std::shared_ptr<UIView>& hit, const UITouch& touch,
                                                            UIGestureRecognizer::Kind kind) {
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    bool controlBelow = false;
    for (auto& v : chainOf(hit)) {
        // Copied so that the loop stays valid if the questions asked below change the view's
        // recognisers.
        for (auto& r : std::vector<std::shared_ptr<UIGestureRecognizer>>(v->gestureRecognizers())) {
            if (r->kindInternal() != kind || !r->isEnabled()) continue;
            // A control under the point wins over its ancestors' tap recognisers.
            if (kind == UIGestureRecognizer::Kind::Tap && controlBelow) continue;
            if (!r->shouldReceiveTouchInternal(touch)) continue;
            // The first recogniser taken, the nearest, decides who may join it. Without its
            // agreement or the other's, it stays alone.
            if (!out.empty() && !simultaneous(*out.front(), *r)) continue;
            // Asked last, so a recogniser that is already ruled out is not asked to begin.
            if (!r->shouldBeginInternal()) continue;
            out.push_back(r);
        }
        // Set after the control's own recognisers were looked at, so a tap recogniser on the
        // control itself still counts and those of its ancestors do not.
        if (dynamic_cast<UIControl*>(v.get())) controlBelow = true;
    }
    return out;
}

UITouch touchAt(const std::shared_ptr<UIView>& hit, CGPoint p, UITouchPhase phase) {
    UITouch t;
    t.view = hit;
    t.window = hit->window();
    t.locationInWindow = p;
    // Both places are equal, so a new touch shows no movement; the drag code overwrites the
    // previous one.
    t.previousLocationInWindow = p;
    t.phase = phase;
    return t;
}
} // namespace

// Offers the tap to the recognisers first and to the touched view second. If a recogniser that
// fired cancels touches in its view, the touched view hears neither the beginning nor the end.
void Driver::deliverTap(const Reach& r, int tapCount) {
    // The edit menu hears of the touch before recognisers and views do.
    UIMenuController::sharedMenuController()->touchElsewhereInternal();
    UITouch t = touchAt(r.hit, r.point, UITouchPhase::Began);
    t.tapCount = tapCount;
    auto recognized = recognize(r.hit, t, UIGestureRecognizer::Kind::Tap);
    bool cancel = false;
    for (auto& g : recognized) {
        // A tap goes straight to Ended, without a Began state before it.
        g->simulate(UIGestureRecognizerState::Ended, r.point);
        g->resetInternal();
        cancel = cancel || g->cancelsTouchesInView();
    }
    if (cancel) return;
    r.hit->touchesBegan({t});
    t.phase = UITouchPhase::Ended;
    r.hit->touchesEnded({t});
}

// ---- Touches --------------------------------------------------------------------------------------

std::shared_ptr<UIView> Driver::touchedAt(const std::shared_ptr<UIView>& view, CGPoint point) {
    // A null view, or a point that can't be touched, gives null here, where the tapping methods
    // throw.
    if (!view) return nullptr;
    try {
        // The point is in the view's own coordinates; a null target view converts it to the
        // window's, which reach() expects.
        return reach(view, "touch", view->convertPointToView(point, nullptr)).hit;
    } catch (const DriverError&) {
        return nullptr;
    }
}

void Driver::tap(const std::shared_ptr<UIView>& view) {
    deliverTap(reach(view, "tap"));
    // Runs what the tap's handlers posted, so the caller sees the finished result.
    settle();
}

void Driver::tapAt(const std::shared_ptr<UIView>& view, CGPoint point) {
    // Checked here because the conversion below uses the view before reach() could report it
    // missing.
    if (!view) fail("can't tap: no view");
    deliverTap(reach(view, "tap", view->convertPointToView(point, nullptr)));
    settle();
}

void Driver::doubleTap(const std::shared_ptr<UIView>& view, std::optional<CGPoint> point) {
    if (!view) fail("can't double-tap: no view");
    std::optional<CGPoint> at;
    // Converted once, so both taps land on the same place in the window even if the first one
    // moves the view.
    if (point) at = view->convertPointToView(*point, nullptr);
    deliverTap(reach(view, "double-tap", at), 1);
    // Reached afresh, because the first tap may have hidden, moved or covered the view; the second
    // tap then fails or lands on what is there now. Its tap count of 2 tells the view that it
    // belongs to a double tap.
    deliverTap(reach(view, "double-tap", at), 2);
    settle();
}

void Driver::tapLink(const std::shared_ptr<UIView>& view, const std::string& text) {
    auto label = std::dynamic_pointer_cast<RichTextLabel>(view);
    if (!label) fail("can't tap a link: " + (view ? Snapshot::lineFor(*view) : std::string("nothing")) + " shows no links");
    // Pending changes to the label are finished before its links are read.
    settle();
    for (const auto& link : label->links()) {
        // The text must match exactly, and the first link that has it is the one tapped.
        if (link.text != text) continue;
        auto p = label->pointOfLink(link);
        if (!p) fail("can't tap the link \"" + text + "\" of " + Snapshot::lineFor(*label) + ": it is not shown");
        deliverTap(reach(label, "tap a link of", label->convertPointToView(*p, nullptr)));
        settle();
        return;
    }
    fail(Snapshot::lineFor(*label) + " shows no link \"" + text + "\"");
}

// Plays the press without moving the clock: the recognisers are driven through their states
// directly, so no waiting is needed.
void Driver::longPress(const std::shared_ptr<UIView>& view) {
    Reach r = reach(view, "long-press");
    UIMenuController::sharedMenuController()->touchElsewhereInternal();
    UITouch t = touchAt(r.hit, r.point, UITouchPhase::Began);
    auto recognized = recognize(r.hit, t, UIGestureRecognizer::Kind::LongPress);
    bool cancel = false;
    // All recognisers begin before one of them ends, as they share one finger.
    for (auto& g : recognized) g->simulate(UIGestureRecognizerState::Began, r.point);
    for (auto& g : recognized) {
        g->simulate(UIGestureRecognizerState::Ended, r.point);
        g->resetInternal();
        cancel = cancel || g->cancelsTouchesInView();
    }
    // Without a recogniser that cancels touches, the view also gets a plain touch.
    if (!cancel) {
        r.hit->touchesBegan({t});
        t.phase = UITouchPhase::Ended;
        r.hit->touchesEnded({t});
    }
    settle();
}

// Puts a finger down and leaves it there. The touch goes straight to the view found by reach();
// gesture recognisers are not consulted.
void Driver::touchDown(const std::shared_ptr<UIView>& view) {
    Reach r = reach(view, "touch");
    UIMenuController::sharedMenuController()->touchElsewhereInternal();
    // Keeps where the finger is now and the place inside to come back to, which are the same at
    // first. A second touchDown() replaces the held finger.
    held_ = HeldTouch{r.hit, r.point, r.point};
    r.hit->touchesBegan({touchAt(r.hit, r.point, UITouchPhase::Began)});
    settle();
}

void Driver::dragExit() {
    if (!held_) fail("no finger is held on the screen (hold one first)");
    CGRect f = Snapshot::frameInWindow(*held_->hit);
    // Moves the finger straight up to 120 points above the view: with its top edge at 300, the
    // finger goes to 180. The x stays the same, and touchUp() relies on the changed y to know that
    // the finger is outside.
    CGPoint out{held_->inside.x, f.minY() - 120};
    UITouch t = touchAt(held_->hit, out, UITouchPhase::Moved);
    // Overwrites the equal place set by touchAt(), so the view sees how far the finger moved.
    t.previousLocationInWindow = held_->point;
    held_->point = out;
    held_->hit->touchesMoved({t});
    settle();
}

void Driver::dragEnter() {
    if (!held_) fail("no finger is held on the screen (hold one first)");
    // Returns to exactly the place where the finger went down.
    UITouch t = touchAt(held_->hit, held_->inside, UITouchPhase::Moved);
    t.previousLocationInWindow = held_->point;
    held_->point = held_->inside;
    held_->hit->touchesMoved({t});
    settle();
}

void Driver::touchUp(bool inside) {
    if (!held_) fail("no finger is held on the screen (hold one first)");
    // The y alone tells inside from outside, because dragExit() changes nothing else. A finger on
    // the wrong side is moved first, so the view gets a move before the end.
    if (!inside && held_->point.y == held_->inside.y) dragExit();
    if (inside && held_->point.y != held_->inside.y) dragEnter();
    auto h = *held_;
    // Cleared before the view hears of the end, so no finger stays held if its handler throws.
    held_.reset();
    h.hit->touchesEnded({touchAt(h.hit, h.point, UITouchPhase::Ended)});
    settle();
}

namespace {
// Gives the nearest scroll view around the touched view; one with scrolling off is passed over in
// favour of one further out.
std::shared_ptr<UIScrollView> driverScrollViewUnder(const std::shared_ptr<UIView>& hit) {
    for (auto v = hit; v; v = v->superview())
        if (auto sv = std::dynamic_pointer_cast<UIScrollView>(v); sv && sv->isScrollEnabled()) return sv;
    return nullptr;
}

// True when the delegate of one of the pans allows it to run together with the scroll view's own
// pan recogniser. A pan without a delegate or an answer does not allow it.
bool dragsScrollViewToo(const std::shared_ptr<UIView>& hit, const std::vector<std::shared_ptr<UIGestureRecognizer>>& pans) {
    auto sv = driverScrollViewUnder(hit);
    if (!sv) return false;
    auto own = sv->panGestureRecognizer();
    return std::any_of(pans.begin(), pans.end(), [&](const std::shared_ptr<UIGestureRecognizer>& g) {
        auto d = g->delegate();
        return d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(*g, *own).value_or(false);
    });
}
} // namespace

// Drags between two points in window coordinates. Pan recognisers under the start get the drag
// first; without them, or if they allow it, the nearest scroll view moves its content. If no
// scroll view can scroll, the touched view gets plain touches.
void Driver::drag(CGPoint from, CGPoint to, int steps) {
    settle();
    auto w = window();
    if (!w) fail("can't drag: no window is on screen");
    if (UIDialogStack::top()) fail("can't drag: a dialog is on screen");
    auto hit = w->hitTest(from);
    if (!hit) fail("can't drag: nothing at the start point takes touches");
    // At least one step, as the step count divides below.
    steps = std::max(1, steps);
    // Evenly spaced points on the line: from x 10 to 110 in 5 steps gives 30, 50, 70, 90 and 110.
    auto at = [&](int i) {
        double k = static_cast<double>(i) / steps;
        return CGPoint{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
    };
    UITouch t = touchAt(hit, from, UITouchPhase::Began);
    auto pans = recognize(hit, t, UIGestureRecognizer::Kind::Pan);
    if (!pans.empty()) {
        for (auto& g : pans) g->simulate(UIGestureRecognizerState::Began, from);
        // Each step goes to all the pans before the next one, so they move together.
        for (int i = 1; i <= steps; ++i)
            for (auto& g : pans) g->simulate(UIGestureRecognizerState::Changed, at(i));
        for (auto& g : pans) {
            g->simulate(UIGestureRecognizerState::Ended, to);
            g->resetInternal();
        }
        settle();
        // A pan that recognises together with the scroll view under the finger lets that
        // scroll view drag its content as well.
        if (!dragsScrollViewToo(hit, pans)) return;
    }
    for (auto v = hit; v; v = v->superview())
        if (auto sv = std::dynamic_pointer_cast<UIScrollView>(v); sv && sv->isScrollEnabled()) {
            CGPoint o = sv->contentOffset();
            // The content follows the finger, so the offset goes the other way: a drag from y 400
            // to y 300 raises it by 100. This is a single move and ignores the step count.
            sv->userDragToInternal(CGPoint{o.x - (to.x - from.x), o.y - (to.y - from.y)});
            settle();
            return;
        }
    // No scroll view here can scroll. After pans that allow a scroll view this is not reached,
    // because that scroll view took the drag above.
    hit->touchesBegan({t});
    CGPoint prev = from;
    for (int i = 1; i <= steps; ++i) {
        UITouch m = touchAt(hit, at(i), UITouchPhase::Moved);
        // Chained from step to step, so each move reports just its own distance.
        m.previousLocationInWindow = prev;
        prev = at(i);
        hit->touchesMoved({m});
    }
    hit->touchesEnded({touchAt(hit, to, UITouchPhase::Ended)});
    settle();
}

// ---- Text --------------------------------------------------------------------------------------------

void Driver::focus(const std::shared_ptr<UIView>& input) {
    // A null input fails both casts and is reported as nothing.
    if (!dynamic_cast<UITextField*>(input.get()) && !dynamic_cast<UITextView*>(input.get()))
        fail("can't type into " + (input ? Snapshot::lineFor(*input) : std::string("nothing")) + ": not a text input");
    // Repeated typing or composing in the same input sends no further taps to it.
    if (input->isFirstResponder()) return;
    // An input in a dialog is checked for reach and then given the focus directly, where one in
    // the window is tapped.
    if (UIKitState::inDialog(input.get())) {
        reach(input, "focus");
        input->becomeFirstResponder();
    } else {
        tap(input);
    }
    settle();
    // The input may refuse the focus, so the outcome is checked and not assumed.
    if (!input->isFirstResponder()) fail("can't type into " + Snapshot::lineFor(*input) + ": it did not take the focus");
}

// Passes on the input's own answer and gives false for other views. The typing methods ignore the
// answer, so an edit that the input turns down is not a failure.
bool Driver::replace(const std::shared_ptr<UIView>& input, NSRange range, const std::string& text, bool marked) {
    if (auto f = std::dynamic_pointer_cast<UITextField>(input)) return f->userReplaceInternal(range, text, marked);
    if (auto t = std::dynamic_pointer_cast<UITextView>(input)) return t->userReplaceInternal(range, text, marked);
    return false;
}

namespace {
NSRange selectionOf(const std::shared_ptr<UIView>& input) {
    if (auto f = std::dynamic_pointer_cast<UITextField>(input)) return f->selectedRange();
    if (auto t = std::dynamic_pointer_cast<UITextView>(input)) return t->selectedRange();
    return {};
}
std::optional<NSRange> markedOf(const std::shared_ptr<UIView>& input) {
    if (auto f = std::dynamic_pointer_cast<UITextField>(input)) return f->markedRange();
    if (auto t = std::dynamic_pointer_cast<UITextView>(input)) return t->markedRange();
    return std::nullopt;
}
std::string textOf(const std::shared_ptr<UIView>& input) {
    if (auto f = std::dynamic_pointer_cast<UITextField>(input)) return f->text();
    if (auto t = std::dynamic_pointer_cast<UITextView>(input)) return t->text();
    return {};
}
} // namespace

void Driver::type(const std::shared_ptr<UIView>& input, const std::string& text) {
    settle();
    focus(input);
    // Replaces the selection once per grapheme cluster, as one key press each: a flag emoji made
    // of two code points goes in as one. The selection is read again each time, because the edit
    // before it may have moved it.
    for (auto& g : UTF16::graphemeClusters(text)) replace(input, selectionOf(input), g, false);
    settle();
}

void Driver::paste(const std::shared_ptr<UIView>& input, const std::string& text) {
    settle();
    focus(input);
    // The whole text goes in as one edit, where type() makes one for each character a person sees.
    replace(input, selectionOf(input), text, false);
    settle();
}

void Driver::clear(const std::shared_ptr<UIView>& input) {
    settle();
    focus(input);
    // Covers the whole text. The length counts UTF-16 units, so the letter a followed by a
    // grinning face emoji is 3 long.
    replace(input, NSRange{0, UTF16::length(textOf(input))}, "", false);
    settle();
}

// Acts on whatever has the focus. A text field gets its return key action, while in a text view
// the key puts a line break in place of the selection.
void Driver::pressReturn() {
    settle();
    auto fr = UIKitState::shared().firstResponder.lock();
    if (auto f = std::dynamic_pointer_cast<UITextField>(fr))
        f->userReturnInternal();
    else if (auto t = std::dynamic_pointer_cast<UITextView>(fr))
        t->userReplaceInternal(t->selectedRange(), "\n");
    else
        fail("no text input has the focus, so there is no return key (tap a field first)");
    settle();
}

void Driver::compose(const std::shared_ptr<UIView>& input, const std::string& text) {
    settle();
    focus(input);
    // Replaces the text still being composed, or the selection if there is none, and passes the
    // new text as marked. Composing "ni" after "n" therefore replaces the "n" instead of adding to
    // it.
    replace(input, markedOf(input).value_or(selectionOf(input)), text, true);
    settle();
}

void Driver::commit(const std::shared_ptr<UIView>& input, const std::string& text) {
    settle();
    focus(input);
    // Takes the same range as compose() but passes the text as unmarked, so the final text stands
    // in place of the composed one.
    replace(input, markedOf(input).value_or(selectionOf(input)), text, false);
    settle();
}

// ---- Controls -----------------------------------------------------------------------------------------

void Driver::toggle(const std::shared_ptr<UIView>& s) {
    // The type is checked first; tap() then refuses a switch that is disabled or covered. The call
    // asks for no particular state.
    if (!std::dynamic_pointer_cast<UISwitch>(s)) fail("can't toggle " + (s ? Snapshot::lineFor(*s) : std::string("nothing")) + ": it is not a switch");
    tap(s);
}

void Driver::selectSegment(const std::shared_ptr<UIView>& view, size_t index) {
    auto seg = std::dynamic_pointer_cast<UISegmentedControl>(view);
    if (!seg) fail("can't select a segment: " + (view ? Snapshot::lineFor(*view) : std::string("nothing")) + " is not a segmented control");
    // Also stops a control without segments here, before the width is divided by their number.
    if (index >= seg->numberOfSegments()) fail(Snapshot::lineFor(*seg) + " has no segment " + std::to_string(index));
    const CGRect b = seg->bounds();
    const double w = b.width() / static_cast<double>(seg->numberOfSegments());
    // Takes the segments as equally wide: in a control 300 wide with 3 segments, index 1 is
    // touched at 100 * 1.5 = 150, the middle of the second.
    CGPoint local{w * (static_cast<double>(index) + 0.5), b.midY()};
    deliverTap(reach(seg, "select a segment of", seg->convertPointToView(local, nullptr)));
    settle();
}

void Driver::pickDate(const std::shared_ptr<UIView>& view, Date date) {
    auto picker = std::dynamic_pointer_cast<UIDatePicker>(view);
    if (!picker) fail("can't turn a date: " + (view ? Snapshot::lineFor(*view) : std::string("nothing")) + " is not a date picker");
    // Used just as a check that a person could get to the picker; the date is then set through the
    // picker and not by touches.
    reach(picker, "pick a date on");
    picker->userPickDateInternal(date);
    settle();
}

void Driver::pickRow(const std::shared_ptr<UIView>& view, int64_t row, int64_t component) {
    auto picker = std::dynamic_pointer_cast<UIPickerView>(view);
    if (!picker) fail("can't turn a wheel: " + (view ? Snapshot::lineFor(*view) : std::string("nothing")) + " is not a picker");
    reach(picker, "pick a row on");
    // The picker itself judges the row and the wheel, and its refusal becomes the failure.
    if (!picker->userSelectRowInternal(row, component))
        fail("the picker's wheel " + std::to_string(component) + " has no row " + std::to_string(row));
    settle();
}

void Driver::slide(const std::shared_ptr<UIView>& view, float value) {
    auto slider = std::dynamic_pointer_cast<UISlider>(view);
    if (!slider) fail("can't slide " + (view ? Snapshot::lineFor(*view) : std::string("nothing")) + ": it is not a slider");
    // A disabled, hidden or covered slider fails here, before its value changes.
    reach(slider, "slide");
    slider->userSlideInternal(value, 5);
    settle();
}

// ---- Dialogs ---------------------------------------------------------------------------------------------

void Driver::pickButton(const std::string& title) {
    settle();
    auto top = UIDialogStack::top();
    if (!top) fail("can't pick \"" + title + "\": no alert or sheet is on screen");
    std::vector<int64_t> found;
    if (auto a = std::dynamic_pointer_cast<UIAlertView>(top)) {
        for (int64_t i = 0; i < a->numberOfButtons(); ++i)
            if (a->buttonTitleAtIndex(i) == title) found.push_back(i);
    } else if (auto s = std::dynamic_pointer_cast<UIActionSheet>(top)) {
        for (int64_t i = 0; i < s->numberOfButtons(); ++i)
            if (s->buttonTitleAtIndex(i) == title) found.push_back(i);
    }
    // Exactly one button must have the title. None and several both fail; with equal titles, pick
    // by index instead.
    if (found.size() != 1)
        fail("pickButton \"" + title + "\": " + std::to_string(found.size()) + " buttons of the top dialog have it");
    pickButton(found.front());
}

void Driver::pickButton(int64_t index) {
    settle();
    // Looked up after settling, so the index applies to the dialog on top at that moment.
    auto top = UIDialogStack::top();
    if (!top) fail("can't pick a button: no alert or sheet is on screen");
    if (auto a = std::dynamic_pointer_cast<UIAlertView>(top)) {
        if (index < 0 || index >= a->numberOfButtons()) fail("the alert on screen has no button " + std::to_string(index));
        a->userClickButtonInternal(index);
    } else if (auto s = std::dynamic_pointer_cast<UIActionSheet>(top)) {
        if (index < 0 || index >= s->numberOfButtons()) fail("the sheet on screen has no button " + std::to_string(index));
        s->userClickButtonInternal(index);
    }
    settle();
}

void Driver::pickMenuItem(const std::string& title) {
    settle();
    auto menu = UIMenuController::sharedMenuController();
    // A hidden menu fails by itself, which keeps that case apart from a title the menu does not
    // show.
    if (!menu->isMenuVisible()) fail("no edit menu is on screen");
    if (!menu->pickInternal(title)) fail("the edit menu shows no item \"" + title + "\"");
    settle();
}

void Driver::typeInAlert(size_t fieldIndex, const std::string& text) {
    auto a = topAlert();
    // topAlert() also finds an alert that lies under a sheet, so it must be compared with the top
    // dialog.
    if (!a || UIDialogStack::top() != a) fail("can't type into an alert: no alert is on top");
    auto f = a->textFieldAtIndex(fieldIndex);
    if (!f) fail("the alert on screen has no text field " + std::to_string(fieldIndex));
    type(f, text);
}

// ---- Tables and scrolling ---------------------------------------------------------------------------------

void Driver::tapRow(const std::shared_ptr<UITableView>& table, const NSIndexPath& ip) {
    settle();
    if (!table) fail("can't tap a row: no list");
    if (ip.section >= table->numberOfSections() || ip.row >= table->numberOfRowsInSection(ip.section) || ip.row < 0 ||
        ip.section < 0)
        fail("the list has no row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    // The list itself must be within reach before it is scrolled, so a covered list fails without
    // moving.
    reach(table, "tap a row of");
    // Scrolls just when the row has no cell or its cell can't be seen, so a visible row is tapped
    // where it stands.
    if (!table->cellForRowAtIndexPath(ip) || !Snapshot::isVisible(*table->cellForRowAtIndexPath(ip)))
        table->scrollToRowAtIndexPath(ip, UITableViewScrollPosition::None, false);
    settle();
    // Fetched again, because scrolling and layout may have created the cell or changed which one
    // shows the row.
    auto cell = table->cellForRowAtIndexPath(ip);
    if (!cell) fail("the list's row " + std::to_string(ip.section) + "." + std::to_string(ip.row) + " is not shown");
    // Touches the middle of the cell's visible part, so a button lying there would take the tap.
    tap(cell);
}

void Driver::tapItem(const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& ip) {
    settle();
    if (!cv) fail("can't tap an item: no grid");
    // The section is checked first, so items are not counted for a section that does not exist.
    if (ip.section < 0 || ip.section >= cv->numberOfSections() || ip.row < 0 ||
        ip.row >= cv->numberOfItemsInSection(ip.section))
        fail("the grid has no item " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    reach(cv, "tap an item of");
    // Works as in tapRow(): scroll if needed, settle, then fetch the cell again.
    if (!cv->cellForItemAtIndexPath(ip) || !Snapshot::isVisible(*cv->cellForItemAtIndexPath(ip)))
        cv->scrollToItemAtIndexPath(ip, UICollectionViewScrollPositionNone, false);
    settle();
    auto cell = cv->cellForItemAtIndexPath(ip);
    if (!cell) fail("the grid's item " + std::to_string(ip.section) + "." + std::to_string(ip.row) + " is not shown");
    tap(cell);
}

void Driver::tapCell(const Query& q) {
    auto v = get(q);
    // Starts at the match itself and climbs to the nearest table cell. The tap then goes to the
    // middle of that row, not to the matched view.
    for (auto c = v; c; c = c->superview())
        if (std::dynamic_pointer_cast<UITableViewCell>(c)) {
            tap(c);
            return;
        }
    fail(Snapshot::lineFor(*v) + " is not in a row of a list");
}

void Driver::swipeToDelete(const std::shared_ptr<UITableView>& table, const NSIndexPath& ip, bool confirm) {
    settle();
    if (!table) fail("can't swipe a row: no list");
    reach(table, "swipe a row of");
    if (!table->userSwipeToDeleteInternal(ip))
        fail("the row " + std::to_string(ip.section) + "." + std::to_string(ip.row) +
             (table->commitsEditingInternal() ? " cannot be swiped open to a delete button"
                                              : " cannot be swiped open: its list deletes no rows"));
    settle();
    // Without confirm the row stays swiped open, so a test can look at the delete button or leave
    // it alone.
    if (!confirm) return;
    // Read after settling, since the button must still be there to be tapped. The tap passes
    // reach() like others.
    auto cell = table->cellForRowAtIndexPath(ip);
    if (!cell || !cell->deleteButtonInternal()) fail("the row's delete button is gone");
    tap(cell->deleteButtonInternal());
}

void Driver::pullToRefresh(const std::shared_ptr<UITableView>& table) {
    settle();
    if (!table) fail("can't pull: no list");
    reach(table, "pull");
    std::shared_ptr<UIRefreshControl> refresh;
    // The refresh control is looked for among the list's direct subviews; if there were several,
    // the last would be used.
    for (auto& s : table->subviews())
        if (auto r = std::dynamic_pointer_cast<UIRefreshControl>(s)) refresh = r;
    if (!refresh) fail("the list can't be pulled to refresh");
    // Names the scroll view's own delegate() explicitly, because the dragging calls below belong
    // to that delegate.
    auto d = table->UIScrollView::delegate();
    const CGPoint rest = table->contentOffset();
    // Keeps the order of a real pull: dragging begins, the list moves past its top, the refresh
    // starts, dragging ends, and the list returns.
    if (d) d->scrollViewWillBeginDragging(*table);
    // Goes 60 points beyond the resting place at the top: with a top inset of 64, y becomes -124
    // and later returns to -64.
    table->setContentOffset(CGPoint{rest.x, -table->contentInset().top - 60});
    refresh->userPulledInternal();
    if (d) d->scrollViewDidEndDragging(*table, false);
    // The list ends at its top even if it was scrolled down before; just the x of the old offset
    // is kept.
    table->setContentOffset(CGPoint{rest.x, -table->contentInset().top});
    settle();
}

// The offset is the place to scroll to, not a distance. The view's own drag handling is used,
// after the same checks as for a touch.
void Driver::scroll(const std::shared_ptr<UIView>& view, CGPoint offset) {
    auto sv = std::dynamic_pointer_cast<UIScrollView>(view);
    if (!sv) fail("can't scroll: it is not a view that scrolls");
    reach(sv, "scroll");
    if (!sv->isScrollEnabled()) fail(Snapshot::lineFor(*sv) + " does not scroll (scrolling is off)");
    sv->userDragToInternal(offset);
    settle();
}

void Driver::swipePage(const std::shared_ptr<UIView>& view, int pages) {
    settle();
    auto sv = std::dynamic_pointer_cast<UIScrollView>(view);
    if (!sv) fail("can't swipe: it is not a view that scrolls");
    const CGPoint o = sv->contentOffset();
    // One page is the view's width: at x 320 in a view 320 wide, 1 page leads to 640 and -1 back
    // to 0. The y stays.
    scroll(sv, CGPoint{o.x + pages * sv->bounds().width(), o.y});
}

void Driver::scrollToEnd(const std::shared_ptr<UITableView>& table) {
    if (!table) fail("can't scroll to the end: no list");
    // Goes through scroll(), so a list that is covered or has scrolling off fails.
    scroll(table, table->maximumContentOffset());
}

void Driver::tapIndex(const std::shared_ptr<UITableView>& table, const std::string& title) {
    reach(table, "tap the index of");
    // The title is looked up in the index by the list itself, and a false answer means that it
    // shows no such entry.
    if (!table->userTapIndexInternal(title)) fail("the list's side index shows no \"" + title + "\"");
    settle();
}

// ---- Navigation --------------------------------------------------------------------------------------------

namespace {
std::shared_ptr<UITabBarController> shownTabs(const std::shared_ptr<UIWindow>& w) {
    if (!w) return nullptr;
    std::shared_ptr<UITabBarController> found;
    // Follows what is on screen from the root controller down, first to a presented controller and
    // otherwise to the child shown. With tab bars inside one another, the innermost is the result.
    for (auto vc = w->rootViewController(); vc;) {
        if (auto p = vc->presentedViewController()) {
            // A presented controller hides the tab bar beneath it, so that one is forgotten; the
            // presented one may still bring its own.
            found = nullptr;
            vc = p;
            continue;
        }
        if (auto t = std::dynamic_pointer_cast<UITabBarController>(vc)) found = t;
        vc = vc->shownChildInternal();
    }
    return found;
}
} // namespace

void Driver::tapTab(const std::string& title) {
    settle();
    auto tabs = shownTabs(window());
    if (!tabs) fail("can't tap the tab \"" + title + "\": no tab bar is on screen");
    auto& items = tabs->tabBar()->items();
    // The first tab with the title is taken, and the rest is left to the overload by index.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->title() == title) {
            tapTab(i);
            return;
        }
    fail("no tab is titled \"" + title + "\"");
}

void Driver::tapTab(size_t index) {
    settle();
    auto tabs = shownTabs(window());
    if (!tabs) fail("can't tap a tab: no tab bar is on screen");
    // Tapping the real button sends the tap through reach(), so a hidden or covered tab bar fails
    // as it would for a person.
    auto button = tabs->tabBar()->buttonAtIndex(index);
    if (!button) fail("the tab bar has no tab " + std::to_string(index));
    tap(button);
}

void Driver::back() {
    settle();
    auto leaf = topController();
    auto nav = leaf ? leaf->navigationController() : nullptr;
    if (!nav) fail("can't go back: the screen has no navigation bar to go back with");
    auto top = nav->topViewController();
    // A button of the screen's own at the left comes before the back button. It is tapped whatever
    // it does, so a Cancel button there counts as going back.
    if (auto left = top->navigationItem()->leftBarButtonItem()) {
        tap(left->barViewInternal());
        return;
    }
    // Tried just when the screen has no left button of its own.
    if (auto b = nav->navigationBar()->backButton()) {
        tap(b);
        return;
    }
    fail("can't go back: the screen's bar shows neither a button at its left nor a back button");
}

void Driver::dragBack(double distance) {
    auto w = window();
    if (!w) fail("can't drag back: no window is on screen");
    double y = w->bounds().midY();
    // Starts 10 points from the left edge at mid height and moves right in 5 steps: a distance of
    // 200 ends at x 210. Whether the screen goes back is up to the recognisers that take the drag.
    drag(CGPoint{10, y}, CGPoint{10 + distance, y}, 5);
}

// ---- Inspection ------------------------------------------------------------------------------------------------

std::shared_ptr<UIViewController> Driver::topController() const { return leafOf(window()); }

// The controllers come from the navigation controller around the visible screen; without one the
// list is empty, not an error.
std::vector<std::shared_ptr<UIViewController>> Driver::navigationStack() const {
    auto leaf = topController();
    auto nav = leaf ? leaf->navigationController() : nullptr;
    return nav ? nav->viewControllers() : std::vector<std::shared_ptr<UIViewController>>{};
}

std::vector<std::shared_ptr<UIView>> Driver::dialogs() const { return UIDialogStack::dialogs(); }

// Searches from the top down, so an alert is found even while a sheet lies over it. A caller that
// needs it on top must compare it with the top dialog.
std::shared_ptr<UIAlertView> Driver::topAlert() const {
    auto d = UIDialogStack::dialogs();
    for (auto it = d.rbegin(); it != d.rend(); ++it)
        if (auto a = std::dynamic_pointer_cast<UIAlertView>(*it)) return a;
    return nullptr;
}

// Searches like topAlert(), so the sheet found may have an alert over it.
std::shared_ptr<UIActionSheet> Driver::topSheet() const {
    auto d = UIDialogStack::dialogs();
    for (auto it = d.rbegin(); it != d.rend(); ++it)
        if (auto s = std::dynamic_pointer_cast<UIActionSheet>(*it)) return s;
    return nullptr;
}

std::vector<std::shared_ptr<ProgressOverlay>> Driver::overlays() const {
    std::vector<std::shared_ptr<ProgressOverlay>> out;
    // A std::function, because the walk has to call itself by name.
    std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& v) {
        // Overlays already on their way out are left out. Visibility is not checked, and subviews
        // of an overlay are still walked.
        if (auto o = std::dynamic_pointer_cast<ProgressOverlay>(v); o && !o->isHiding()) out.push_back(o);
        for (auto& c : v->subviews()) walk(c);
    };
    // Walks the key window alone; the dialogs are not searched.
    if (auto w = window()) walk(w);
    return out;
}

// Answers without settling, so work still waiting in the main loop is not reflected yet.
bool Driver::keyboardVisible() const { return Keyboard::shared()->isVisible(); }
std::vector<AnimationLogEntry> Driver::animations() const { return AnimationLog::entries(); }
std::vector<std::string> Driver::openedURLs() const { return UIApplication::sharedApplication()->openedURLs(); }

} // namespace platform::ui
