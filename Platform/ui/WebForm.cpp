/*
 * Turns the form elements of a gumbo parse tree into WebFormControl records, and a form's entries
 * into the request that sends them. The reader works during the caller's walk of the tree: takes
 * decides whether an element is its own, and controlOf builds the record from the element's
 * attributes and children. The form being read is kept in members that takes sets around readForm,
 * and counted copies them into the control, so a control belongs to whichever form is open when it
 * is read. The WebForm functions keep no state and work on finished records.
 */
#include "Platform/ui/WebForm.h"

#include "Platform/net/HTTPEngine.h"
#include "Platform/net/URLRequest.h"
#include "Platform/ui/WebDocument.h"

#include <gumbo.h>

#include <cctype>

namespace platform::ui {
namespace {

// How deep under a label the reader looks for its check box or radio button.
constexpr int kMaxLabelDepth = 8;

// Null means the attribute is absent; one written without a value gives an empty string. Callers
// rely on the difference for flags and for default values.
const char* formAttribute(const GumboElement& element, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

std::string formLower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 0x7F may be, hence the
    // cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text cut to the limit, at the start of a UTF-8 character.
std::string formCut(std::string text) {
    if (text.size() <= WebForm::kMaxTextBytes) return text;
    // The text is longer than the limit here, so text[end] exists. A three-byte character starting
    // at 65535 has a continuation byte at 65536; end steps back to 65535 and the whole character
    // is dropped.
    size_t end = WebForm::kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// An absent attribute and an empty one both give an empty string; where they must differ, the
// callers ask formAttribute instead.
std::string formValueOf(const GumboElement& element, const char* name) {
    const char* value = formAttribute(element, name);
    return value ? formCut(value) : std::string();
}

std::string formTypeOf(const GumboElement& element) {
    const char* type = formAttribute(element, "type");
    // A missing type becomes the empty string, which counts as a text input and as a submitting
    // button. " CheckBox " becomes "checkbox", so later comparisons can be exact.
    std::string lowered = formLower(type ? type : "");
    while (!lowered.empty() && lowered.back() == ' ') lowered.pop_back();
    while (!lowered.empty() && lowered.front() == ' ') lowered.erase(0, 1);
    return lowered;
}

// The text of a text area's or option's text children, as the page writes it.
std::string formRawText(const GumboNode* node) {
    std::string text;
    const GumboVector& children = node->v.element.children;
    // Stops adding once the text has passed the limit, so a huge element is not copied whole
    // before formCut trims it.
    for (unsigned i = 0; i < children.length && text.size() <= WebForm::kMaxTextBytes; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
            text += child->v.text.text ? child->v.text.text : "";
    }
    return formCut(std::move(text));
}

// The words of an option: its text, white space collapsed.
std::string formCollapsed(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // White space is only remembered, and written when another character follows. Leading
            // and trailing runs therefore vanish: "  a \n b " gives "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The input types shown as a single-line text field.
bool isTextInputType(const std::string& type) {
    return type.empty() || type == "text" || type == "email" || type == "tel" || type == "number" ||
           type == "search" || type == "url" || type == "date" || type == "time" || type == "datetime-local" ||
           type == "month" || type == "week";
}

// A check box or radio button under the node (a label's).
const GumboNode* checkableUnder(const GumboNode* node, int depth) {
    // The node asked about is depth 0. The search is depth first, so the first box in document
    // order wins.
    if (depth > kMaxLabelDepth || node->type != GUMBO_NODE_ELEMENT) return nullptr;
    const GumboElement& element = node->v.element;
    if (element.tag == GUMBO_TAG_INPUT) {
        const std::string type = formTypeOf(element);
        if (type == "checkbox" || type == "radio") return node;
    }
    for (unsigned i = 0; i < element.children.length; ++i)
        if (auto* found = checkableUnder(static_cast<const GumboNode*>(element.children.data[i]), depth + 1)) return found;
    return nullptr;
}

bool isCheckable(const WebFormControl& control) {
    return control.kind == WebFormControl::Kind::Checkbox || control.kind == WebFormControl::Kind::Radio;
}

bool goesSomewhereOnClick(const GumboElement& element) {
    const char* onclick = formAttribute(element, "onclick");
    return onclick && WebDocument::scriptedLocation(onclick).has_value();
}

} // namespace

bool WebForm::sameRadioGroup(const WebFormControl& a, const WebFormControl& b) {
    // Radio buttons without a name never form a group, so each keeps its own state. Buttons
    // outside a form all have form 0 and can group with one another by name.
    return a.kind == WebFormControl::Kind::Radio && b.kind == WebFormControl::Kind::Radio && !a.name.empty() &&
           a.name == b.name && a.form == b.form;
}

bool WebForm::blocksImplicitSubmission(const WebFormControl& control) {
    // Kind::Text covers each type isTextInputType accepts, such as email or date. A text area does
    // not count.
    return control.kind == WebFormControl::Kind::Text || control.kind == WebFormControl::Kind::Password;
}

void WebForm::keepOneRadioOnPerGroup(const std::vector<WebFormControl*>& controls) {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i]->checked || controls[i]->kind != WebFormControl::Kind::Radio) continue;
        // A button goes off when a later one of its group is on. With A, B and C all on, A yields
        // to B, B yields to C, and C has nothing after it and stays on.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[j]->checked && sameRadioGroup(*controls[i], *controls[j])) {
                controls[i]->checked = false;
                break;
            }
        }
    }
}

