#pragma once
// The alphabetical buckets of the contact lists. A row's key is the first character
// (code point) of its pinyin name, upper-cased: "#" and "A" to "Z" stand for
// themselves, anything else is "*" (digits, punctuation, letters with marks, a name
// that is empty or does not start with valid UTF-8). Keys and the names inside a key
// are ordered by plain comparison of their UTF-8 bytes (code point order), so "#"
// comes before "*" and "*" before "A"; equal names keep the order they came in.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MISContactBase;
class MISContactUser;

namespace MISContactSections {

// The 27 keys that stand for themselves: "#", then "A" to "Z".
const std::vector<std::string>& letterKeys();

// The key of one pinyin name.
std::string bucketKeyForPinyin(std::string_view pinyinName);

// One key with the positions (in the list given) of its names, sorted by name.
struct Bucket {
    std::string key;
    std::vector<size_t> rows;
};

// The buckets of the names, keys in order; no bucket without rows.
std::vector<Bucket> bucketsForPinyinNames(const std::vector<std::string_view>& pinyinNames);

// The persons whose pinyin or shown name contains the text, ignoring case and
// diacritics, in the order given; every person for an empty text.
std::vector<std::shared_ptr<MISContactUser>> contactsMatching(const std::vector<std::shared_ptr<MISContactUser>>& contacts,
                                                              std::string_view searchText);
// The same for any rows (groups and public accounts too): a custom group has no pinyin
// name, so only its shown name can match.
std::vector<std::shared_ptr<MISContactBase>> rowsMatching(const std::vector<std::shared_ptr<MISContactBase>>& rows,
                                                          std::string_view searchText);

} // namespace MISContactSections
