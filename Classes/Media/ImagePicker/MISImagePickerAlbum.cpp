/*
 * Writes an album out as text and holds the rules for lists of chosen assets. An asset travels as
 * a std::any, and the helpers find out by any_cast whether a PHAsset or an ALAsset pointer is
 * inside. The list functions build on same, which compares object addresses: contains and remove
 * apply it to the entries, and check either calls remove or appends within the limit. They keep no
 * state of their own; the list belongs to the caller.
 */
#include "Media/ImagePicker/MISImagePickerAlbum.h"

#include "Platform/media/ALAsset.h"
#include "Platform/media/PHAsset.h"
#include "Platform/ui/UIImage.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string address(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

std::string describeAsset(const std::any& asset) {
    // The pointer form of any_cast gives null for another type instead of throwing, and the second
    // test drops an empty pointer, so an entry of neither kind ends as "(null)".
    if (const auto* ph = std::any_cast<std::shared_ptr<platform::media::PHAsset>>(&asset); ph && *ph)
        return "<PHAsset: " + address(ph->get()) + "> " + (*ph)->localIdentifier;
    if (const auto* al = std::any_cast<std::shared_ptr<platform::media::ALAsset>>(&asset); al && *al)
        return "<ALAsset: " + address(al->get()) + ">";
    return "(null)";
}

std::string describeImage(const std::shared_ptr<platform::ui::UIImage>& image) {
    if (!image) return "(null)";
    const auto size = image->size();
    char buf[64];
    std::snprintf(buf, sizeof buf, ", {%g, %g}", size.width, size.height);
    return "<UIImage: " + address(image.get()) + ">" + buf;
}

} // namespace

std::shared_ptr<MISImagePickerAlbum> MISImagePickerAlbum::create() { return std::make_shared<MISImagePickerAlbum>(); }

std::string MISImagePickerAlbum::description() const {
    // The assets as a list prints: one per line, indented, between parentheses.
    std::string list = "(\n";
    for (size_t i = 0; i < assets.size(); ++i)
        list += "    " + describeAsset(assets[i]) + (i + 1 < assets.size() ? ",\n" : "\n");
    list += ")";
    return "<MISImagePickerAlbum, " + address(this) + ", title:" + title + ", assets:" + list +
           ", posterImage:" + describeImage(posterImage) + ">";
}

namespace MISImagePickerAssets {

namespace {
const void* objectOf(const std::any& asset) {
    if (const auto* ph = std::any_cast<std::shared_ptr<platform::media::PHAsset>>(&asset)) return ph->get();
    if (const auto* al = std::any_cast<std::shared_ptr<platform::media::ALAsset>>(&asset)) return al->get();
    return nullptr;
}
} // namespace

bool same(const std::any& a, const std::any& b) {
    const void* object = objectOf(a);
    // The null test keeps two entries without an object from counting as the same; otherwise
    // remove would take out unrelated entries.
    return object != nullptr && object == objectOf(b);
}

bool contains(const std::vector<std::any>& list, const std::any& asset) {
    return std::any_of(list.begin(), list.end(), [&](const std::any& entry) { return same(entry, asset); });
}

void remove(std::vector<std::any>& list, const std::any& asset) {
    std::erase_if(list, [&](const std::any& entry) { return same(entry, asset); });
}

void check(std::vector<std::any>& list, const std::any& asset, bool checked, int64_t max,
           const std::function<void(int64_t maxCount, bool* showAlert)>& limitBlock,
           const std::function<void()>& refused, const std::function<void()>& showAlert) {
    if (!checked) return remove(list, asset);
    // With a max of 9, a list of 8 takes the asset and a list of 9 refuses it. Entries are counted
    // as they are, without looking for duplicates.
    if (int64_t(list.size()) < max) return list.push_back(asset);
    if (refused) refused();
    bool show = true;
    if (limitBlock) limitBlock(max, &show);
    if (show && showAlert) showAlert();
}

} // namespace MISImagePickerAssets
