/*
 * Turns a type's compiler-made name into a readable one with the C++ ABI demangler, then either
 * strips its namespaces or tests whether it begins with the platform namespace.
 */
#include "Platform/ui/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform::ui {

namespace {
std::string demangled(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && p ? std::string(p.get()) : std::string(type.name());
}
} // namespace

std::string TypeName::of(const std::type_info& type) {
    std::string full = demangled(type);
    // Drop template arguments' namespaces crudely: keep the text after the last "::" outside <>.
    int depth = 0;
    // For "platform::ui::UILabel" the cut moves to 10, then 14, leaving "UILabel".
    size_t cut = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (depth == 0 && full[i] == ':' && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
}

bool TypeName::isPlatform(const std::type_info& type) { return demangled(type).rfind("platform::", 0) == 0; }

} // namespace platform::ui
