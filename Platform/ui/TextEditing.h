#pragma once
// What the two text inputs (UITextField, UITextView) do alike with their text: a
// selection kept inside the text, a user's replacement of a range (the caret after the
// inserted text, which stays marked while a composition goes on), and how a snapshot
// shows the focus and the placeholder.
#include "Platform/ui/UIView.h"

#include <optional>
#include <string>

namespace platform::ui::TextEditing {

// The range cut to fit the text (UTF-16 units).
NSRange clamped(const std::string& text, NSRange range);
// `range` of the text replaced: false, with nothing changed, when it reaches past the
// end. Otherwise the caret follows the inserted text, which becomes the marked range
// when `keepMarked` and it is not empty; the marked range is cleared in any other case.
bool replace(std::string& text, NSRange& selected, std::optional<NSRange>& marked, NSRange range,
             const std::string& replacement, bool keepMarked);
// "focused" while first responder; the placeholder as an extra while the text is empty,
// else as the hint.
void describeFocusAndPlaceholder(UIView::Description& d, bool focused, const std::string& text,
                                 const std::string& placeholder);

} // namespace platform::ui::TextEditing
