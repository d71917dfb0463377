/*
 * Reads the movie once, while the asset is made, so its duration and exportability do not follow
 * later changes to the file.
 */
#include "Platform/media/AVURLAsset.h"

namespace platform::media {

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url, std::map<std::string, bool> options) {
    auto asset = std::make_shared<AVURLAsset>();
    asset->url_ = url;
    asset->options_ = std::move(options);
    constexpr std::string_view scheme = "file://";
    const std::string path = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
    asset->movie_ = MovieFile::read(path);
    return asset;
}

} // namespace platform::media
