#include "Platform/ui/HTMLNesting.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::ui {
namespace {

// What the tree builder does with an element, as far as depth goes.
enum NestingKind : unsigned {
    kVoid = 1u << 0,          // holds nothing
    kRawText = 1u << 1,       // holds only text, up to its own end tag
    kFormatting = 1u << 2,    // opened again after an early close
    kMarker = 1u << 3,        // its end forgets the formatting closed inside it
    kScope = 1u << 4,         // bounds the default scope
    kButtonScope = 1u << 5,   // bounds the button scope too (button)
    kListScope = 1u << 6,     // bounds the list item scope too (ol, ul)
    kTableScope = 1u << 7,    // bounds the table scope (html, table, template)
    kSpecial = 1u << 8,       // a block that stops the formatting end tags and list items
    kAddressDivP = 1u << 9,   // special, but a list item's start looks past it
    kClosesP = 1u << 10,      // its start ends an open paragraph
    kHeading = 1u << 11,
    kBreakout = 1u << 12,     // ends foreign (svg, math) content
    kIntegration = 1u << 13,  // foreign element whose children are HTML again
};

struct NamedKind {
    std::string_view name;
    unsigned kind;
};

constexpr unsigned kSpecialBlock = kSpecial | kClosesP | kBreakout;
constexpr std::array kNestingKinds{
    NamedKind{"a", kFormatting},
    NamedKind{"address", kSpecial | kClosesP | kAddressDivP},
    NamedKind{"applet", kSpecial | kScope | kMarker},
    NamedKind{"area", kSpecial | kVoid},
    NamedKind{"article", kSpecial | kClosesP},
    NamedKind{"aside", kSpecial | kClosesP},
    NamedKind{"b", kFormatting | kBreakout},
    NamedKind{"base", kSpecial | kVoid},
    NamedKind{"basefont", kSpecial | kVoid},
    NamedKind{"bgsound", kSpecial | kVoid},
    NamedKind{"big", kFormatting | kBreakout},
    NamedKind{"blockquote", kSpecialBlock},
    NamedKind{"body", kSpecial | kBreakout},
    NamedKind{"br", kSpecial | kVoid | kBreakout},
    NamedKind{"button", kSpecial | kButtonScope},
    NamedKind{"caption", kSpecial | kScope | kMarker},
    NamedKind{"center", kSpecialBlock},
    NamedKind{"code", kFormatting | kBreakout},
    NamedKind{"col", kSpecial | kVoid},
    NamedKind{"colgroup", kSpecial},
    NamedKind{"dd", kSpecial | kClosesP | kBreakout},
    NamedKind{"desc", kIntegration},
    NamedKind{"details", kSpecial | kClosesP},
    NamedKind{"dialog", kClosesP},
    NamedKind{"dir", kSpecial | kClosesP},
    NamedKind{"div", kSpecialBlock | kAddressDivP},
    NamedKind{"dl", kSpecialBlock},
    NamedKind{"dt", kSpecial | kClosesP | kBreakout},
    NamedKind{"em", kFormatting | kBreakout},
    NamedKind{"embed", kSpecial | kVoid | kBreakout},
    NamedKind{"fieldset", kSpecial | kClosesP},
    NamedKind{"figcaption", kSpecial | kClosesP},
    NamedKind{"figure", kSpecial | kClosesP},
    NamedKind{"font", kFormatting},
    NamedKind{"footer", kSpecial | kClosesP},
    NamedKind{"foreignobject", kIntegration},
    NamedKind{"form", kSpecial | kClosesP},
    NamedKind{"frame", kSpecial | kVoid},
    NamedKind{"frameset", kSpecial},
    NamedKind{"h1", kSpecialBlock | kHeading},
    NamedKind{"h2", kSpecialBlock | kHeading},
    NamedKind{"h3", kSpecialBlock | kHeading},
    NamedKind{"h4", kSpecialBlock | kHeading},
    NamedKind{"h5", kSpecialBlock | kHeading},
    NamedKind{"h6", kSpecialBlock | kHeading},
    NamedKind{"head", kSpecial | kBreakout},
    NamedKind{"header", kSpecial | kClosesP},
    NamedKind{"hgroup", kSpecial | kClosesP},
    NamedKind{"hr", kSpecial | kVoid | kClosesP | kBreakout},
    NamedKind{"html", kSpecial | kScope | kTableScope},
    NamedKind{"i", kFormatting | kBreakout},
    NamedKind{"iframe", kSpecial | kRawText},
    NamedKind{"image", kVoid},
    NamedKind{"img", kSpecial | kVoid | kBreakout},
    NamedKind{"input", kSpecial | kVoid},
    NamedKind{"isindex", kSpecial},
    NamedKind{"keygen", kSpecial | kVoid},
    NamedKind{"li", kSpecial | kClosesP | kBreakout},
    NamedKind{"link", kSpecial | kVoid},
    NamedKind{"listing", kSpecialBlock},
    NamedKind{"main", kSpecial | kClosesP},
    NamedKind{"marquee", kSpecial | kScope | kMarker},
    NamedKind{"menu", kSpecialBlock},
    NamedKind{"menuitem", kSpecial},
    NamedKind{"meta", kSpecial | kVoid | kBreakout},
    NamedKind{"mi", kIntegration},
    NamedKind{"mn", kIntegration},
    NamedKind{"mo", kIntegration},
    NamedKind{"ms", kIntegration},
    NamedKind{"mtext", kIntegration},
    NamedKind{"nav", kSpecial | kClosesP},
    NamedKind{"nobr", kFormatting | kBreakout},
    NamedKind{"noembed", kSpecial | kRawText},
    NamedKind{"noframes", kSpecial | kRawText},
    NamedKind{"noscript", kSpecial},
    NamedKind{"object", kSpecial | kScope | kMarker},
    NamedKind{"ol", kSpecialBlock | kListScope},
    NamedKind{"p", kSpecialBlock | kAddressDivP},
    NamedKind{"param", kSpecial | kVoid},
    NamedKind{"plaintext", kSpecial | kClosesP},
    NamedKind{"pre", kSpecialBlock},
    NamedKind{"s", kFormatting | kBreakout},
    NamedKind{"script", kSpecial | kRawText},
    NamedKind{"section", kSpecial | kClosesP},
    NamedKind{"select", kSpecial},
    NamedKind{"small", kFormatting | kBreakout},
    NamedKind{"source", kSpecial | kVoid},
    NamedKind{"strike", kFormatting | kBreakout},
    NamedKind{"strong", kFormatting | kBreakout},
    NamedKind{"style", kSpecial | kRawText},
    NamedKind{"summary", kSpecial | kClosesP},
    NamedKind{"table", kSpecial | kScope | kTableScope | kBreakout},
    NamedKind{"tbody", kSpecial},
    NamedKind{"td", kSpecial | kScope | kMarker},
    NamedKind{"template", kSpecial | kScope | kTableScope | kMarker},
    NamedKind{"textarea", kSpecial | kRawText},
    NamedKind{"tfoot", kSpecial},
    NamedKind{"th", kSpecial | kScope | kMarker},
    NamedKind{"thead", kSpecial},
    NamedKind{"title", kSpecial | kRawText},
    NamedKind{"tr", kSpecial},
    NamedKind{"track", kSpecial | kVoid},
    NamedKind{"tt", kFormatting | kBreakout},
    NamedKind{"u", kFormatting | kBreakout},
    NamedKind{"ul", kSpecialBlock | kListScope},
    NamedKind{"wbr", kSpecial | kVoid},
    NamedKind{"xmp", kSpecial | kRawText | kClosesP},
};

static_assert(std::is_sorted(kNestingKinds.begin(), kNestingKinds.end(),
                             [](const NamedKind& a, const NamedKind& b) { return a.name < b.name; }));

unsigned nestingKindOf(std::string_view name) {
    auto it = std::lower_bound(kNestingKinds.begin(), kNestingKinds.end(), name,
                               [](const NamedKind& entry, std::string_view n) { return entry.name < n; });
    return it != kNestingKinds.end() && it->name == name ? it->kind : 0u;
}

bool nestingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool nestingLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char nestingLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct Tag {
    std::string name; // lower case
    bool end = false;
    bool selfClosing = false;
    size_t start = 0; // the '<'
    size_t next = 0;  // just past the '>'
    size_t attributes = 0;
};

// One element the tree builder holds open. Each entry knows the nearest entry at or
// below it of each kind that bounds a search, so every question is answered at once.
struct OpenElement {
    std::string name;
    std::string attributes; // as written, for formatting elements
    unsigned kind = 0;
    bool foreign = false;
    int scope = -1;       // bounds the default scope
    int buttonScope = -1; // default scope or button
    int listScope = -1;   // default scope, ol or ul
    int tableScope = -1;  // html, table, template
    int special = -1;
    int listStop = -1; // special other than address, div, p
};

class NestingScan {
public:
    NestingScan(std::string_view html, size_t maxDepth, size_t maxAttributes, size_t maxTags)
        : html_(html), maxDepth_(maxDepth), maxAttributes_(maxAttributes), maxTags_(maxTags) {
        frames_.emplace_back();
    }