net::URLRequest WebForm::submission(const std::string& pageURL, const std::string& action, const std::string& method,
                                    const std::vector<WebFormEntry>& entries) {
    net::HTTPEngine::Parameters parameters;
    for (const auto& entry : entries) {
        // A text's line breaks go as CR LF, whichever the person typed.
        std::string value;
        for (size_t i = 0; i < entry.value.size(); ++i) {
            const char c = entry.value[i];
            if (c == '\r' || c == '\n') {
                value += "\r\n";
                // Skips the LF of a CR LF pair, which would otherwise count as a second break:
                // "a\r\nb\nc" becomes "a\r\nb\r\nc".
                if (c == '\r' && i + 1 < entry.value.size() && entry.value[i + 1] == '\n') ++i;
            } else {
                value += c;
            }
        }
        parameters.emplace_back(entry.name, std::move(value));
    }
    const std::string encoded = net::HTTPEngine::formEncode(parameters);
    std::string url = WebDocument::resolve(pageURL, action);
    // The fragment must go before a query is attached, or the encoded form would land behind the
    // '#'. When there is none, find gives npos and substr keeps the whole URL.
    url = url.substr(0, url.find('#'));
    net::URLRequest request;
    // The comparison is exact, and any other method is sent as GET. For GET, "/s?x=1#top" with q=a
    // becomes "/s?q=a"; a POST keeps the action's own query.
    if (method == "POST") {
        request = net::URLRequest::requestWithURL(url);
        request.httpMethod = "POST";
        request.httpBody = encoded;
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    } else {
        // The form takes the place of the action's own query.
        request = net::URLRequest::requestWithURL(url.substr(0, url.find('?')) + "?" + encoded);
    }
    return request;
}

bool WebFormReader::takes(const GumboInternalNode* node, bool unseen, const std::function<void()>& readForm,
                          std::optional<WebFormControl>& control) {
    // Cleared first, so a true result with an empty control means the element was taken but there
    // is nothing to show or send, and never a leftover from an earlier call.
    control.reset();
    if (!node || node->type != GUMBO_NODE_ELEMENT) return false;
    const GumboElement& element = node->v.element;
    switch (element.tag) {
    case GUMBO_TAG_FORM: {
        if (unseen) return false;
        // The outer form's state is put back after readForm, so controls following the inner form
        // belong to the outer one again, or to none. forms_ is not put back, which keeps numbers
        // unique: after form 2 inside form 1, the next is 3.
        const size_t form = form_;
        std::string action = std::move(action_), method = std::move(method_);
        form_ = ++forms_;
        action_ = formValueOf(element, "action");
        method_ = formLower(formValueOf(element, "method")) == "post" ? "POST" : "GET";
        readForm();
        form_ = form;
        action_ = std::move(action);
        method_ = std::move(method);
        return true;
    }
    case GUMBO_TAG_INPUT: {
        // Buttons that only run a script are the document's to read, and so is one whose
        // click handler goes somewhere (a link).
        const std::string type = formTypeOf(element);
        if (type == "button" || type == "reset" || goesSomewhereOnClick(element)) return false;
        control = controlOf(node, unseen);
        return true;
    }
    case GUMBO_TAG_BUTTON: {
        const std::string type = formTypeOf(element);
        if ((!type.empty() && type != "submit") || goesSomewhereOnClick(element)) return false;
        control = controlOf(node, unseen);
        return true;
    }
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
        control = controlOf(node, unseen);
        return true;
    case GUMBO_TAG_LABEL:
        // A label without a check box or radio button is left to the caller. This test also
        // guarantees that checkableInLabel finds a box.
        if (unseen || !checkableUnder(node, 0)) return false;
        control = checkableInLabel(node);
        return true;
    default:
        return false;
    }
}

std::optional<WebFormControl> WebFormReader::counted(WebFormControl control) {
    // controls_ is never reset, so the limit holds for the reader's whole life. Controls that
    // controlOf rejects do not use it up, while hidden ones do.
    if (controls_ >= WebForm::kMaxControls) return std::nullopt;
    ++controls_;
    control.form = form_;
    control.action = action_;
    control.method = method_;
    return control;
}

