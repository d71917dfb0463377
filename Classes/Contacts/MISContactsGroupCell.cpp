/*
 * Shows one contact, or a group of contacts with a foldable table of its members, in a select or a
 * normal style. The choice itself lives in the checked flags of the shared contact objects; the
 * pictures are only drawn from them. A press on the row or on a member changes the flags first and
 * then tells the delegate through notifySelectionChanged. Style has to be set before buildViews,
 * which picks the parts by it, and contacts before a layout method, which measures and fills them.
 * Folding is only requested from the delegate here; setIsExpanded carries it out.
 */
#include "Contacts/MISContactsGroupCell.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactUser.h"

#include "Platform/ui/CAKeyframeAnimation.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <numbers>

using namespace platform::ui;
using GroupCell = MISContactsGroupCell;

namespace {
constexpr double kGroupCellCheckSide = 26;
constexpr double kGroupCellAvatarSide = 35;
constexpr double kGroupCellPlusSide = 15;
constexpr double kGroupCellNameWidth = 115;
constexpr double kGroupCellNameHeight = 20;
// The class box: 15 after the name, labels at most 100 less the check button wide.
constexpr double kGroupCellClassBoxX = 76 + kGroupCellNameWidth + 15;
// 100 - 26 = 74 points, so with 5 points on either side the class box is at most 84 wide.
constexpr double kGroupCellClassLabelMaxWidth = 100 - kGroupCellCheckSide;
constexpr double kGroupCellFoldDuration = 0.3;
constexpr double kGroupCellTurnDuration = 0.2;
constexpr const char* kGroupCellTurnKey = "rotateDisclosureButt";

UIFont groupCellNameFont() { return UIFont::boldSystemFontOfSize(15); }

std::shared_ptr<UIImage> groupCellCheckImage(bool chosen) {
    return UIImage::imageNamed(chosen ? "ContactSelected.png" : "ContactUnselected.png");
}

std::shared_ptr<UILabel> groupCellClassLabel() {
    auto label = UILabel::create();
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor::grayColor());
    label->setNumberOfLines(1);
    label->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}
} // namespace

// The contacts are still empty when the views are built, so the inner table gets height 0 and the
// frames wait for updateCellWithContacts.
std::shared_ptr<GroupCell> GroupCell::initWithIndentifier(const std::string& reuseIdentifier) {
    auto cell = platform::ui::create<GroupCell>(UITableViewCellStyle::Default, reuseIdentifier);
    cell->buildViews();
    return cell;
}

std::shared_ptr<GroupCell> GroupCell::initWithContacts(
    const std::vector<std::shared_ptr<MISContactBase>>& list, const std::string& reuseIdentifier) {
    auto cell = initWithIndentifier(reuseIdentifier);
    cell->updateCellWithContacts(list);
    return cell;
}

std::shared_ptr<GroupCell> GroupCell::initWithContacts(const std::vector<std::shared_ptr<MISContactBase>>& list,
                                                               int64_t style) {
    auto cell = platform::ui::create<GroupCell>(UITableViewCellStyle::Default, "");
    // Contacts and style go in before buildViews: the style decides whether a check button is
    // added, and the number of contacts gives the inner table its first height. With three
    // contacts the table starts three sub-rows high.
    cell->contacts = list;
    cell->groupCellStyle = style;
    // The single contact is set only for a list of one; a group is reached through contacts.
    if (list.size() == 1) cell->contact = list.front();
    cell->buildViews();
    if (style == kStyleSelect)
        cell->layoutSelectStyle();
    else
        cell->layoutNormalStyle();
    return cell;
}

// The parts are not built here, since style and contacts are filled in only after the cell has
// been created.
void GroupCell::initialize() { UITableViewCell::initialize(); }

void GroupCell::buildViews() {
    auto content = contentView();
    if (groupCellStyle == kStyleSelect) {
        setSelectionStyle(UITableViewCellSelectionStyle::Default);
        checkedButton()->setImage(UIImage::imageNamed("ContactDelete.png"), UIControlStateNormal);
        checkedButton()->setAccessibilityLabel("选择"); // the row's check circle, once filled
        checkedButton()->addTarget(weakAction(this, &GroupCell::checkedButtonPressed), UIControlEventTouchUpInside);
        content->addSubview(checkedButton());
        content->addSubview(avatarImageView());
        content->addSubview(plusImageView());
    } else {
        setSelectionStyle(UITableViewCellSelectionStyle::None);
        content->addSubview(avatarImageView());
    }
    content->addSubview(nameLabel());
    foldButton()->addTarget(weakAction(this, &GroupCell::foldButtonPressed), UIControlEventTouchUpInside);
    content->addSubview(foldButton());
    // Added to the cell itself rather than to the content view; its frame starts at getHeight(),
    // just under the row's own part.
    addSubview(subTable());
}

