/*
 * Sorts contacts into letter sections by their pinyin names and filters contact lists by a search
 * text. Sectioning works on positions: each name is mapped to a one-character key, and a bucket
 * collects the indexes of its names in the caller's list, so the contacts themselves are never
 * touched. Searching is separate and returns the matching rows in their original order, sharing
 * the same objects.
 */
#include "Contacts/MISContactSections.h"

#include "Data/Contacts/MISContactUser.h"

#include "Platform/ui/UTF16.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>

namespace MISContactSections {

namespace {
constexpr const char* kContactSectionsOtherKey = "*";
} // namespace

const std::vector<std::string>& letterKeys() {
    // Built once, on the first call: "#" followed by A to Z, 27 keys. The catch-all "*" is not
    // among them, although bucketKeyForPinyin can return it.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k{"#"};
        for (char c = 'A'; c <= 'Z'; ++c) k.emplace_back(1, c);
        return k;
    }();
    return keys;
}

std::string bucketKeyForPinyin(std::string_view pinyinName) {
    if (pinyinName.empty()) return kContactSectionsOtherKey;
    // One whole code point, never a lone byte of a longer sequence.
    int32_t at = 0;
    UChar32 c = 0;
    // A UTF-8 sequence has at most four bytes, so eight are enough for the first character, and
    // the cap keeps the length within 32 bits.
    const auto length = static_cast<int32_t>(std::min<size_t>(pinyinName.size(), 8));
    U8_NEXT(reinterpret_cast<const uint8_t*>(pinyinName.data()), at, length, c);
    // U8_NEXT reports malformed bytes as a negative value.
    if (c < 0) return kContactSectionsOtherKey;
    // "zhang" gives "Z" and "#1" gives "#", while a digit or a Chinese character falls through to
    // "*".
    const UChar32 upper = u_toupper(c);
    if (upper == '#' || (upper >= 'A' && upper <= 'Z')) return std::string(1, static_cast<char>(upper));
    return kContactSectionsOtherKey;
}

std::vector<Bucket> bucketsForPinyinNames(const std::vector<std::string_view>& pinyinNames) {
    // The keys are single ASCII characters: the map's order is the plain order.
    std::map<std::string, std::vector<size_t>> byKey;
    // A key enters the map only with its first name, so no bucket is ever empty. The resulting
    // order is "#", "*", then the letters.
    for (size_t i = 0; i < pinyinNames.size(); ++i) byKey[bucketKeyForPinyin(pinyinNames[i])].push_back(i);
    std::vector<Bucket> buckets;
    buckets.reserve(byKey.size());
    for (auto& [key, rows] : byKey) {
        // Equal names keep the caller's order. The comparison is by bytes, so within one bucket
        // "LZ" comes before "la".
        std::stable_sort(rows.begin(), rows.end(),
                         [&](size_t a, size_t b) { return pinyinNames[a] < pinyinNames[b]; });
        buckets.push_back(Bucket{key, std::move(rows)});
    }
    return buckets;
}

namespace {
// The row's pinyin or shown name holds the folded text.
bool contactSectionsRowMatches(const MISContactBase& row, const std::string& foldedNeedle) {
    // An empty needle is found at the start of any string, so it matches every row passed in here.
    return platform::ui::UTF16::folded(row.pinyinName).find(foldedNeedle) != std::string::npos ||
           platform::ui::UTF16::folded(row.displayName().value_or("")).find(foldedNeedle) != std::string::npos;
}

template <class Row>
std::vector<std::shared_ptr<Row>> contactSectionsMatching(const std::vector<std::shared_ptr<Row>>& rows,
                                                          std::string_view searchText) {
    // The text is folded once; each row's two names as they are compared.
    const std::string needle = platform::ui::UTF16::folded(searchText);
    std::vector<std::shared_ptr<Row>> found;
    // Null entries are skipped before they are dereferenced, and so never appear in the result.
    for (const auto& row : rows)
        if (row && contactSectionsRowMatches(*row, needle)) found.push_back(row);
    return found;
}
} // namespace

std::vector<std::shared_ptr<MISContactUser>> contactsMatching(const std::vector<std::shared_ptr<MISContactUser>>& contacts,
                                                              std::string_view searchText) {
    return contactSectionsMatching(contacts, searchText);
}

std::vector<std::shared_ptr<MISContactBase>> rowsMatching(const std::vector<std::shared_ptr<MISContactBase>>& rows,
                                                          std::string_view searchText) {
    return contactSectionsMatching(rows, searchText);
}

} // namespace MISContactSections