    size_t run() {
        size_t at = 0;
        while (at < html_.size()) {
            const size_t lt = html_.find('<', at);
            if (lt != at) reopenFormatting(); // text: the parser opens again what was closed early
            if (lt == std::string_view::npos) break;
            at = lt + 1;
            if (at >= html_.size()) break;
            const char c = html_[at];
            if (c == '!' || c == '?') {
                at = skipMarkup(lt);
                continue;
            }
            if (c == '/' && at + 1 < html_.size() && !nestingLetter(html_[at + 1])) {
                // "</>" is dropped, "</3" and the like are a comment
                at = html_[at + 1] == '>' ? at + 2 : skipTo(at, '>');
                continue;
            }
            if (c != '/' && !nestingLetter(c)) continue; // a lone '<' is text
            Tag tag;
            // A tag the page never ends is no element: the parser drops it, but only after
            // reading all of it, its attributes checked each against those before it. It
            // is cut as a tag past the bounds is (the page loses nothing by it).
            if (!readTag(lt, tag)) return tag.start;
            if (tag.attributes > maxAttributes_ || ++tags_ > maxTags_) return tag.start;
            at = tag.next;
            if (tag.end) {
                endTag(tag);
                continue;
            }
            const bool rawText = takesRawText(tag.name);
            if (!startTag(tag)) return tag.start;
            // (after a plaintext the page is text, but tags read on as tags count more, not less)
            if (rawText) at = rawTextEnd(tag.next, tag.name);
        }
        return html_.size();
    }

private:
    size_t depth() const { return open_.size() + latent_ + 2; } // html and body above

