#pragma once
// Fetch results and options of the Photos stand-in: results are plain lists; options
// sort by a key.
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

template <class T>
using PHFetchResult = std::vector<std::shared_ptr<T>>;

struct NSSortDescriptor {
    std::string key;
    bool ascending = true;
};

// Sort keys the fake knows: "creationDate"; others keep the library's order.
struct PHFetchOptions {
    std::vector<NSSortDescriptor> sortDescriptors;
};

} // namespace platform::media
