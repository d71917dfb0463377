// Outside names (pinyin and shown names as the contact lists bring them; broken UTF-8
// included) through the person picker's sections and its folded search, the single
// receiver picker's sections and the contacts page's sections and search. Input: one
// byte giving the search text's length, the search text, then one person a line, its
// pinyin name and its shown name split by a tab (a second tab after the name makes the person a preset one). Every person lands in
// exactly one section, under the key of its pinyin name; the keys come in order; each
// section is sorted; the search finds persons of the list in its order, each of which
// contains the text. The single picker's first section holds exactly the preset persons
// in their order; after it every other person lies under its letter key or "#".
// On the contacts page every person whose shown name starts with "P" is a parent of the
// child numbered by the name's second byte: each person is in exactly one row (a child's
// parents together in one row when there are two or more), each row under the key of its
// (first member's) pinyin name, keys in order and rows sorted within them; the search
// finds what the picker's search finds.
#include "Pickers/MISMessageMultiSelectContactUserViewController.h"
#include "Pickers/MISMessageSingleSelectContactUserViewController.h"

#include "Contacts/MISContactSections.h"
#include "Contacts/MISContactsViewController.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactExpanded.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "FuzzApp.h"

#include "Platform/ui/UTF16.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

using Picker = MISMessageMultiSelectContactUserViewController;

namespace {
// The contacts page over the persons: its sections hold each person once, under its
// row's key, in order; its search is the picker's.
void checkContactsPage(const Picker::ContactList& persons, const std::string& needle) {
    auto handler = MISContactDataHandler::handler();
    handler->contacts = persons;
    auto page = MISContactsViewController::create();
    page->buildSections();
    std::set<const MISContactUser*> seen;
    std::string previousKey;
    for (const auto& section : page->sections()) {
        if (section.items.empty() || section.sectionIndex) __builtin_trap();
        if (!previousKey.empty() && !(previousKey < section.sectionName)) __builtin_trap();
        previousKey = section.sectionName;
        std::string previousName;
        for (size_t i = 0; i < section.items.size(); ++i) {
            std::string name;
            if (auto parents = std::dynamic_pointer_cast<MISContactExpanded>(section.items[i])) {
                if (parents->users.size() < 2) __builtin_trap();
                for (const auto& p : parents->users) {
                    if (!seen.insert(p.get()).second || p->childId != parents->users[0]->childId) __builtin_trap();
                }
                name = parents->users[0]->pinyinName;
            } else if (auto person = std::dynamic_pointer_cast<MISContactUser>(section.items[i])) {
                if (!seen.insert(person.get()).second) __builtin_trap();
                name = person->pinyinName;
            } else {
                __builtin_trap();
            }
            if (MISContactSections::bucketKeyForPinyin(name) != section.sectionName) __builtin_trap();
            if (i > 0 && name < previousName) __builtin_trap();
            previousName = name;
        }
    }
    if (seen.size() != persons.size()) __builtin_trap();
    page->shouldReloadTableForSearchString(*page->searchController(), needle);
    if (page->searchedDisplayList() != Picker::contactsMatching(persons, needle)) __builtin_trap();
    handler->contacts.clear();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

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
        std::string shown;
        bool preset = false;
        if (tab != std::string_view::npos) {
            const std::string_view name = line.substr(tab + 1);
            const size_t presetTab = name.find('\t');
            shown = std::string(name.substr(0, presetTab));
            preset = presetTab != std::string_view::npos;
        }
        std::shared_ptr<MISContactUser> person;
        if (!shown.empty() && shown[0] == 'P') {
            auto parent = MISContactParent::create();
            parent->contactType = 2;
            parent->childId = shown.size() > 1 ? static_cast<unsigned char>(shown[1]) : 0;
            person = parent;
        } else {
            auto teacher = MISContactTeacher::create();
            teacher->contactType = 1;
            person = teacher;
        }
        person->pinyinName = std::string(line.substr(0, tab));
        person->contactName = shown;
        person->isPreset = preset;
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

    checkContactsPage(persons, needle);
    fuzzapp::settle();
    return 0;
}