    bool inForeign() const { return !open_.empty() && open_.back().foreign && !(open_.back().kind & kIntegration); }

    // Whether the parser reads the element's content as text: only where it takes the
    // element at all (a frameset's page and a select drop most tags unread).
    bool takesRawText(const std::string& name) const {
        if (!(nestingKindOf(name) & kRawText) || inForeign() || lastOpen("frameset") >= 0) return false;
        return lastOpen("select") < 0 || name == "script" || name == "textarea";
    }

    const OpenElement* top() const { return open_.empty() ? nullptr : &open_.back(); }
    bool topIs(std::string_view name) const { return !open_.empty() && open_.back().name == name; }

    int lastOpen(const std::string& name) const {
        auto it = openAt_.find(name);
        return it == openAt_.end() || it->second.empty() ? -1 : it->second.back();
    }

    void push(const std::string& name, unsigned kind, bool foreign, std::string attributes = {}) {
        OpenElement e;
        e.name = name;
        e.attributes = std::move(attributes);
        e.kind = kind;
        e.foreign = foreign;
        const OpenElement* below = top();
        const int index = static_cast<int>(open_.size());
        auto pick = [&](bool bounds, int OpenElement::*field) { e.*field = bounds ? index : below ? below->*field : -1; };
        pick(kind & kScope, &OpenElement::scope);
        pick(kind & (kScope | kButtonScope), &OpenElement::buttonScope);
        pick(kind & (kScope | kListScope), &OpenElement::listScope);
        pick(kind & kTableScope, &OpenElement::tableScope);
        pick((kind & kSpecial) != 0, &OpenElement::special);
        pick((kind & kSpecial) && !(kind & kAddressDivP), &OpenElement::listStop);
        openAt_[name].push_back(index);
        if (kind & kMarker) frames_.emplace_back();
        open_.push_back(std::move(e));
    }

