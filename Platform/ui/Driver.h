#pragma once
// The driver: acts on the key window as a person would, for tests and for the app's
// own command line. Queries find visible views (in the visible tree, not hidden,
// alpha >= 0.01, not clipped away) by shown text, placeholder, test id, kind or tag.
// Actions throw DriverError (the reason and the snapshot) when a person could not do
// them (hidden, disabled, covered by an overlay or a dialog, outside its parent), and end
// by settling: running what is due now, including what that posts, and laying out.
#include "Platform/Clock.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/Geometry.h"
#include "Platform/ui/Snapshot.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace platform::ui {

class UIView;
class UIWindow;
class UIViewController;
class UITableView;
class UICollectionView;
class UIAlertView;
class UIActionSheet;
class ProgressOverlay;
struct PictureNotes;
class UIImage;

class DriverError : public std::runtime_error {
public:
    DriverError(const std::string& reason, const std::string& snapshot);
    const std::string& reason() const { return reason_; }
    const std::string& snapshot() const { return snapshot_; }

private:
    std::string reason_, snapshot_;
};

class Query {
public:
    // Matches a substring of the text instead of the whole text.
    Query& contains();
    Query& within(const std::shared_ptr<UIView>& view);
    // The n-th match (0 first, in tree order).
    Query& index(size_t n);
    Query& includingHidden();
    // Adds a text condition (for kind queries).
    Query& withText(const std::string& text);

    std::string description() const;

    // The conditions (read by the driver).
    std::optional<std::string> text, placeholder, id;
    // The name of the picture shown, as the snapshot prints it (an image view's image,
    // a button's image= or background image).
    std::optional<std::string> image;
    std::optional<int64_t> tag;
    std::function<bool(const UIView&)> kind;
    std::string kindName;
    bool substring = false, hidden = false;
    std::weak_ptr<UIView> scope;
    bool scoped = false;
    std::optional<size_t> nth;
};

class Driver {
public:
    // ---- Queries ----
    static Query byText(const std::string& text);
    static Query byPlaceholder(const std::string& placeholder);
    // By the name of the picture a view shows, as the snapshot prints it.
    static Query byImage(const std::string& imageName);
    // The picture's name the snapshot prints for the view (what byImage matches): an
    // image view's text, else its image= extra; nothing for a view without one.
    static std::optional<std::string> shownImageName(const UIView& view);
    static Query byId(const std::string& accessibilityIdentifier);
    static Query byTag(int64_t tag);
    template <class T>
    static Query byKind() {
        Query q;
        q.kind = [](const UIView& v) { return dynamic_cast<const T*>(&v) != nullptr; };
        q.kindName = typeid(T).name();
        return q;
    }

    // Exactly one match, else DriverError.
    std::shared_ptr<UIView> get(const Query& q);
    template <class T>
    std::shared_ptr<T> get(const Query& q) {
        auto v = std::dynamic_pointer_cast<T>(get(q));
        if (!v) fail("the view found for " + q.description() + " is not of the kind asked for");
        return v;
    }
    // None gives nullptr; several throw.
    std::shared_ptr<UIView> query(const Query& q);
    std::vector<std::shared_ptr<UIView>> all(const Query& q);
    // Settles and runs the main loop in real time (the clock untouched) until one matches.
    std::shared_ptr<UIView> waitFor(const Query& q, double realSeconds = 5);

    // ---- Touches ----
    // Whether a finger at the view's centre would touch it: shown, enabled and not covered
    // by another view or a dialog (what tap would refuse, without failing).
    bool reachable(const std::shared_ptr<UIView>& view);
    // The view a finger at a point of the view (its own coordinates) touches: the view or
    // one inside it, or, for a view that takes no touches itself, what lies under it
    // there; nullptr when something in front covers that point or the view can't be
    // touched. Touches nothing.
    std::shared_ptr<UIView> touchedAt(const std::shared_ptr<UIView>& view, CGPoint point);
    void tap(const std::shared_ptr<UIView>& view);
    void tap(const Query& q) { tap(get(q)); }
    // A tap at a point of the view (its own coordinates) rather than its centre: an empty
    // spot of a panel whose centre holds a control.
    void tapAt(const std::shared_ptr<UIView>& view, CGPoint point);
    // Two taps at the view's centre (or at `point`, in its coordinates) in quick
    // succession: the second touch carries tap count 2. No time passes between them.
    void doubleTap(const std::shared_ptr<UIView>& view, std::optional<CGPoint> point = std::nullopt);
    void doubleTap(const Query& q) { doubleTap(get(q)); }
    void longPress(const std::shared_ptr<UIView>& view);
    // A tap on the first shown character of the link that shows `text` in a rich-text
    // label (RichTextLabel).
    void tapLink(const std::shared_ptr<UIView>& label, const std::string& text);
    // A held touch: down on a control, out of it, back in, up inside or outside.
    void touchDown(const std::shared_ptr<UIView>& view);
    void dragExit();
    void dragEnter();
    void touchUp(bool inside = true);
    // A finger moving from one window point to another in `steps` moves.
    void drag(CGPoint from, CGPoint to, int steps = 5);

