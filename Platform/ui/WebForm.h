#pragma once
// The plain HTML forms of a page, as the stand-in web view shows and sends them: text
// and password inputs, text areas, check boxes, radio buttons, select lists and submit
// buttons (no styling, no script). WebDocument reads a page's controls in document order
// among its other blocks; the web view shows each one as the platform's own input (a
// field, a text view, a switch, a button) and, when a submit button is tapped or the
// return key is pressed in a single-line field, sends the form as a browser does:
//
// - the successful controls in document order, each as name=value: a text, password or
//   hidden input and a text area with their text (a text area's line breaks as CR LF),
//   a ticked check box and the radio button that is on in its group (one form, one
//   name) with its value ("on" when it has none), a select list with its chosen option's
//   value (its text when it has none; the first option when the page chooses none), and
//   the submit button that sent the form when it has a name; a control without a name,
//   or disabled, sends nothing;
// - the return key sends the form as a tap on its first submit button would (nothing
//   when that button is disabled); a form without one goes only when it has no other
//   single-line field (text or password);
// - GET: the action's query replaced by the encoded form; POST: the encoded form as an
//   "application/x-www-form-urlencoded" body, to the action (the page's own address when
//   the form names none).
//
// A radio button is turned on by a tap, which turns the others of its group off, and
// off only that way; of several that the page turns on, the last is on. File inputs,
// reset buttons and script-only buttons are not shown.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GumboInternalNode;

namespace platform::net {
struct URLRequest;
}

namespace platform::ui {

struct WebFormControl {
    enum class Kind { Text, Password, TextArea, Checkbox, Radio, Select, Submit, Hidden };
    Kind kind = Kind::Text;
    std::string name;
    // The initial text of an input or text area; a check box's, radio button's, hidden
    // input's or submit button's value.
    std::string value;
    std::string placeholder;
    // A check box's or radio button's words (its label), a submit button's title.
    std::string label;
    bool checked = false;
    bool disabled = false;
    // A select list's options: value and shown text, and the one chosen.
    struct Option {
        std::string value;
        std::string text;
        bool operator==(const Option&) const = default;
    };
    std::vector<Option> options;
    size_t selected = 0;
    // The form it belongs to, counted from 1 in document order (0: none, never sent), its
    // action as the page writes it and its method ("GET" or "POST").
    size_t form = 0;
    std::string action;
    std::string method = "GET";

    bool operator==(const WebFormControl&) const = default;
};

// What a control sends when its form goes: its current state, as the view holds it.
struct WebFormEntry {
    std::string name;
    std::string value;
};

class WebForm {
public:
    // At most this many controls of a page are read (the rest are left out), and this many
    // options of a select list: each becomes a view or a button of a sheet.
    static constexpr size_t kMaxControls = 200;
    static constexpr size_t kMaxOptions = 100;
    // A text longer than this (a control's initial value, a label) is cut.
    static constexpr size_t kMaxTextBytes = 64 * 1024;

    // The request a form sends: `action` as the page wrote it (resolved against `pageURL`;
    // empty: the page itself), `method` "GET" or "POST", the entries in order.
    // The entries are form-encoded as the HTTP engine encodes its parameters, a text's
    // line breaks as CR LF.
    static net::URLRequest submission(const std::string& pageURL, const std::string& action, const std::string& method,
                                      const std::vector<WebFormEntry>& entries);

    // Whether both are radio buttons of one group: one form, one name (not empty).
    static bool sameRadioGroup(const WebFormControl& a, const WebFormControl& b);
    // Whether the return key in the control is kept from sending a form without a submit
    // button when the form has another such control (a single-line field).
    static bool blocksImplicitSubmission(const WebFormControl& control);
    // Of the radio buttons of a group that are on, all but the last go off: the page's
    // controls, in document order.
    static void keepOneRadioOnPerGroup(const std::vector<WebFormControl*>& controls);
};

// Reads the form controls of a parsed page for WebDocument, which walks the tree and asks
// this reader about each element before reading it as text.
class WebFormReader {
public:
    // The text an element shows (its words, white space collapsed).
    using TextOf = std::function<std::string(const GumboInternalNode* node)>;
    explicit WebFormReader(TextOf textOf) : textOf_(std::move(textOf)) {}

    // Whether the element is a form, or a control the reader takes (then WebDocument
    // reads nothing more of it): for a form, `readForm` reads its contents with the form
    // as the one their controls belong to; for a control, the control to show or send,
    // if any (nullopt for a control the view does not show, or one past the limit).
    bool takes(const GumboInternalNode* node, bool unseen, const std::function<void()>& readForm,
               std::optional<WebFormControl>& control);

private:
    std::optional<WebFormControl> controlOf(const GumboInternalNode* node, bool unseen);
    std::optional<WebFormControl> checkableInLabel(const GumboInternalNode* label);
    std::optional<WebFormControl> counted(WebFormControl control);

    TextOf textOf_;
    size_t forms_ = 0;
    size_t controls_ = 0;
    // The form being read: its number, action and method.
    size_t form_ = 0;
    std::string action_;
    std::string method_ = "GET";
};

} // namespace platform::ui