std::optional<WebFormControl> WebFormReader::checkableInLabel(const GumboInternalNode* label) {
    const GumboNode* box = checkableUnder(label, 0);
    auto control = controlOf(box, false);
    // The words of the whole label replace the title that controlOf put there.
    if (control && isCheckable(*control)) control->label = formCut(textOf_(label));
    return control;
}

std::optional<WebFormControl> WebFormReader::controlOf(const GumboInternalNode* node, bool unseen) {
    const GumboElement& element = node->v.element;
    WebFormControl control;
    control.name = formValueOf(element, "name");
    // Presence alone decides: disabled="false" still disables. The same holds for checked and
    // selected.
    control.disabled = formAttribute(element, "disabled") != nullptr;
    switch (element.tag) {
    case GUMBO_TAG_INPUT: {
        const std::string type = formTypeOf(element);
        control.value = formValueOf(element, "value");
        control.placeholder = formValueOf(element, "placeholder");
        if (type == "hidden") {
            control.kind = WebFormControl::Kind::Hidden;
        } else if (type == "password") {
            control.kind = WebFormControl::Kind::Password;
        } else if (type == "checkbox" || type == "radio") {
            control.kind = type == "radio" ? WebFormControl::Kind::Radio : WebFormControl::Kind::Checkbox;
            // Only a missing value becomes "on"; an explicit value="" stays empty.
            if (!formAttribute(element, "value")) control.value = "on";
            control.checked = formAttribute(element, "checked") != nullptr;
            control.label = formValueOf(element, "title");
        } else if (type == "submit" || type == "image") {
            control.kind = WebFormControl::Kind::Submit;
            control.label = control.value;
            // The fallbacks fill only the label; the value stays as the page wrote it.
            if (control.label.empty()) control.label = formValueOf(element, type == "image" ? "alt" : "title");
            if (control.label.empty()) control.label = "提交";
        } else if (isTextInputType(type)) {
            control.kind = WebFormControl::Kind::Text;
        } else {
            return std::nullopt; // files, colours, ranges: not shown
        }
        break;
    }
    case GUMBO_TAG_BUTTON:
        control.kind = WebFormControl::Kind::Submit;
        control.value = formValueOf(element, "value");
        control.label = formCut(textOf_(node));
        if (control.label.empty()) control.label = "提交";
        break;
    case GUMBO_TAG_TEXTAREA:
        control.kind = WebFormControl::Kind::TextArea;
        control.value = formRawText(node);
        control.placeholder = formValueOf(element, "placeholder");
        break;
    case GUMBO_TAG_SELECT: {
        control.kind = WebFormControl::Kind::Select;
        std::optional<size_t> chosen;
        auto addOption = [&](const GumboNode* option) {
            // Options past the limit are ignored even when marked selected, so the chosen index
            // always lies within the list.
            if (control.options.size() >= WebForm::kMaxOptions) return;
            const GumboElement& o = option->v.element;
            WebFormControl::Option entry;
            entry.text = formCut(formCollapsed(formRawText(option)));
            const char* value = formAttribute(o, "value");
            entry.value = value ? formCut(value) : entry.text;
            // The size before push_back is this option's index. A later selected option overwrites
            // an earlier one, so the last wins.
            if (formAttribute(o, "selected")) chosen = control.options.size();
            control.options.push_back(std::move(entry));
        };
        const GumboVector& children = element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT) continue;
            if (child->v.element.tag == GUMBO_TAG_OPTION) addOption(child);
            // Options are read directly under the list and one level down in a group, in document
            // order.
            if (child->v.element.tag != GUMBO_TAG_OPTGROUP) continue;
            const GumboVector& grouped = child->v.element.children;
            for (unsigned j = 0; j < grouped.length; ++j) {
                const auto* option = static_cast<const GumboNode*>(grouped.data[j]);
                if (option->type == GUMBO_NODE_ELEMENT && option->v.element.tag == GUMBO_TAG_OPTION) addOption(option);
            }
        }
        // A list without options is dropped, which also makes options[selected] valid below.
        if (control.options.empty()) return std::nullopt;
        control.selected = chosen.value_or(0);
        break;
    }
    default:
        return std::nullopt;
    }
    if (unseen) {
        // What the page hides it still sends: a hidden control of a form keeps its value.
        if (form_ == 0 || control.kind == WebFormControl::Kind::Submit) return std::nullopt;
        if (isCheckable(control) && !control.checked) return std::nullopt;
        // The chosen value must be copied before the options are cleared, and the kind changed
        // only after the tests that depend on it.
        if (control.kind == WebFormControl::Kind::Select) control.value = control.options[control.selected].value;
        control.kind = WebFormControl::Kind::Hidden;
        control.options.clear();
    }
    // A hidden input outside a form goes with nothing.
    if (control.kind == WebFormControl::Kind::Hidden && form_ == 0) return std::nullopt;
    return counted(std::move(control));
}

} // namespace platform::ui