    // Pops down to `size` entries. Formatting elements closed on the way stay counted
    // (the parser opens them again), but for the one at `own`, closed by its own tag.
    void popTo(int size, int own = -1) {
        while (static_cast<int>(open_.size()) > std::max(size, 0)) {
            OpenElement& e = open_.back();
            auto& at = openAt_[e.name];
            if (!at.empty()) at.pop_back();
            if (e.kind & kMarker) {
                latent_ -= frames_.back().size();
                frames_.pop_back();
            }
            if ((e.kind & kFormatting) && !e.foreign && static_cast<int>(open_.size()) - 1 != own) {
                // The parser keeps at most three alike (name and attributes) to open again.
                auto& frame = frames_.back();
                const auto alike = std::count_if(frame.begin(), frame.end(), [&](const Latent& l) {
                    return l.name == e.name && l.attributes == e.attributes;
                });
                if (alike < 3) {
                    frame.push_back({e.name, e.attributes});
                    ++latent_;
                }
            }
            open_.pop_back();
        }
    }

    // An end tag (or a start tag acting as one) of a formatting element.
    void endFormatting(const std::string& name) {
        const int index = lastOpen(name);
        if (index < 0) {
            auto& frame = frames_.back();
            auto it = std::find_if(frame.rbegin(), frame.rend(), [&](const Latent& l) { return l.name == name; });
            if (it != frame.rend()) {
                frame.erase(std::next(it).base());
                --latent_;
            }
            return;
        }
        const OpenElement& current = open_.back();
        if (current.scope > index) return; // out of scope: ignored
        // A block inside it: the parser moves the block out and opens a copy of the
        // element in it, which leaves the depth as it was.
        if (current.special > index) return;
        popTo(index, index);
    }

    void endTag(const Tag& tag) {
        if (open_.empty()) return;
        const std::string& name = tag.name;
        const unsigned kind = nestingKindOf(name);
        if (name == "body" || name == "html" || name == "head" || name == "br") return;
        if ((kind & kFormatting) && !inForeign()) {
            endFormatting(name);
            return;
        }
        const int index = lastOpen(name);
        if (index < 0) return;
        const OpenElement& current = open_.back();
        int bound = current.scope;
        if (name == "p") bound = current.buttonScope;
        else if (name == "li") bound = current.listScope;
        else if (name == "table" || name == "tbody" || name == "thead" || name == "tfoot" || name == "tr" ||
                 name == "td" || name == "th" || name == "caption")
            bound = current.tableScope;
        if (bound > index) return; // out of scope: ignored
        popTo(index, index);
    }

    bool inTableMode() const {
        return topIs("table") || topIs("tbody") || topIs("thead") || topIs("tfoot") || topIs("tr");
    }

    // Closes the table's open parts down to the table itself.
    void backToTable() {
        const int table = lastOpen("table");
        if (table >= 0 && open_.back().tableScope == table) popTo(table + 1);
    }

