/*
 * Turns a page's HTML into a flat list of blocks in document order, finds the address a piece of
 * script moves the page to, and resolves references against a page's address. The HTML is first
 * cut by size, then by nesting, attributes and tags, and Gumbo parses what is left into memory
 * held by a ParseMemory. One BlockReader then walks the tree, collecting text in a pending line
 * that is flushed into a block at each block element, line break, link or control. Link targets
 * are kept as written in the page; turning them into full addresses is a separate call to resolve.
 */
#include "Platform/ui/WebDocument.h"

#include "Platform/ui/HTMLNesting.h"

#include <gumbo.h>

#include <cctype>
#include <cstdlib>
#include <new>
#include <utility>

namespace platform::ui {
namespace {

// Deeper elements than this are not read: what reaches the parser is bounded by the
// nesting scan, but its tree may still be somewhat deeper than the scan counts.
constexpr int kMaxElementDepth = static_cast<int>(WebDocument::kMaxNesting);

// The parser's memory: every block it takes is chained here, so the whole tree goes in
// one loop at the end. The parser's own release walks the tree recursively, once per
// level, which a deep enough tree turns into a stack overflow.
class ParseMemory {
public:
    ParseMemory() = default;
    // The blocks point back at this object's head_, so a copy would free the same blocks again and
    // leave their links pointing into another object.
    ParseMemory(const ParseMemory&) = delete;
    ParseMemory& operator=(const ParseMemory&) = delete;
    ~ParseMemory() {
        // The ring ends where it began, at head_; an empty one points at itself and the loop does
        // nothing. The next pointer is read before the free, since the header goes with the block.
        for (Block* b = head_.next; b != &head_;) {
            Block* next = b->next;
            std::free(b);
            b = next;
        }
    }

    // Called by the parser with the userdata set in blocksOfHTML. The header sits in front of the
    // bytes handed out, which is how release finds it again by stepping back one Block.
    static void* allocate(void* userdata, size_t size) {
        auto* self = static_cast<ParseMemory*>(userdata);
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!block) throw std::bad_alloc(); // the parser cannot go on without it
        block->prev = &self->head_;
        block->next = self->head_.next;
        self->head_.next->prev = block;
        self->head_.next = block;
        return block + 1;
    }