// ---- Views -------------------------------------------------------------------------------------------------

const std::shared_ptr<UIButton>& GroupCell::checkedButton() {
    if (!checkedButton_) checkedButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    return checkedButton_;
}

const std::shared_ptr<UIImageView>& GroupCell::avatarImageView() {
    if (!avatarImageView_) {
        avatarImageView_ = UIImageView::create();
        // Half of 35 is 17.5, which together with the clipping makes the avatar a circle.
        avatarImageView_->layer().cornerRadius = kGroupCellAvatarSide / 2;
        avatarImageView_->setClipsToBounds(true);
        avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    }
    return avatarImageView_;
}

const std::shared_ptr<UIImageView>& GroupCell::plusImageView() {
    if (!plusImageView_) {
        plusImageView_ = UIImageView::create();
        plusImageView_->setImage(UIImage::imageNamed("PlusStandardTitleImage"));
        // Stays hidden until layoutSelectStyle meets a first contact that is a MISContactParent.
        plusImageView_->setHidden(true);
    }
    return plusImageView_;
}

const std::shared_ptr<UILabel>& GroupCell::nameLabel() {
    if (!nameLabel_) {
        nameLabel_ = UILabel::create();
        nameLabel_->setFont(groupCellNameFont());
        nameLabel_->setTextColor(UIColor::blackColor());
        nameLabel_->setTextAlignment(NSTextAlignment::Left);
        nameLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return nameLabel_;
}

const std::shared_ptr<UIView>& GroupCell::classInfoView() {
    if (!classInfoView_) {
        classInfoView_ = UIView::create();
        classInfoView_->layer().cornerRadius = 5;
        classInfoView_->setBackgroundColor(UIColor::rgb(247, 247, 247));
        classInfoView_->addSubview(firstClassLabel());
        classInfoView_->addSubview(secondClassLabel());
    }
    return classInfoView_;
}

const std::shared_ptr<UILabel>& GroupCell::firstClassLabel() {
    if (!firstClassLabel_) firstClassLabel_ = groupCellClassLabel();
    return firstClassLabel_;
}

const std::shared_ptr<UILabel>& GroupCell::secondClassLabel() {
    if (!secondClassLabel_) secondClassLabel_ = groupCellClassLabel();
    return secondClassLabel_;
}

const std::shared_ptr<UIButton>& GroupCell::foldButton() {
    if (!foldButton_) {
        foldButton_ = UIButton::buttonWithType(UIButtonType::Custom);
        // If the picture cannot be found the button is still made, just without an image.
        if (auto image = UIImage::imageNamed("ContactCellUnfold.png")) {
            const CGSize size = image->size();
            foldButton_->setImage(image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                                          static_cast<int>(size.height / 2)),
                                  UIControlStateNormal);
        }
    }
    return foldButton_;
}

const std::shared_ptr<UITableView>& GroupCell::subTable() {
    if (!subTable_) {
        // As high as the contacts known now: a cell made before its contacts starts folded.
        subTable_ = UITableView::initWithFrame(
            CGRectMake(0, getHeight(), bounds().width(), getsubCellHeight() * static_cast<double>(contacts.size())),
            UITableViewStyle::Plain);
        // The table is given the full height of its rows when open, so it has nothing to scroll.
        subTable_->setScrollEnabled(false);
        subTable_->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
        subTable_->setBackgroundColor(UIColor::clearColor());
        subTable_->setDataSource(sharedAs<UITableViewDataSource>(this));
        subTable_->setDelegate(sharedAs<UITableViewDelegate>(this));
    }
    return subTable_;
}

// ---- State ---------------------------------------------------------------------------------------------------