    // A start tag; false when it nests the page too deep.
    bool startTag(const Tag& tag) {
        std::string name = tag.name;
        unsigned kind = nestingKindOf(name);
        if (inForeign()) {
            const bool fontBreaks = name == "font" && tagHasAttribute(tag, {"color", "face", "size"});
            if ((kind & kBreakout) || fontBreaks) {
                while (inForeign()) popTo(static_cast<int>(open_.size()) - 1);
            } else {
                if (tag.selfClosing) return depth() + 1 <= maxDepth_;
                const bool integration = (kind & kIntegration) || name == "title" || name == "annotation-xml";
                push(name, integration ? kIntegration | kScope | kSpecial : 0u, true);
                return depth() <= maxDepth_;
            }
        }
        if (name == "image") { // in HTML, an img
            name = "img";
            kind = nestingKindOf(name);
        }
        if (name == "html" || name == "body" || name == "head") return true;
        if (name == "svg" || name == "math") {
            if (tag.selfClosing) return depth() + 1 <= maxDepth_;
            push(name, 0, true);
            return depth() <= maxDepth_;
        }
        const bool tablePart = name == "caption" || name == "colgroup" || name == "col" || name == "tbody" ||
                               name == "thead" || name == "tfoot" || name == "tr" || name == "td" || name == "th";
        // outside a table (or a template) the parser drops them
        if (tablePart && lastOpen("table") < 0 && lastOpen("template") < 0) return true;
        if (kind & kClosesP) closeParagraph();
        if (name == "li") closeListItem({"li"});
        if (name == "dd" || name == "dt") closeListItem({"dd", "dt"});
        if ((kind & kHeading) && !open_.empty() && (open_.back().kind & kHeading)) popTo(static_cast<int>(open_.size()) - 1);
        if (name == "button") {
            const int index = lastOpen("button");
            if (index >= 0 && open_.back().scope < index) popTo(index);
        }
        if (name == "option" || name == "optgroup") {
            if (topIs("option")) popTo(static_cast<int>(open_.size()) - 1);
            // in a select one group ends the other; elsewhere groups nest
            if (name == "optgroup" && topIs("optgroup") && lastOpen("select") >= 0)
                popTo(static_cast<int>(open_.size()) - 1);
        }
        if (name == "rb" || name == "rp" || name == "rt" || name == "rtc") {
            const int ruby = lastOpen("ruby");
            if (ruby >= 0 && open_.back().scope < ruby && (topIs("rb") || topIs("rp") || topIs("rt") || topIs("rtc")))
                popTo(static_cast<int>(open_.size()) - 1);
        }
        if (name == "select") {
            const int index = lastOpen("select");
            if (index >= 0) {
                popTo(index);
                return true;
            }
        }
        if (name == "a" || name == "nobr") endFormatting(name);
        if (name == "table" && inTableMode()) {
            const int table = lastOpen("table");
            if (table >= 0 && open_.back().tableScope == table) popTo(table);
        }
        if (name == "caption" || name == "colgroup" || name == "tbody" || name == "thead" || name == "tfoot") {
            if (inTableMode()) backToTable();
        }
        if (name == "col") {
            if (inTableMode() && !topIs("table")) backToTable();
            if (topIs("table")) push("colgroup", nestingKindOf("colgroup"), false);
        }
        if (name == "tr") {
            if (topIs("tr")) popTo(static_cast<int>(open_.size()) - 1);
            if (topIs("table")) push("tbody", nestingKindOf("tbody"), false);
        }
        if (name == "td" || name == "th") {
            const int cell = std::max(lastOpen("td"), lastOpen("th"));
            if (cell >= 0 && open_.back().tableScope < cell) popTo(cell);
            if (topIs("table")) push("tbody", nestingKindOf("tbody"), false);
            if (topIs("tbody") || topIs("thead") || topIs("tfoot")) push("tr", nestingKindOf("tr"), false);
        }
        if (!(kind & kClosesP)) reopenFormatting();
        if (kind & (kVoid | kRawText)) return depth() + 1 <= maxDepth_;
        push(name, kind, false, (kind & kFormatting) ? attributesOf(tag) : std::string());
        return depth() <= maxDepth_;
    }

    // The formatting elements closed early in the current cell (or page) open again
    // where the parser is, as it does before text and inline tags; the depth stays.
    void reopenFormatting() {
        if (inForeign() || frames_.back().empty()) return;
        auto reopened = std::move(frames_.back());
        frames_.back().clear();
        latent_ -= reopened.size();
        for (auto& l : reopened) push(l.name, nestingKindOf(l.name), false, std::move(l.attributes));
    }

    std::string attributesOf(const Tag& tag) const {
        const size_t from = tag.start + 1 + tag.name.size();
        return from < tag.next ? std::string(html_.substr(from, tag.next - from)) : std::string();
    }

    void closeParagraph() {
        const int index = lastOpen("p");
        if (index >= 0 && open_.back().buttonScope < index) popTo(index);
    }

    void closeListItem(std::initializer_list<const char*> names) {
        int index = -1;
        for (const char* n : names) index = std::max(index, lastOpen(n));
        if (index >= 0 && open_.back().listStop == index) popTo(index);
    }

