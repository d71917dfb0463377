#pragma once
// A web page as the stand-in web view shows it: the text of the page's body, block by
// block, and the places on it that a person can tap. The HTML is parsed by gumbo (the
// HTML5 parsing algorithm, so any bytes give a document); nothing is laid out as a
// browser would, and no script runs.
//
// - Headings (h1 to h6) and the text of the other blocks (paragraphs, list items, table
//   cells, …) come in document order, their white space collapsed; a list item starts
//   with "• ". What a person cannot see is left out: the head, scripts, styles,
//   templates, frames, and elements marked `hidden` or styled "display:none".
// - A link is an <a href> (the person follows it), or any element whose click handler
//   sets the page's location ("location.href = '…'", "window.location = '…'",
//   "location.assign('…')", "location.replace('…')"), or an <a> whose href is such a
//   "javascript:" line: then the page's own script goes there. A link shows its text,
//   else its pictures' alt texts, else its title; one showing nothing is left out, and
//   a "javascript:" link that goes nowhere is text.
// - A form's controls (WebForm) come where the page has them, a check box or radio
//   button with the words of the label around it; a hidden input of a form is a block
//   nothing shows.
#include "Platform/ui/WebForm.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct WebPageBlock {
    enum class Kind { Heading, Text, Link, Control };
    Kind kind = Kind::Text;
    std::string text;
    // A link's destination as the page writes it (WebDocument::resolve makes it whole).
    std::string target;
    // A link whose navigation the page's script starts, rather than a followed link.
    bool scripted = false;
    // A control's kind, name, initial state and form.
    std::optional<WebFormControl> control;

    bool operator==(const WebPageBlock&) const = default;
};

class WebDocument {
public:
    // Bytes beyond this many are not parsed: the page shows what came before them.
    static constexpr size_t kMaxParsedBytes = 1024 * 1024;
    // Nor is anything from the first tag that would nest an element deeper than this
    // (HTMLNesting): the parser's work grows with the depth.
    static constexpr size_t kMaxNesting = 256;
    // Nor from a tag with more attributes than this, or past this many tags: the
    // parser's work grows with the square of a tag's attributes and with the tags.
    static constexpr size_t kMaxAttributesPerTag = 64;
    static constexpr size_t kMaxTags = 131072;

    // Parses the page: a megabyte takes seconds, so the web view calls it off the main thread.
    static std::vector<WebPageBlock> blocksOfHTML(std::string_view html);
    // The URL a reference on the page at `base` names: a reference with a scheme stands
    // as it is; "//host…", "/path", "?query", "#fragment" and relative paths (with "."
    // and ".." segments) are taken against the base. A base without a host ("about:",
    // "data:") leaves a relative reference as it is.
    static std::string resolve(const std::string& base, const std::string& reference);
    // Where a click handler or "javascript:" line sends the page, if it sets the location.
    static std::optional<std::string> scriptedLocation(std::string_view script);
};

} // namespace platform::ui