int64_t GroupCell::groupCellState() const {
    // A null entry counts as not chosen, so a group holding one never reaches kStateAll. Two
    // checked out of three give kStateSome. An empty list gives kStateAll, because 0 chosen equals
    // 0 contacts.
    const auto chosen = std::count_if(contacts.begin(), contacts.end(), [](const auto& c) { return c && c->checked; });
    if (static_cast<size_t>(chosen) == contacts.size()) return kStateAll;
    return chosen == 0 ? kStateNone : kStateSome;
}

bool GroupCell::checked() const { return groupCellState() == kStateAll; }

// Like uncheck, this swaps the picture only; the flags of the contacts are the caller's business.
void GroupCell::check() { checkedButton()->setImage(groupCellCheckImage(true), UIControlStateNormal); }

void GroupCell::uncheck() { checkedButton()->setImage(groupCellCheckImage(false), UIControlStateNormal); }

std::string GroupCell::shortClassName(const std::string& entry) {
    // Only the first dash counts: "A-B-C" becomes "B-C", "A" stays whole, and "A-" becomes an
    // empty text.
    const auto dash = entry.find('-');
    return dash == std::string::npos ? entry : entry.substr(dash + 1);
}

// ---- Layout ----------------------------------------------------------------------------------------------------

void GroupCell::updateCellWithContacts(const std::vector<std::shared_ptr<MISContactBase>>& list) {
    contacts = list;
    // Cleared for a group, so that a reused cell does not keep the single contact it showed
    // before.
    contact = list.size() == 1 ? list.front() : nullptr;
    layoutSelectStyle();
}

namespace {
// One line of the row, measured at every layout: a long name shows its start.
std::string groupCellName(const std::vector<std::shared_ptr<MISContactBase>>& contacts) {
    // Expects at least one contact; both layout methods return early on an empty list before
    // calling this.
    if (contacts.size() == 1)
        return Utils::shownText(contacts.front() ? contacts.front()->displayName().value_or("") : "",
                                Utils::kShownLineLength);
    // A group is named after the child of its first entry: three contacts with the child name "Li"
    // give "Li的家长(3人)". The ending is added after the name has been shortened, so the count is
    // kept even for a long name.
    auto parent = std::dynamic_pointer_cast<MISContactParent>(contacts.front());
    return Utils::shownText(parent ? parent->childName : std::string(), Utils::kShownLineLength) + "的家长(" +
           std::to_string(contacts.size()) + "人)";
}

void groupCellLoadAvatar(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<MISContactBase>& first) {
    auto placeholder = UIImage::imageNamed("Avatar_default_small");
    // Only a MISContactUser has an avatar address; for any other contact, or when no small address
    // results, the placeholder is set directly and no load is started.
    auto user = std::dynamic_pointer_cast<MISContactUser>(first);
    const auto address = user ? Utils::smallAvatarURLFromURLString(user->avatarAdress) : std::nullopt;
    if (address)
        ImageLoader::setImageWithURL(view, *address, placeholder, nullptr);
    else
        view->setImage(placeholder);
}
} // namespace

void GroupCell::layoutSelectStyle() {
    // An empty list has no first entry to read, so the views are left as they were.
    if (contacts.empty()) return;
    const auto& first = contacts.front();
    checkedButton()->setFrame(CGRectMake(5, 14.5, kGroupCellCheckSide, kGroupCellCheckSide));
    // A single contact has two pictures, a group three: with two of three members checked it shows
    // the half-selected one.
    if (contacts.size() == 1)
        checkedButton()->setImage(groupCellCheckImage(first && first->checked), UIControlStateNormal);
    else
        checkedButton()->setImage(UIImage::imageNamed(groupCellState() == kStateAll    ? "ContactSelected.png"
                                                      : groupCellState() == kStateSome ? "ContactHalfselected.png"
                                                                                       : "ContactUnselected.png"),
                                  UIControlStateNormal);
    avatarImageView()->setFrame(CGRectMake(36, 10, kGroupCellAvatarSide, kGroupCellAvatarSide));
    groupCellLoadAvatar(avatarImageView(), first);
    auto parent = std::dynamic_pointer_cast<MISContactParent>(first);
    // The avatar covers 36 to 71 across and 10 to 45 down, so the plus, starting at 62 and 35,
    // sits over its lower right corner.
    plusImageView()->setFrame(CGRectMake(62, 35, kGroupCellPlusSide, kGroupCellPlusSide));
    plusImageView()->setHidden(!parent);
    nameLabel()->setFrame(CGRectMake(76, 17.5, kGroupCellNameWidth, kGroupCellNameHeight));
    nameLabel()->setText(groupCellName(contacts));
    // A null parent is passed on purpose: it takes away a class box left from an earlier contact.
    layoutClassInfo(parent);
    foldButton()->setFrame(CGRectMake(283, 16.5, 30, 30));
    foldButton()->setHidden(contacts.size() == 1);
    // Sub-rows are built anew with the current flags, so the reload also brings their check
    // pictures up to date.
    subTable()->reloadData();
}

