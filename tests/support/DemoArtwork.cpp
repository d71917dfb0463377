/*
 * Turns short descriptions of demo pictures into image bytes: each becomes an artwork entry, a
 * glyph over two background colours with an optional caption, which ArtworkPainter draws as PNG.
 * Photos are looked up by name first and then re-encoded as JPEG. Failures end in an empty string,
 * and the painter's error text is dropped.
 */
#include "support/DemoArtwork.h"

#include "Platform/ui/UIImage.h"
#include "tools/artwork/ArtworkPainter.h"

#include <cstring>
#include <functional>

namespace testsupport {

std::string demoArtworkPNG(const DemoArtwork& artwork) {
    artwork::ArtworkEntry entry;
    entry.name = "demo";
    entry.width = artwork.width;
    entry.height = artwork.height;
    entry.kind = "glyph";
    entry.settings = {{"glyph", artwork.glyph},
                      {"colour", "#FFFFFF"},
                      {"background", std::string(artwork.top) + "," + artwork.bottom},
                      {"size", std::to_string(artwork.glyphSize)},
                      {"caption", artwork.caption},
                      {"captionsize", std::to_string(artwork.captionSize)}};
    std::string error;
    // An empty result is the only sign of failure, so callers have to check for it.
    return artwork::ArtworkPainter::png(entry, 2, error).value_or("");
}

namespace {

struct NamedScene {
    const char* name;
    DemoScene scene;
};

// The seed's photos by name: FontAwesome marks, each over colours of its own.
constexpr NamedScene kDemoScenes[] = {
    // A parent's photo of her child's homework, in the chats and the favourites.
    {"xiaoyu-homework", {"U+F040", "#E1F5C4", "#6BAA3C", "作业"}},
    // The two pictures of the seeded parents' meeting notice.
    {"parents-meeting-1", {"U+F0C0", "#FFD580", "#E07B39", "家长会"}},
    {"parents-meeting-2", {"U+F073", "#9FD8F5", "#2E78B8", "会议日程"}},
    // The news account's articles.
    {"open-day", {"U+F19C", "#C3E6CB", "#3E8E5A", "开放日"}},
    {"autumn-photos", {"U+F030", "#FBC78D", "#C0592B", "摄影展"}},
    {"winter-health", {"U+F0F1", "#D6ECFA", "#4A90C2", "防病"}},
    {"school-bus", {"U+F207", "#FFE680", "#E0A800", "校车"}},
    {"library-hours", {"U+F02D", "#E3D5F5", "#7A5BB5", "图书馆"}},
    {"sports-day", {"U+F091", "#FFD1A1", "#E8663D", "运动会"}},
    {"reading-month", {"U+F02E", "#F9D2E0", "#C2477A", "读书月"}},
    {"canteen-menu", {"U+F0F5", "#FFF0C2", "#D98B2B", "新菜单"}},
    {"safe-way-home", {"U+F132", "#CDEFD8", "#2F9E62", "平安回家"}},
    {"science-fair", {"U+F0C3", "#CFE8FF", "#3A6FD8", "科技节"}},
    {"choir-prize", {"U+F001", "#FCD9C8", "#D9534F", "合唱团"}},
    {"flag-raising", {"U+F024", "#FFD6D6", "#C62828", "升旗"}},
};

// Scenes for names the table lacks.
constexpr DemoScene kOtherScenes[] = {
    {"U+F1BB", "#C8E6C9", "#388E3C", ""}, // a tree
    {"U+F185", "#FFF3C4", "#F5A623", ""}, // the sun
    {"U+F0C2", "#DCEBFA", "#5B8DD9", ""}, // a cloud
    {"U+F1AE", "#FBD3E9", "#D46A9F", ""}, // a child
};

} // namespace

// Names are compared by their characters, as one side is a std::string. An unknown name still gets
// a scene, picked by its hash: a hash of 10 gives 10 % 4 = 2, the cloud. The same name gets the
// same scene throughout a run, but another standard library may hash it differently.
DemoScene demoSceneNamed(const std::string& name) {
    for (const auto& named : kDemoScenes)
        if (name == named.name) return named.scene;
    return kOtherScenes[std::hash<std::string>{}(name) % std::size(kOtherScenes)];
}

// The painter is asked for PNG, so the picture is decoded again and encoded as JPEG at quality
// 0.85. The fallback scenes have empty captions, and for those the caption settings are left out
// altogether.
std::string demoSceneJPEG(const DemoScene& scene, int width, int height) {
    artwork::ArtworkEntry entry;
    entry.name = "scene";
    entry.width = width;
    entry.height = height;
    entry.kind = "glyph";
    entry.settings = {{"glyph", scene.glyph},
                      {"colour", "#FFFFFF"},
                      {"background", std::string(scene.top) + "," + scene.bottom},
                      {"size", "0.45"}};
    // The words under the mark.
    if (std::strlen(scene.caption) > 0) {
        entry.settings["caption"] = scene.caption;
        entry.settings["captionsize"] = "0.12";
    }
    std::string error;
    const auto png = artwork::ArtworkPainter::png(entry, 1, error);
    // Stops here because there are no bytes to decode.
    if (!png) return {};
    auto image = platform::ui::UIImage::imageWithData(*png);
    // A PNG that cannot be decoded and a JPEG that cannot be encoded both give an empty string.
    return image ? platform::ui::UIImageJPEGRepresentation(image, 0.85).value_or("") : "";
}

} // namespace testsupport
