#pragma once
// Class names for logs and snapshots: demangled, without namespaces.
#include <string>
#include <typeinfo>

namespace platform::ui {

class TypeName {
public:
    // "MISLoginViewController", "UILabel".
    static std::string of(const std::type_info& type);
    // True for the layer's own classes (namespace platform).
    static bool isPlatform(const std::type_info& type);
};

} // namespace platform::ui