// The layout without check button, plus sign and class box; the name moves left to 55 in their
// absence.
void GroupCell::layoutNormalStyle() {
    if (contacts.empty()) return;
    avatarImageView()->setFrame(CGRectMake(10, 10, kGroupCellAvatarSide, kGroupCellAvatarSide));
    groupCellLoadAvatar(avatarImageView(), contacts.front());
    const std::string name = groupCellName(contacts);
    // The label grows with its text but is never narrower than 115: a name measuring 80 gets 115,
    // one measuring 180 gets 180.
    const double width = std::max(MISCommen::mis_sizeWithFont(name, groupCellNameFont()).width, kGroupCellNameWidth);
    nameLabel()->setFrame(CGRectMake(55, 17.5, width, kGroupCellNameHeight));
    nameLabel()->setText(name);
    foldButton()->setFrame(CGRectMake(269, 16.5, 22, 22));
    foldButton()->setHidden(contacts.size() == 1);
    subTable()->reloadData();
}

void GroupCell::layoutClassInfo(const std::shared_ptr<MISContactParent>& parent) {
    std::vector<std::string> classes;
    if (parent)
        for (const auto& entry : parent->childClassInfo) {
            // The box has two labels, so further classes are not shown.
            if (classes.size() == 2) break;
            classes.push_back(shortClassName(entry));
        }
    if (classes.empty()) {
        // Asks the field, not the accessor, which would create the box merely to remove it.
        if (classInfoView_) classInfoView_->removeFromSuperview();
        return;
    }
    auto box = classInfoView();
    // Needed at each layout, since an earlier contact without classes may have taken the box out
    // of the row.
    contentView()->addSubview(box);
    auto sizeOf = [&](const std::shared_ptr<UILabel>& label, const std::string& text) {
        const CGSize one = MISCommen::mis_sizeWithFont(text, label->font());
        // A text measuring 90 gets 74 and is cut with an ellipsis; one measuring 40 keeps 40.
        return CGSize{std::min(one.width, kGroupCellClassLabelMaxWidth), one.height};
    };
    const CGSize firstSize = sizeOf(firstClassLabel(), classes[0]);
    firstClassLabel()->setText(classes[0]);
    if (classes.size() == 1) {
        constexpr double boxHeight = 35;
        // Centred in the fixed box: a label 15 high starts at (35 - 15) / 2 = 10.
        firstClassLabel()->setFrame(CGRectMake(5, (boxHeight - firstSize.height) / 2, firstSize.width, firstSize.height));
        secondClassLabel()->setText("");
        // Hidden explicitly because the row may have shown two classes before; the two-class path
        // shows it again.
        secondClassLabel()->setHidden(true);
        box->setFrame(CGRectMake(kGroupCellClassBoxX, 10, firstSize.width + 10, boxHeight));
        return;
    }
    const CGSize secondSize = sizeOf(secondClassLabel(), classes[1]);
    firstClassLabel()->setFrame(CGRectMake(5, 5, firstSize.width, firstSize.height));
    secondClassLabel()->setHidden(false);
    secondClassLabel()->setText(classes[1]);
    // Placed from the bottom of the first label, whose frame must be set before this. With both 15
    // high, the first covers 5 to 20, the second 25 to 40, and the box is 15 + 15 + 12 = 42 high.
    secondClassLabel()->setFrame(CGRectMake(5, firstClassLabel()->frame().maxY() + 5, secondSize.width, secondSize.height));
    const double boxHeight = firstSize.height + secondSize.height + 12;
    box->setFrame(CGRectMake(kGroupCellClassBoxX, (getHeight() - boxHeight) / 2,
                             std::max(firstSize.width, secondSize.width) + 10, boxHeight));
}

