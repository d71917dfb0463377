#pragma once
// How deep a page's elements may nest before the web view stops reading it. The HTML
// parser builds its tree without a bound on depth, and its work per tag grows with the
// depth, so a page of nothing but opening tags would cost minutes (and its tree's
// release would recurse once per level). A cheap pass over the tags, before the
// parser sees them, finds where the page first nests too deep; what comes after is not
// parsed, as for the bytes past the size the view reads.
//
// The pass follows the tree builder's rules that decide depth closely enough to stay
// above the parser's own depth: void and raw-text elements hold nothing, an end tag
// closes its element only when the parser would (in scope, no block inside a
// formatting element), tags that end an open paragraph, list item, cell or row do so,
// table parts the parser adds of itself (tbody, tr) count, and a formatting element
// closed early counts until its own end tag or its cell's end, as the parser opens it
// again for the text that follows.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::ui {

//
// The same pass bounds the page's breadth: the parser checks each attribute of a tag
// against those before it (a tag of a hundred thousand attributes takes it most of a
// minute), and its work grows with the number of tags. A tag with more attributes than
// `maxAttributes`, or one past the first `maxTags` tags, is cut as a tag too deep is.
class HTMLNesting {
public:
    // The length of the longest leading part of `html` in which no element lies deeper
    // than `maxDepth` (the document's own html and body counted), no tag has more than
    // `maxAttributes` attributes and there are at most `maxTags` tags (start and end
    // tags); html.size() when the whole page stays within them. A cut falls at the start
    // of the tag that goes beyond, or of a tag that the page never ends (the parser drops
    // such a tag, so the page shows the same without it).
    static size_t lengthWithin(std::string_view html, size_t maxDepth, size_t maxAttributes = SIZE_MAX,
                               size_t maxTags = SIZE_MAX);
};

} // namespace platform::ui