    // ---- Text ----
    // Focuses the input with a tap when needed; one change per grapheme.
    void type(const std::shared_ptr<UIView>& input, const std::string& text);
    void type(const Query& q, const std::string& text) { type(get(q), text); }
    void paste(const std::shared_ptr<UIView>& input, const std::string& text);
    void clear(const std::shared_ptr<UIView>& input);
    // The return key of the first responder.
    void pressReturn();
    // Input-method text: compose keeps the text marked; commit replaces the marked text.
    void compose(const std::shared_ptr<UIView>& input, const std::string& text);
    void commit(const std::shared_ptr<UIView>& input, const std::string& text);

    // ---- Controls ----
    void toggle(const std::shared_ptr<UIView>& uiSwitch);
    void selectSegment(const std::shared_ptr<UIView>& segmentedControl, size_t index);
    // Turns a date picker's wheels to the date: it keeps the date clamped to its earliest
    // and latest date, then sends value-changed.
    void pickDate(const std::shared_ptr<UIView>& datePicker, Date date);
    // Turns a picker view's wheel to the row: chosen, then the delegate's didSelectRow.
    void pickRow(const std::shared_ptr<UIView>& pickerView, int64_t row, int64_t component = 0);
    // Drags a slider's thumb to the value (clamped into its range), in a few moves.
    void slide(const std::shared_ptr<UIView>& slider, float value);

    // ---- Dialogs (the top one) ----
    void pickButton(const std::string& title);
    void pickButton(int64_t index);
    void typeInAlert(size_t fieldIndex, const std::string& text);
    // A shown item of the edit menu (UIMenuController). Every touch given while the menu
    // is up hides it first, as a touch elsewhere does.
    void pickMenuItem(const std::string& title);

    // ---- Tables and scrolling ----
    void tapRow(const std::shared_ptr<UITableView>& table, const NSIndexPath& ip);
    // Taps the cell that holds the view found.
    void tapCell(const Query& q);
    void swipeToDelete(const std::shared_ptr<UITableView>& table, const NSIndexPath& ip, bool confirm = true);
    void pullToRefresh(const std::shared_ptr<UITableView>& table);
    // A drag of the content to `offset` (clamped as a person's drag is).
    void scroll(const std::shared_ptr<UIView>& scrollView, CGPoint offset);
    void scrollToEnd(const std::shared_ptr<UITableView>& table);
    // A sideways drag by one page (the scroll view's width): `pages` 1 moves the content
    // left to the next page (a swipe to the left), −1 right to the one before.
    void swipePage(const std::shared_ptr<UIView>& scrollView, int pages);
    void tapIndex(const std::shared_ptr<UITableView>& table, const std::string& title);
    // Scrolls the item into view when it is not shown, then taps its cell.
    void tapItem(const std::shared_ptr<UICollectionView>& collectionView, const NSIndexPath& ip);

    // ---- Navigation ----
    void tapTab(const std::string& title);
    void tapTab(size_t index);
    // The left bar item of the shown screen, else the navigation bar's back button.
    void back();
    // A drag from the left edge, `distance` points to the right.
    void dragBack(double distance);

    // ---- Inspection ----
    std::shared_ptr<UIWindow> window() const;
    // The controller a person sees (presented, then the shown children of containers).
    std::shared_ptr<UIViewController> topController() const;
    // The navigation stack of the shown screen (empty outside a navigation controller).
    std::vector<std::shared_ptr<UIViewController>> navigationStack() const;
    std::vector<std::shared_ptr<UIView>> dialogs() const;
    std::shared_ptr<UIAlertView> topAlert() const;
    std::shared_ptr<UIActionSheet> topSheet() const;
    // Overlays in the key window that are not hiding, in tree order.
    std::vector<std::shared_ptr<ProgressOverlay>> overlays() const;
    bool keyboardVisible() const;
    std::vector<AnimationLogEntry> animations() const;
    std::vector<std::string> openedURLs() const;

    // ---- Time ----
    // Runs all that is due now, including what it posts, and lays out, until quiet.
    void settle();
    // Moves the manual clock (firing due timers in order), then settles.
    void advance(double seconds);

    std::string snapshot(SnapshotOptions options = {}) const;
    // Settles, then draws the key window as a person sees it into a PNG file at `path`
    // (Renderer); the picture. DriverError when there is no key window or the file
    // cannot be written. `lightBoxes`, when given, receives the names of the pictures the
    // bundle does not have that the screen shows as light boxes.
    std::shared_ptr<UIImage> picture(const std::string& path, std::vector<std::string>* lightBoxes = nullptr);
    // The same, noting what the picture showed (light boxes, cut texts, signs of waiting).
    std::shared_ptr<UIImage> picture(const std::string& path, PictureNotes* notes);

private:
    [[noreturn]] void fail(const std::string& reason) const;
    struct Reach {
        CGPoint point;
        std::shared_ptr<UIView> hit;
    };
    Reach reach(const std::shared_ptr<UIView>& view, const char* action, std::optional<CGPoint> at = std::nullopt);
    void deliverTap(const Reach& r, int tapCount = 1);
    void focus(const std::shared_ptr<UIView>& input);
    bool replace(const std::shared_ptr<UIView>& input, NSRange range, const std::string& text, bool marked);

    struct HeldTouch {
        std::shared_ptr<UIView> hit;
        CGPoint inside, point;
    };
    std::optional<HeldTouch> held_;
};

} // namespace platform::ui