// ---- Checking and folding -------------------------------------------------------------------------------

void GroupCell::notifySelectionChanged() {
    if (auto owner = groupCelldelegate.lock())
        owner->updateSelectedContactsWithCell(std::static_pointer_cast<GroupCell>(shared_from_this()), contacts);
}

void GroupCell::checkedButtonPressed() {
    if (contacts.size() == 1) {
        if (contacts.front()) contacts.front()->checked = !contacts.front()->checked;
    } else {
        // Read once before the loop, because the loop changes the very flags that checked()
        // counts. A group with two of three checked becomes fully checked, and only a further
        // press clears it.
        const bool clear = checked();
        for (const auto& c : contacts)
            if (c) c->checked = !clear;
        if (clear)
            uncheck();
        else
            check();
    }
    notifySelectionChanged();
}

void GroupCell::updateGroupCellWithCell(const std::shared_ptr<MISContactsSubCell>&,
                                        const std::shared_ptr<MISContactBase>& changed) {
    // The sub-row has already changed its contact when it calls this; here the new value is
    // carried to every entry with the same contactID. A contact that is not a MISContactUser is
    // ignored without a report.
    auto person = std::dynamic_pointer_cast<MISContactUser>(changed);
    if (!person) return;
    // The same person listed twice in a group is one choice.
    for (const auto& c : contacts)
        if (auto other = std::dynamic_pointer_cast<MISContactUser>(c); other && other->contactID == person->contactID)
            other->checked = person->checked;
    notifySelectionChanged();
}

// Does not fold by itself: the delegate gets the cell and the stored flag, which setIsExpanded
// leaves ready for the next press.
void GroupCell::foldButtonPressed() {
    if (auto owner = groupCelldelegate.lock())
        owner->foldButtonClickedWithCell(std::static_pointer_cast<GroupCell>(shared_from_this()), isExpanded_);
}

void GroupCell::setSubTableHeight(double height) {
    CGRect frame = subTable()->frame();
    frame.size.height = height;
    // The width is taken afresh, since the table may have been made before the cell had its final
    // width.
    frame.size.width = bounds().width();
    subTable()->setFrame(frame);
}

void GroupCell::setIsExpanded(bool expanded) {
    isExpanded_ = expanded;
    // Four contacts give four sub-row heights; folded, the table shrinks to nothing but keeps its
    // place under the row.
    const double height = expanded ? getsubCellHeight() * static_cast<double>(contacts.size()) : 0;
    UIView::animateWithDuration(kGroupCellFoldDuration, [this, height] { setSubTableHeight(height); });
    // 2.5 pi is one full turn and a quarter, so the arrow ends turned by 90 degrees; 2 pi brings
    // it back to upright.
    const double angle = expanded ? 2.5 * std::numbers::pi : 2 * std::numbers::pi;
    auto turn = CAKeyframeAnimation::animationWithKeyPath("transform.rotation.z");
    turn->values = {std::any(angle)};
    turn->duration = kGroupCellTurnDuration;
    turn->removedOnCompletion = false;
    // The fixed key makes a new turn replace one still running or kept from before.
    foldButton()->layer().addAnimation(turn, kGroupCellTurnKey);
    // The animation affects only what is drawn; this gives the button the angle it really keeps.
    foldButton()->setTransform(CGAffineTransformMakeRotation(angle));
    subTable()->reloadData();
    // From here on the field holds the opposite of what is shown: after opening, the next press
    // hands false to the delegate.
    isExpanded_ = !expanded;
}

void GroupCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // The fields are tested directly so that a row built without a check button does not get one
    // made just to be emptied.
    if (checkedButton_) checkedButton_->setImage(nullptr, UIControlStateNormal);
    if (avatarImageView_) {
        ImageLoader::cancelImageLoad(avatarImageView_);
        avatarImageView_->setImage(nullptr);
    }
    nameLabel()->setText("");
    // Hidden until a layout method has counted the contacts and shows it again for a group.
    foldButton()->setHidden(true);
}

// ---- Sub-table -----------------------------------------------------------------------------------------------

int64_t GroupCell::numberOfRowsInSection(UITableView&, int64_t) { return static_cast<int64_t>(contacts.size()); }

std::optional<double> GroupCell::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return getsubCellHeight(); }