    // Unlinks the block so that the destructor does not free it a second time. Its neighbours are
    // reached through its own links, so the userdata is not needed.
    static void release(void*, void* pointer) {
        if (!pointer) return;
        Block* block = static_cast<Block*>(pointer) - 1;
        block->prev->next = block->next;
        block->next->prev = block->prev;
        std::free(block);
    }

private:
    // As aligned as malloc's own blocks, so what follows the header is too.
    struct alignas(alignof(std::max_align_t)) Block {
        Block* prev;
        Block* next;
    };
    // A sentinel linked to itself, so inserting and unlinking need no case for an empty chain.
    Block head_{&head_, &head_};
};

bool webDocumentSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string webDocumentLower(std::string_view text) {
    std::string out(text);
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
    // undefined.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view webDocumentTrim(std::string_view text) {
    while (!text.empty() && webDocumentSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && webDocumentSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Null means the attribute is absent; one without a value, such as a bare hidden, gives an empty
// string, so callers test the pointer. The string belongs to the parse tree.
const char* attributeOf(const GumboElement& element, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

// Appends text with its runs of white space made one space; none at the start.
void appendCollapsed(std::string& out, bool& space, std::string_view text) {
    // A space is noted but written only before the next visible character, so none is left at the
    // end. The caller keeps the flag between calls, so "a " followed by " b" from another node
    // still gives "a b".
    for (char c : text) {
        if (webDocumentSpace(c)) {
            space = space || !out.empty();
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
}

// Decides what is left out together with everything inside it. Only the element's own tag and
// attributes count; style sheets are not consulted.
bool isUnseen(const GumboElement& element) {
    switch (element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
        return true;
    default:
        break;
    }
    if (attributeOf(element, "hidden")) return true;
    if (const char* style = attributeOf(element, "style")) {
        std::string squeezed;
        // Case and white space are taken out first, so "Display : None" is found as well.
        for (char c : webDocumentLower(style))
            if (!webDocumentSpace(c)) squeezed += c;
        if (squeezed.find("display:none") != std::string::npos) return true;
    }
    if (element.tag == GUMBO_TAG_INPUT) {
        const char* type = attributeOf(element, "type");
        if (type && webDocumentLower(type) == "hidden") return true;
    }
    return false;
}

bool isHeading(GumboTag tag) {
    return tag == GUMBO_TAG_H1 || tag == GUMBO_TAG_H2 || tag == GUMBO_TAG_H3 || tag == GUMBO_TAG_H4 ||
           tag == GUMBO_TAG_H5 || tag == GUMBO_TAG_H6;
}

// Elements that start and end a line of their own. Any other tag, such as a span, lets its text
// run on in the current line; br and hr are handled in read.
bool isBlock(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
        return true;
    default:
        return isHeading(tag);
    }
}

// Where tapping the element takes the page, and whether the page's script does it.
std::optional<std::pair<std::string, bool>> navigationOf(const GumboElement& element) {
    // A click handler comes first, on any kind of element, and wins over the href. One that names
    // no location falls through to the href.
    if (const char* onclick = attributeOf(element, "onclick"))
        if (auto to = WebDocument::scriptedLocation(onclick)) return std::make_pair(*to, true);
    if (element.tag != GUMBO_TAG_A) return std::nullopt;
    const char* href = attributeOf(element, "href");
    if (!href) return std::nullopt;
    const std::string_view target = webDocumentTrim(href);
    // 11 is the length of "javascript:". The comparison ignores case, but the script after it is
    // passed on with its case intact.
    if (webDocumentLower(target.substr(0, 11)) == "javascript:") {
        if (auto to = WebDocument::scriptedLocation(target.substr(11))) return std::make_pair(*to, true);
        // Without a location this is no link, so read goes on to show the element's children as
        // ordinary content.
        return std::nullopt;
    }
    return std::make_pair(std::string(target), false);
}

// Holds the state of one walk: the pending line, the bullet waiting for it, the count of open
// headings and the form reader. A block is added only after the line before it is flushed, which
// keeps the page's order.
class BlockReader {
public:
    std::vector<WebPageBlock> blocks;

    void read(const GumboNode* node, int depth) {
        if (!node || depth > kMaxElementDepth) return;
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            // Text does not end the line, so "Hello <b>world</b>" becomes the single block "Hello
            // world".
            appendCollapsed(line_, space_, node->v.text.text ? node->v.text.text : "");
            return;
        case GUMBO_NODE_DOCUMENT:
            readChildren(node->v.document.children, depth);
            flush();
            return;
        case GUMBO_NODE_ELEMENT:
            break;
        default: // comments, templates
            return;
        }
        const GumboElement& element = node->v.element;
        // Asked before isUnseen ends the walk, so that a hidden input still reaches the form
        // reader, which is told that it is unseen.
        if (readFormPart(node, depth)) return;
        if (isUnseen(element)) return;
        if (auto navigation = navigationOf(element)) {
            // The label stands for the whole element: its children are not read again, and a link
            // with nothing to show gives no block. "See <a href=x>this</a> now" becomes text
            // "See", link "this", text "now".
            if (std::string label = labelOf(node, depth); !label.empty()) {
                flush();
                WebPageBlock link;
                link.kind = WebPageBlock::Kind::Link;
                link.text = std::move(label);
                link.target = std::move(navigation->first);
                link.scripted = navigation->second;
                blocks.push_back(std::move(link));
            }
            return;
        }
        if (element.tag == GUMBO_TAG_BR || element.tag == GUMBO_TAG_HR) {
            flush();
            return;
        }
        const bool block = isBlock(element.tag);
        const bool heading = isHeading(element.tag);
        // Must come before the bullet and heading are set, or text from before this element would
        // take them on.
        if (block) flush();
        if (element.tag == GUMBO_TAG_LI) prefix_ = "• ";
        // A count rather than a flag, so leaving an inner heading does not end an outer one.
        // Blocks nested inside a heading are headings too.
        if (heading) ++headings_;
        readChildren(element.children, depth);
        // Must come before the heading count drops, since flush takes the block's kind from it.
        if (block) flush();
        if (element.tag == GUMBO_TAG_LI) prefix_.clear(); // an empty item marks nothing after it
        if (heading) --headings_;
    }

private:
    // A form, or a control of one: read by the form reader, the control shown as a block.
    bool readFormPart(const GumboNode* node, int depth) {
        std::optional<WebFormControl> control;
        // The callback shows an element's children as page content on lines of their own. When
        // takes answers true, read stops at this node, so the children are read only if the form
        // reader runs the callback.
        const bool taken = forms_.takes(node, isUnseen(node->v.element), [&] {
            flush();
            readChildren(node->v.element.children, depth);
            flush();
        }, control);
        if (control) {
            flush();
            WebPageBlock block;
            block.kind = WebPageBlock::Kind::Control;
            using ControlKind = WebFormControl::Kind;
            // These kinds show their label; the others show their current value. The text is
            // copied here, before the control is moved into the block.
            block.text = control->kind == ControlKind::Checkbox || control->kind == ControlKind::Radio ||
                                 control->kind == ControlKind::Submit
                             ? control->label
                             : control->value;
            block.control = std::move(control);
            blocks.push_back(std::move(block));
        }
        return taken;
    }

    void readChildren(const GumboVector& children, int depth) {
        for (unsigned i = 0; i < children.length; ++i) read(static_cast<const GumboNode*>(children.data[i]), depth + 1);
    }

    // An empty line adds no block and leaves the bullet waiting: an item with paragraphs "One" and
    // "Two" gives "• One" and then "Two". Clearing space_ keeps white space at the end of one line
    // from carrying into the next.
    void flush() {
        if (!line_.empty()) {
            WebPageBlock block;
            block.kind = headings_ > 0 ? WebPageBlock::Kind::Heading : WebPageBlock::Kind::Text;
            block.text = prefix_ + line_;
            blocks.push_back(std::move(block));
            prefix_.clear();
        }
        line_.clear();
        space_ = false;
    }

    // What a link shows: its text, else its pictures' alt texts, else its title (an
    // input button's value).
    static std::string labelOf(const GumboNode* node, int depth) {
        std::string text, alts;
        bool textSpace = false, altSpace = false;
        gather(node, depth, text, textSpace, alts, altSpace);
        if (!text.empty()) return text;
        if (!alts.empty()) return alts;
        const GumboElement& element = node->v.element;
        // The title is tried before the value, and one of nothing but white space counts as
        // missing.
        for (const char* name : {"title", "value"}) {
            if (const char* given = attributeOf(element, name)) {
                std::string label;
                bool space = false;
                appendCollapsed(label, space, given);
                if (!label.empty()) return label;
            }
        }
        return {};
    }

    // Collects text and alt texts side by side without touching the reader's line or blocks. It
    // stops at the same depth and at the same unseen elements as read.
    static void gather(const GumboNode* node, int depth, std::string& text, bool& textSpace, std::string& alts,
                       bool& altSpace) {
        if (!node || depth > kMaxElementDepth) return;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA || node->type == GUMBO_NODE_WHITESPACE) {
            appendCollapsed(text, textSpace, node->v.text.text ? node->v.text.text : "");
            return;
        }
        if (node->type != GUMBO_NODE_ELEMENT) return;
        const GumboElement& element = node->v.element;
        if (isUnseen(element)) return;
        // Inside a label a line break becomes a space, as a label is one line.
        if (element.tag == GUMBO_TAG_BR) textSpace = textSpace || !text.empty();
        if (element.tag == GUMBO_TAG_IMG) {
            if (const char* alt = attributeOf(element, "alt")) {
                // Parts the alt texts of neighbouring pictures, "Home" and "Page" giving "Home
                // Page". An empty alt adds nothing, as the space waits for a visible character.
                altSpace = altSpace || !alts.empty();
                appendCollapsed(alts, altSpace, alt);
            }
            return;
        }
        for (unsigned i = 0; i < element.children.length; ++i)
            gather(static_cast<const GumboNode*>(element.children.data[i]), depth + 1, text, textSpace, alts, altSpace);
    }

    std::string line_;
    bool space_ = false;
    std::string prefix_;
    int headings_ = 0;
    // Gives the form reader a node's visible text, or its pictures' alt texts when there is none.
    // The depth is counted from that node, not from the page's root.
    WebFormReader forms_{[](const GumboNode* node) {
        std::string text, alts;
        bool textSpace = false, altSpace = false;
        gather(node, 0, text, textSpace, alts, altSpace);
        return text.empty() ? alts : text;
    }};
};

// A letter, then letters, digits, "+", "-" or "." up to a colon. "mailto:x" has a scheme;
// "list?t=1:2" has none, because the "?" comes before the colon.
bool hasScheme(std::string_view reference) {
    if (reference.empty() || !std::isalpha(static_cast<unsigned char>(reference[0]))) return false;
    for (size_t i = 1; i < reference.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(reference[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// A path with its "." and ".." segments taken out.
std::string withoutDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    bool trailing = false;
    size_t start = path.starts_with("/") ? 1 : 0;
    // The end itself is included, so a path ending in a slash yields a last empty segment and
    // keeps that slash: "/a/" stays "/a/".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        const bool last = end == path.size();
        if (segment == ".") {
            trailing = last;
        } else if (segment == "..") {
            // Going up from the root stays at the root.
            if (!kept.empty()) kept.pop_back();
            trailing = last;
        } else {
            kept.push_back(segment);
            trailing = false;
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& segment : kept) {
        out += '/';
        out += segment;
    }
    // A path that ended in a dot segment names a directory, so "/a/b/.." gives "/a/". With no
    // segments left the result is "/".
    if (out.empty() || (trailing && out.back() != '/')) out += '/';
    return out;
}

} // namespace

std::vector<WebPageBlock> WebDocument::blocksOfHTML(std::string_view html) {
    if (html.size() > kMaxParsedBytes) html = html.substr(0, kMaxParsedBytes);
    html = html.substr(0, HTMLNesting::lengthWithin(html, kMaxNesting, kMaxAttributesPerTag, kMaxTags));
    // Declared before the reader, so the tree's memory outlives everything the reader may hold.
    // Its destructor takes the place of Gumbo's own call to destroy the output.
    ParseMemory memory;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the page's faults are not kept
    options.allocator = &ParseMemory::allocate;
    options.deallocator = &ParseMemory::release;
    options.userdata = &memory;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    if (!output) return {};
    BlockReader reader;
    reader.read(output->document, 0);
    // Pointers are collected only once reading is done, because adding blocks could move the
    // vector's elements and leave the pointers dangling.
    std::vector<WebFormControl*> controls;
    for (auto& block : reader.blocks)
        if (block.control) controls.push_back(&*block.control);
    WebForm::keepOneRadioOnPerGroup(controls);
    // A member is not moved by a plain return, so without the move every block would be copied.
    return std::move(reader.blocks); // the tree goes with `memory`
}

// Searches the script as text, without running it, for the first assignment or call that gives
// location a quoted string: "window.location.href = 'next.html'" gives "next.html". A place that
// does not fit is passed over and the search goes on.
std::optional<std::string> WebDocument::scriptedLocation(std::string_view script) {
    constexpr std::string_view kName = "location";
    for (size_t at = script.find(kName); at != std::string_view::npos; at = script.find(kName, at + 1)) {
        if (at > 0) {
            // Refuses longer names such as "mylocation", while the dot in "window.location" is let
            // through.
            const unsigned char before = static_cast<unsigned char>(script[at - 1]);
            if (std::isalnum(before) || before == '_' || before == '$') continue;
        }
        size_t i = at + kName.size();
        bool call = false;
        const std::string_view after = script.substr(i);
        if (after.starts_with(".href")) {
            i += 5;
        } else if (after.starts_with(".assign")) {
            i += 7;
            call = true;
        } else if (after.starts_with(".replace")) {
            i += 8;
            call = true;
        }
        // The name must end here too, which rules out "locations" and ".hrefs".
        if (i < script.size() && (std::isalnum(static_cast<unsigned char>(script[i])) || script[i] == '_')) continue;
        while (i < script.size() && webDocumentSpace(script[i])) ++i;
        if (i >= script.size()) continue;
        if (call) {
            if (script[i] != '(') continue;
        } else if (script[i] != '=' || (i + 1 < script.size() && script[i + 1] == '=')) {
            continue;
        }
        ++i;
        while (i < script.size() && webDocumentSpace(script[i])) ++i;
        if (i >= script.size() || (script[i] != '\'' && script[i] != '"')) continue;
        const char quote = script[i];
        std::string value;
        for (++i; i < script.size() && script[i] != quote; ++i) {
            // The character after a backslash is taken as it stands, so an escaped quote does not
            // end the text.
            if (script[i] == '\\' && i + 1 < script.size()) ++i;
            value += script[i];
        }
        if (i >= script.size()) return std::nullopt; // the text never ends
        return value;
    }
    return std::nullopt;
}

std::string WebDocument::resolve(const std::string& base, const std::string& reference) {
    // The forms are tried from the most complete reference to the least, each taking more from the
    // base. One that has its own scheme is returned trimmed but otherwise unchanged.
    const std::string ref(webDocumentTrim(reference));
    if (hasScheme(ref)) return ref;
    // A reference replaces the base's fragment, so "#top" is added to the address without the old
    // one, and an empty reference means the page itself.
    const std::string page = base.substr(0, base.find('#'));
    if (!hasScheme(base)) return ref;
    if (ref.empty()) return page;
    if (ref[0] == '#') return page + ref;
    const size_t colon = base.find(':');
    if (base.compare(colon + 1, 2, "//") != 0) return ref; // no host to take a path on
    // The search starts after "://". When nothing is found the result is npos, the largest value,
    // which min turns into the base's length.
    const size_t authorityEnd = std::min(base.find_first_of("/?#", colon + 3), base.size());
    const std::string origin = base.substr(0, authorityEnd);
    // A reference starting with "//" brings its own host and takes only the scheme from the base.
    if (ref.starts_with("//")) return base.substr(0, colon + 1) + ref;
    const size_t pathEnd = std::min(base.find_first_of("?#", authorityEnd), base.size());
    std::string path = base.substr(authorityEnd, pathEnd - authorityEnd);
    if (path.empty()) path = "/";
    // A query alone keeps the whole path, last segment included, and replaces the base's query.
    if (ref[0] == '?') return origin + path + ref;
    // The query and fragment are set aside first, so dots and slashes in them are not taken for
    // path segments.
    const size_t refPathEnd = std::min(ref.find_first_of("?#"), ref.size());
    const std::string refPath = ref.substr(0, refPathEnd);
    // A relative path replaces what follows the base's last slash. From "/shop/list.html",
    // "../cart?x=1" merges to "/shop/../cart", which becomes "/cart" and then gets "?x=1" back.
    const std::string merged = ref[0] == '/' ? refPath : path.substr(0, path.rfind('/') + 1) + refPath;
    return origin + withoutDotSegments(merged) + ref.substr(refPathEnd);
}

} // namespace platform::ui
