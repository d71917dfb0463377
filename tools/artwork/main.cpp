// mis-artwork: draws the pictures of the table that have a kind into a bundle folder,
// each at 1x and 2x. The build runs it on Resources/image-sizes.txt:
//   mis-artwork <table> <folder>
// A line it cannot read or draw stops it with the line's number, so a fault in the
// table fails the build instead of leaving a light box. A picture that has a file of
// its own beside the table takes no kind: the file is the picture.
#include "tools/artwork/ArtworkPainter.h"
#include "tools/artwork/ArtworkTable.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using artwork::ArtworkEntry;
using artwork::ArtworkPainter;

namespace {
// Whether the bundle beside the table ships a file for the picture, as the loader would find it.
bool hasOwnFile(const fs::path& resources, const ArtworkEntry& e) {
    std::string base = e.name;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    std::error_code ec;
    for (const char* ending : {".png", "@2x.png", "@3x.png", ".jpg"})
        if (fs::is_regular_file(resources / (base + ending), ec)) return true;
    return false;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mis-artwork <table> <folder>\n";
        return 2;
    }
    const fs::path table = argv[1];
    std::ifstream in(table);
    if (!in) {
        std::cerr << "mis-artwork: cannot read " << table << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<ArtworkEntry> entries;
    std::string error;
    if (!artwork::ArtworkTable::parse(text.str(), entries, error)) {
        std::cerr << table.string() << ": " << error << "\n";
        return 1;
    }
    int drawn = 0;
    for (const auto& e : entries) {
        if (e.kind.empty()) continue;
        auto fail = [&](const std::string& why) {
            std::cerr << table.string() << ": line " << e.line << ": " << e.name << ": " << why << "\n";
            return 1;
        };
        if (hasOwnFile(table.parent_path(), e)) return fail("the bundle has a file of this picture; give it no kind");
        if (!ArtworkPainter::check(e, error) || !ArtworkPainter::write(e, argv[2], error)) return fail(error);
        ++drawn;
    }
    std::cout << "mis-artwork: " << drawn << " pictures in " << argv[2] << "\n";
    return 0;
}
