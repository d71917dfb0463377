// Avatar texts from the server ("big#small", or one URL) cut into the big and the
// small picture's URL. No input may crash; a URL given back is one of the text's
// parts, whole.
#include "Core/Utils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool isPartOf(const std::string& url, std::string_view avatar) {
    size_t start = 0;
    for (;;) {
        const size_t hash = avatar.find('#', start);
        if (avatar.substr(start, hash == std::string_view::npos ? std::string_view::npos : hash - start) == url)
            return true;
        if (hash == std::string_view::npos) return false;
        start = hash + 1;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view avatar(reinterpret_cast<const char*>(data), size);
    for (const auto& url : {Utils::smallAvatarURLFromURLString(avatar), Utils::bigAvatarURLFromURLString(avatar)})
        if (url && (url->empty() || !isPartOf(*url, avatar))) std::abort();
    return 0;
}
