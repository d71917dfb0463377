#pragma once
// The row lookups the receiver pickers share: their table shows either the search
// results, one list, or the contacts in sections; an index outside them finds nothing.
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactUser;

namespace pickerrows {

using ContactList = std::vector<std::shared_ptr<MISContactUser>>;

inline std::shared_ptr<MISContactUser> inList(const ContactList& list, int64_t row) {
    if (row < 0 || row >= static_cast<int64_t>(list.size())) return nullptr;
    return list[static_cast<size_t>(row)];
}

// Section: any type with `items`, a ContactList.
template <class Section>
int64_t rowsIn(const std::vector<Section>& sections, int64_t section) {
    if (section < 0 || section >= static_cast<int64_t>(sections.size())) return 0;
    return static_cast<int64_t>(sections[static_cast<size_t>(section)].items.size());
}

template <class Section>
std::shared_ptr<MISContactUser> inSections(const std::vector<Section>& sections, const platform::ui::NSIndexPath& ip) {
    if (ip.section < 0 || ip.section >= static_cast<int64_t>(sections.size())) return nullptr;
    return inList(sections[static_cast<size_t>(ip.section)].items, ip.row);
}

} // namespace pickerrows
