// Outside names (pinyin and shown names as the contact lists bring them; broken UTF-8
// included) through the person picker's sections and its folded search, and through the
// single receiver picker's sections. Input: one byte giving the search text's length,
// the search text, then one person a line, its pinyin name and its shown name split by a
// tab (a second tab after the name makes the person a preset one). Every person lands in
// exactly one section, under the key of its pinyin name; the keys come in order; each
// section is sorted; the search finds persons of the list in its order, each of which
// contains the text. The single picker's first section holds exactly the preset persons
// in their order; after it every other person lies under its letter key or "#".
#include "Pickers/MISMessageMultiSelectContactUserViewController.h"
#include "Pickers/MISMessageSingleSelectContactUserViewController.h"

#include "Data/Contacts/MISContactTeacher.h"

#include "Platform/ui/UTF16.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

using Picker = MISMessageMultiSelectContactUserViewController;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t needleLength = std::min<size_t>(data[0], bytes.size());
    const std::string needle(bytes.substr(0, needleLength));

    Picker::ContactList persons;
    std::string_view rest = bytes.substr(needleLength);
    while (!rest.empty() && persons.size() < 2000) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const size_t tab = line.find('\t');
        auto person = MISContactTeacher::create();
        person->pinyinName = std::string(line.substr(0, tab));
        if (tab != std::string_view::npos) {
            const std::string_view name = line.substr(tab + 1);
            const size_t presetTab = name.find('\t');
            person->contactName = std::string(name.substr(0, presetTab));
            person->isPreset = presetTab != std::string_view::npos;
        }
        persons.push_back(person);
    }

    const auto sections = Picker::sectionsWithContacts(persons);
    std::set<const MISContactUser*> seen;
    std::string previousKey;
    for (const auto& section : sections) {
        if (section.items.empty()) __builtin_trap();
        if (!previousKey.empty() && !(previousKey < section.sectionName)) __builtin_trap();
        previousKey = section.sectionName;
        for (size_t i = 0; i < section.items.size(); ++i) {
            const auto& item = section.items[i];
            if (!seen.insert(item.get()).second) __builtin_trap();
            if (Picker::sectionNameForPinyin(item->pinyinName) != section.sectionName) __builtin_trap();
            if (i > 0 && item->pinyinName < section.items[i - 1]->pinyinName) __builtin_trap();
        }
    }
    if (seen.size() != persons.size()) __builtin_trap();

    const auto found = Picker::contactsMatching(persons, needle);
    size_t at = 0;
    for (const auto& person : found) {
        while (at < persons.size() && persons[at] != person) ++at;
        if (at == persons.size()) __builtin_trap(); // not of the list, or out of its order
        ++at;
        if (!platform::ui::UTF16::foldedContains(person->pinyinName, needle) &&
            !platform::ui::UTF16::foldedContains(person->contactName, needle))
            __builtin_trap();
    }

    using SinglePicker = MISMessageSingleSelectContactUserViewController;
    const auto single = SinglePicker::sectionsWithContacts(persons);
    if (single.empty() || single[0].sectionName != SinglePicker::kPresetSectionName ||
        single[0].sectionIndex != std::optional<std::string>(SinglePicker::kPresetSectionIndex))
        __builtin_trap();
    Picker::ContactList presets;
    for (const auto& person : persons)
        if (person->isPreset) presets.push_back(person);
    if (single[0].items != presets) __builtin_trap();
    size_t listed = presets.size();
    std::string previous;
    for (size_t s = 1; s < single.size(); ++s) {
        const auto& section = single[s];
        const std::string& key = section.sectionName;
        const bool letter = key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || key[0] == '#');
        if (!letter || section.sectionIndex || section.items.empty()) __builtin_trap();
        if (!previous.empty() && !(previous < key)) __builtin_trap();
        previous = key;
        for (size_t i = 0; i < section.items.size(); ++i) {
            const auto& item = section.items[i];
            if (item->isPreset || SinglePicker::sectionKeyForPinyin(item->pinyinName) != key) __builtin_trap();
            if (i > 0 && item->pinyinName < section.items[i - 1]->pinyinName) __builtin_trap();
        }
        listed += section.items.size();
    }
    if (listed != persons.size()) __builtin_trap();
    return 0;
}