std::shared_ptr<UITableViewCell> GroupCell::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    // An index outside the list gives a null contact, which the sub-row shows as an empty name.
    const auto member = ip.row >= 0 && ip.row < static_cast<int64_t>(contacts.size())
                            ? contacts[static_cast<size_t>(ip.row)]
                            : nullptr;
    // A new sub-row is made each time instead of taking a used one, so its picture always starts
    // from the current flag.
    auto row = MISContactsSubCell::initWithContact(member, groupCellStyle);
    row->subCelldelegate = std::static_pointer_cast<GroupCell>(shared_from_this());
    return row;
}

void GroupCell::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(contacts.size())) return;
    const auto& member = contacts[static_cast<size_t>(ip.row)];
    if (!member) return;
    // In the select style a tap anywhere on the member row counts as a choice; in the normal style
    // it opens the person's page.
    if (groupCellStyle == kStyleSelect) {
        member->checked = !member->checked;
        notifySelectionChanged();
        return;
    }
    auto person = std::dynamic_pointer_cast<MISContactUser>(member);
    auto current = Utils::currentViewController();
    auto nav = current ? current->navigationController() : nullptr;
    // Without a person or a navigation controller to push onto, the tap has no effect beyond the
    // deselection.
    if (!person || !nav) return;
    auto profile = MISContactDetailViewController::initWithContactUser(person);
    // Has to be set before the push, which is when the platform reads it.
    profile->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(profile, true);
}

// ---- One sub-row ---------------------------------------------------------------------------------------------

std::shared_ptr<MISContactsSubCell> MISContactsSubCell::initWithContact(
    const std::shared_ptr<MISContactBase>& member, int64_t style) {
    auto cell = platform::ui::create<MISContactsSubCell>(UITableViewCellStyle::Default, "");
    cell->contact = member;
    // A null contact leaves the list empty, so contacts never holds a null entry here.
    if (member) cell->contacts = {member};
    cell->groupCellStyle = style;
    cell->buildViews();
    cell->layoutSubRow();
    return cell;
}

std::shared_ptr<MISContactsSubCell> MISContactsSubCell::initWithContact(
    const std::shared_ptr<MISContactBase>& member, const std::string& reuseIdentifier) {
    auto cell = platform::ui::create<MISContactsSubCell>(UITableViewCellStyle::Default, reuseIdentifier);
    // The style is not set in this variant, so the sub-row is built with the one a new cell starts
    // with.
    cell->contact = member;
    if (member) cell->contacts = {member};
    cell->buildViews();
    cell->layoutSubRow();
    return cell;
}

void MISContactsSubCell::buildViews() {
    if (groupCellStyle == kStyleSelect) {
        // Bound to its own handler, since a sub-row reports to its group and not to the list's
        // delegate.
        checkedButton()->addTarget(weakAction(this, &MISContactsSubCell::subCheckedButtonPressed),
                                   UIControlEventTouchUpInside);
        contentView()->addSubview(checkedButton());
    }
    contentView()->addSubview(nameLabel());
}

// The name starts at 76 or 55, the same as in the group row above, so member names line up under
// the group's name.
void MISContactsSubCell::layoutSubRow() {
    const std::string name =
        Utils::shownText(contact ? contact->displayName().value_or("") : "", Utils::kShownLineLength);
    if (groupCellStyle == kStyleSelect) {
        checkedButton()->setFrame(CGRectMake(40.5, 7, kGroupCellCheckSide, kGroupCellCheckSide));
        checkedButton()->setImage(groupCellCheckImage(contact && contact->checked), UIControlStateNormal);
        nameLabel()->setFrame(CGRectMake(76, 10, kGroupCellNameWidth, kGroupCellNameHeight));
    } else {
        nameLabel()->setFrame(CGRectMake(55, 10, kGroupCellNameWidth, kGroupCellNameHeight));
    }
    nameLabel()->setText(name);
}

void MISContactsSubCell::subCheckedButtonPressed() {
    if (!contact) return;
    // Changed before the report, because the group copies this value to the other entries of the
    // same person and then tells its own delegate.
    contact->checked = !contact->checked;
    if (auto group = subCelldelegate.lock())
        group->updateGroupCellWithCell(std::static_pointer_cast<MISContactsSubCell>(shared_from_this()), contact);
}
