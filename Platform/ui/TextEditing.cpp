/*
 * Works only on the strings and ranges passed in, counted in UTF-16 units, and keeps no state
 * between calls.
 */
#include "Platform/ui/TextEditing.h"

#include "Platform/ui/UTF16.h"

#include <algorithm>

namespace platform::ui::TextEditing {

NSRange clamped(const std::string& text, NSRange range) {
    const size_t len = UTF16::length(text);
    // Location is cut first so that the subtraction below cannot wrap: in a text of 5 units, {7,
    // 3} becomes {5, 0} and {3, 9} becomes {3, 2}.
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    return range;
}

bool replace(std::string& text, NSRange& selected, std::optional<NSRange>& marked, NSRange range,
             const std::string& replacement, bool keepMarked) {
    auto changed = UTF16::replace(text, range, replacement);
    if (!changed) return false;
    text = *changed;
    const size_t inserted = UTF16::length(replacement);
    // Replacing {1, 1} of "abc" with "xy" puts the caret at 3; the marked range, if kept, is {1,
    // 2}.
    selected = NSRange{range.location + inserted, 0};
    if (keepMarked && inserted > 0)
        marked = NSRange{range.location, inserted};
    else
        marked.reset();
    return true;
}

void describeFocusAndPlaceholder(UIView::Description& d, bool focused, const std::string& text,
                                 const std::string& placeholder) {
    if (focused) d.flags.push_back("focused");
    if (placeholder.empty()) return;
    if (text.empty())
        d.extras.emplace_back("placeholder", placeholder);
    else
        d.hint = placeholder;
}

} // namespace platform::ui::TextEditing
