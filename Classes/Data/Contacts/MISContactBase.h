#pragma once
// The common part of every row of the contacts model: persons, classes, custom
// groups and the contacts tab's own rows. Persons are shared, never copied: the
// contact data handler's caches and lists and every group that holds a person hold
// the same object, so a mark set on it shows wherever it is listed.
#include <memory>
#include <optional>
#include <string>

class MISContactBase {
public:
    static std::shared_ptr<MISContactBase> create() { return std::make_shared<MISContactBase>(); }
    virtual ~MISContactBase() = default;

    // The selection mark of the receiver pickers.
    bool checked = false;
    // The pinyin spelling the server sends with the contact; it drives the A–Z
    // sections and every sort by name. Empty when none was given.
    std::string pinyinName;

    // The name a list shows for the row, by the kind of row; nothing for a bare row.
    virtual std::optional<std::string> displayName() const;
};
