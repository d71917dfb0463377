#pragma once
// Text positions of the UI stand-in: texts are UTF-8, ranges count UTF-16 units
// (as the platform's text ranges do), and user edits go grapheme by grapheme.
#include "Platform/ui/Geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class UTF16 {
public:
    // Number of UTF-16 units of a UTF-8 text (invalid bytes count as U+FFFD).
    static size_t length(std::string_view utf8);
    // The text with `range` replaced; nullopt when the range reaches past the end.
    // A range edge inside a surrogate pair moves outwards so no half pair is left.
    static std::optional<std::string> replace(std::string_view utf8, NSRange range, std::string_view replacement);
    // The part of the text in `range`, clamped to the text.
    static std::string substring(std::string_view utf8, NSRange range);
    // The composed character sequence (extended grapheme cluster: a letter with its marks,
    // a surrogate pair, a flag, an emoji with its modifiers, CR LF) that holds the unit at
    // `index`, in units. An index at or past the end gives {length, 0}.
    static NSRange composedCharacterRange(std::string_view utf8, size_t index);
    // User-perceived characters (extended grapheme clusters), in order.
    static std::vector<std::string> graphemeClusters(std::string_view utf8);
    // The same into `out` (emptied first), whose room is kept for the next text.
    static void graphemeClusters(std::string_view utf8, std::vector<std::string>& out);

    // The text as searches compare it, ignoring case and diacritics: case-folded, with the
    // combining marks of its decomposition removed ("Zoë" → "zoe", "ÉCOLE" → "ecole").
    // Invalid bytes become U+FFFD.
    static std::string folded(std::string_view utf8);
    // Whether `needle` occurs in `haystack` when both are folded; the empty needle occurs
    // in every text. A search over many texts folds its needle once and compares with
    // `folded` texts through std::string::find instead.
    static bool foldedContains(std::string_view haystack, std::string_view needle);
};

} // namespace platform::ui
