#pragma once
// The matching layer over ICU regular expressions (ICU syntax): whole-text matching,
// as the platform's "SELF MATCHES" predicate does it, and searching for every
// non-overlapping match left to right. Patterns are compiled once and shared; every
// call is safe from any thread. A pattern that does not compile matches nothing.
#include "Platform/ui/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

class MISRegex {
public:
    struct Match {
        platform::ui::NSRange range; // in UTF-16 units of the text
        std::string text;
        bool operator==(const Match&) const = default;
    };

    // The pattern matches the entire text.
    static bool matchesWholeText(std::string_view pattern, std::string_view text);
    // Every non-overlapping match, left to right.
    static std::vector<Match> matchesInText(std::string_view pattern, std::string_view text);
    // The texts of matchesInText.
    static std::vector<std::string> componentsMatchedByRegex(std::string_view text, std::string_view pattern);
};
