#pragma once
// The picture table (Resources/image-sizes.txt) as the artwork generator reads it: one
// picture a line, its name, its size in points and, when the project draws it, the kind
// of drawing with its settings ("key=value", a value with spaces in double quotes).
#include <map>
#include <string>
#include <vector>

namespace artwork {

struct ArtworkEntry {
    std::string name;
    double width = 0, height = 0; // points
    std::string kind;             // empty: the picture stays a light box
    std::map<std::string, std::string> settings;
    int line = 0;                 // in the table, for messages
};

class ArtworkTable {
public:
    // Every picture of the table's text, comments ("#") and blank lines left out; false
    // and the first fault (with its line number) in `error` when a line cannot be read.
    static bool parse(const std::string& text, std::vector<ArtworkEntry>& entries, std::string& error);
};

} // namespace artwork
