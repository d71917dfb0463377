/*
 * Reads the picture table line by line into entries: each line is cut into words, then taken as
 * name, size, optional kind and settings. Only the form is judged here; whether a kind exists or a
 * setting's value makes sense is left to the painter.
 */
#include "tools/artwork/ArtworkTable.h"

#include <cstdio>
#include <sstream>

namespace artwork {

namespace {
// The line's words: split at blanks, a double-quoted part kept whole (without its quotes).
bool wordsOf(const std::string& line, std::vector<std::string>& words) {
    std::string word;
    // The second flag tells an empty quoted word, which counts, from a run of blanks, which does
    // not. Quotes may open inside a word, so caption="Hello there" is one word.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word.push_back(c);
            any = true;
        }
    }
    if (quoted) return false;
    if (any) words.push_back(word);
    return true;
}
} // namespace

bool ArtworkTable::parse(const std::string& text, std::vector<ArtworkEntry>& entries, std::string& error) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        // A "#" starts a comment only as the first character after blanks; later in a line it
        // belongs to a colour.
        if (first == std::string::npos || line[first] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        std::vector<std::string> words;
        if (!wordsOf(line, words)) return fail("a double quote is not closed");
        if (words.size() < 2) return fail("a name and a size (WxH) are needed");
        ArtworkEntry e;
        e.name = words[0];
        e.line = number;
        char rest = 0;
        // Exactly two conversions means nothing follows the height. Writing !(x > 0) refuses NaN
        // along with zero and negative sizes.
        if (std::sscanf(words[1].c_str(), "%lfx%lf%c", &e.width, &e.height, &rest) != 2 || !(e.width > 0) ||
            !(e.height > 0) || e.width > 4096 || e.height > 4096)
            return fail("the size \"" + words[1] + "\" is not WxH in points");
        if (words.size() > 2) e.kind = words[2];
        for (size_t i = 3; i < words.size(); ++i) {
            // The first "=" splits, so a value may hold more of them.
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0) return fail("\"" + words[i] + "\" is not key=value");
            const std::string key = words[i].substr(0, eq);
            if (e.settings.count(key)) return fail("\"" + key + "\" is given twice");
            e.settings[key] = words[i].substr(eq + 1);
        }
        // Entries are appended to what the caller passed, and those read before a faulty line stay
        // there.
        entries.push_back(std::move(e));
    }
    return true;
}

} // namespace artwork
