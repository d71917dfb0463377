#pragma once
// The recipient tree selection of a notice, homework or evaluation, held by the pages
// that show the tree: it turns the first school of the notice recipient tree into
// selectable nodes under whole-list rows ("教师组(全选)", "班级(全选)"), keeps the visible
// rows, expands, collapses and checks nodes under the kind rule, and computes the result
// the composer sends: the receiver-ID JSON, the names line, the count and the kind.
//
// It has no views: it tells its page through the delegate which rows to insert, delete
// or redraw, which error to show and when the selection strip needs its new result.
//
// After every operation:
// - `items` is the pre-order walk of the top nodes in which a node's children follow it
//   only while it is expanded;
// - a node with children is checked exactly when all of them are (a group without
//   members keeps its own check);
// - every checked node has `itemType` == `memberType`, and `memberType` is 0 exactly when
//   nothing is checked.
//
// Nodes are shared with the pages that hand them on; they are never copied. Building
// (prepareData, reloadItems) may run on a background queue on a selection no screen
// reads; everything else runs on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class MISContactTreeItem;
class MISMasterSchoolGroup;
class MISRecipientTreeSelection;

// The four id lists of a notice's receivers and their JSON text, written with its keys
// in the order "classIds", "members", "childrens", "groupIds" (compact, ids as integers,
// lists in tree order with duplicates kept).
struct MISReceiverIDsJSON {
    std::vector<int64_t> classIds;  // checked classes
    std::vector<int64_t> members;   // checked members of groups not checked as a whole
    std::vector<int64_t> childrens; // their children ids, position by position
    std::vector<int64_t> groupIds;  // checked teacher groups

    std::string JSONString() const;
};

// What the selection asks of its page. Rows index the one section of the page's table.
class MISRecipientTreeSelectionDelegate {
public:
    virtual ~MISRecipientTreeSelectionDelegate() = default;
    // Rows that appeared (expanding) or went away (collapsing), in ascending order.
    virtual void insertRowsAtIndexes(MISRecipientTreeSelection&, const std::vector<int64_t>& rows) { (void)rows; }
    virtual void deleteRowsAtIndexes(MISRecipientTreeSelection&, const std::vector<int64_t>& rows) { (void)rows; }
    // One row to draw again (its arrow), or every row (after a check).
    virtual void reloadRowAtIndex(MISRecipientTreeSelection&, int64_t row) { (void)row; }
    virtual void reloadAllRows(MISRecipientTreeSelection&) {}
    // A refusal to show in the page's error overlay.
    virtual void showErrorMessage(MISRecipientTreeSelection&, const std::string& text) { (void)text; }
    // The result changed: the strip shows the names, then the count on its button.
    virtual void updateContactsFooterView(MISRecipientTreeSelection&) {}
};

class MISRecipientTreeSelection {
public:
    using Item = std::shared_ptr<MISContactTreeItem>;
    using ItemList = std::vector<Item>;
    using SchoolGroupList = std::vector<std::shared_ptr<MISMasterSchoolGroup>>;

    // Levels (`type`) and kinds (`itemType`, `memberType`) of the nodes.
    static constexpr int64_t kLevelTop = 0;
    static constexpr int64_t kLevelGroup = 1;
    static constexpr int64_t kLevelMember = 2;
    static constexpr int64_t kKindTeachers = 1;
    static constexpr int64_t kKindParents = 2;

    static constexpr const char* kTeacherGroupsTitle = "教师组(全选)";
    static constexpr const char* kClassesTitle = "班级(全选)";
    static constexpr const char* kMixedKindsError = "不能同时选择家长和教师";

    static std::shared_ptr<MISRecipientTreeSelection> create() { return std::make_shared<MISRecipientTreeSelection>(); }

    // ---- State ----
    // Before building: the school groups of the notice recipient tree (each read through
    // its two sorted lists; a school not yet sorted offers none). Building replaces them
    // with the top nodes, the form in which a built tree travels between pages.
    std::variant<SchoolGroupList, ItemList> schools;
    // The visible rows, in display order.
    ItemList items;
    // The kind of message addressed (1 notice, 2 homework, 4 evaluation).
    int64_t modelType = 0;
    // The receiver kind: 0 nothing chosen, 1 teachers, 2 parents.
    uint64_t memberType = 0;
    // The result of the last result step.
    std::string selectedIdsJSONString;
    std::string selectedNamesString;
    int64_t selectedUsersCount = 0;

    std::weak_ptr<MISRecipientTreeSelectionDelegate> delegate;

    // The top nodes of a built tree; empty before building.
    const ItemList& topItems() const;

    // ---- Building ----
    // Builds the top nodes from the first school group in `schools` and stores them
    // there; nothing when `schools` holds no school group.
    void prepareData();
    // `items` := the walk of the top nodes.
    void reloadItems();
    // Appends the node and, while it is expanded, its descendants in order.
    static void recursiveAddItem(const Item& item, ItemList& inToArray);

    // ---- Rows ----
    // Expands a collapsed node, collapses an expanded one. Rows outside `items` do nothing.
    void operateItemAtIndexPath(int64_t row);
    // Only for a collapsed node with children: its children's rows follow it.
    void expandItemAtIndexPath(int64_t row);
    // Only for an expanded node with children: the rows below it go, and its expanded
    // children are collapsed on the way.
    void collapsItemAtIndexPath(int64_t row);

    // ---- Checks ----
    // Toggles the node (and everything below it) under the kind rule, fixes its
    // ancestors, rebuilds the rows and computes the result.
    void checkItem(const Item& item);
    // The kind rule: a check of the other kind than the one chosen is refused with the
    // error; a first check sets the kind; an uncheck is always allowed.
    bool checkIsSuitableWithItem(const Item& item);
    static void recursiveSubCheckItem(const Item& item, bool checked);
    // Each ancestor becomes checked exactly when all its children are.
    static void recursiveSupperCheckItem(const Item& item, bool checked);

    // ---- Result ----
    // The JSON, names, count and kind from the checks, and each group node's
    // `selectedSubItems` (all its members when checked, else its checked members).
    void calcCheckedResult();
    // Asks the page to show the result in the selection strip.
    void updateContactsFooterView();

private:
    std::shared_ptr<MISRecipientTreeSelectionDelegate> delegateOrNull() const { return delegate.lock(); }
};
