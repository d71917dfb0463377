#include "Core/Utils.h"

#include "Platform/Paths.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string Utils::usersFilePath(const std::string& name) {
    fs::path dir = fs::path(platform::paths::documents()) / "Users";
    std::error_code ec;
    fs::create_directories(dir, ec); // a failure leaves the path as asked
    return (dir / name).string();
}