    bool tagHasAttribute(const Tag& tag, std::initializer_list<std::string_view> names) const {
        std::string text(html_.substr(tag.start, tag.next - tag.start));
        for (char& c : text) c = nestingLower(c);
        for (auto n : names) {
            for (size_t at = text.find(n); at != std::string::npos; at = text.find(n, at + 1))
                if (at > 0 && nestingSpace(text[at - 1])) return true;
        }
        return false;
    }

    size_t skipTo(size_t from, char c) const {
        const size_t at = html_.find(c, from);
        return at == std::string_view::npos ? html_.size() : at + 1;
    }

    // A comment, doctype or other markup declaration starting at `lt`.
    size_t skipMarkup(size_t lt) const {
        if (html_.substr(lt, 4) == "<!--") {
            size_t from = lt + 4;
            if (from < html_.size() && html_[from] == '>') return from + 1;
            if (html_.substr(from, 2) == "->") return from + 2;
            const size_t end = html_.find("-->", from);
            return end == std::string_view::npos ? html_.size() : end + 3;
        }
        return skipTo(lt + 2, '>');
    }

    // Reads the tag at `lt`; false when the page ends inside it.
    bool readTag(size_t lt, Tag& tag) const {
        size_t i = lt + 1;
        tag.start = lt;
        if (html_[i] == '/') {
            tag.end = true;
            ++i;
        }
        while (i < html_.size() && !nestingSpace(html_[i]) && html_[i] != '/' && html_[i] != '>') tag.name += nestingLower(html_[i++]);
        while (i < html_.size()) {
            const char c = html_[i];
            if (c == '>') {
                tag.next = i + 1;
                return true;
            }
            if (c == '/') {
                tag.selfClosing = i + 1 < html_.size() && html_[i + 1] == '>';
                ++i;
                continue;
            }
            if (nestingSpace(c)) {
                ++i;
                continue;
            }
            // an attribute: its name, then perhaps "=" and a value
            ++tag.attributes;
            while (i < html_.size() && !nestingSpace(html_[i]) && html_[i] != '/' && html_[i] != '>' && html_[i] != '=') ++i;
            while (i < html_.size() && nestingSpace(html_[i])) ++i;
            if (i >= html_.size() || html_[i] != '=') continue;
            ++i;
            while (i < html_.size() && nestingSpace(html_[i])) ++i;
            if (i >= html_.size()) return false;
            if (html_[i] == '"' || html_[i] == '\'') {
                const size_t close = html_.find(html_[i], i + 1);
                if (close == std::string_view::npos) return false;
                i = close + 1;
            } else {
                while (i < html_.size() && !nestingSpace(html_[i]) && html_[i] != '>') ++i;
            }
        }
        return false;
    }

    // Where the text of a raw-text element ends: at its own end tag, else the page's end.
    size_t rawTextEnd(size_t from, const std::string& name) const {
        for (size_t at = html_.find("</", from); at != std::string_view::npos; at = html_.find("</", at + 2)) {
            size_t i = at + 2;
            size_t k = 0;
            while (k < name.size() && i + k < html_.size() && nestingLower(html_[i + k]) == name[k]) ++k;
            if (k < name.size() || i + k >= html_.size()) continue;
            const char after = html_[i + k];
            if (nestingSpace(after) || after == '/' || after == '>') return at;
        }
        return html_.size();
    }

    std::string_view html_;
    size_t maxDepth_;
    size_t maxAttributes_;
    size_t maxTags_;
    size_t tags_ = 0;
    std::vector<OpenElement> open_;
    std::unordered_map<std::string, std::vector<int>> openAt_;
    // Formatting elements closed early, by the marker (cell, caption, object…) they
    // were closed in; the document's own first.
    struct Latent {
        std::string name;
        std::string attributes;
    };
    std::vector<std::vector<Latent>> frames_;
    size_t latent_ = 0;
};

} // namespace

size_t HTMLNesting::lengthWithin(std::string_view html, size_t maxDepth, size_t maxAttributes, size_t maxTags) {
    return NestingScan(html, maxDepth, maxAttributes, maxTags).run();
}

} // namespace platform::ui
