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
    // The dynamic type of an object (taken from a reference, so that the operand of
    // typeid has no side effects to evaluate).
    template <class T>
    static const std::type_info& dynamicType(const T& object) { return typeid(object); }
};

} // namespace platform::ui
