/*
 * A page with a single text field for renaming a topic. The field is created once, filled with the
 * topic's present name, and placed in the table's one cell. Length is limited while the user
 * types; emptiness and characters are checked on saving. A name that passes is written to the
 * topic object, then handed to the message data handler under the topic's id, and the page closes.
 */
#include "Messaging/Chat/MISModifyTopicTitleViewController.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Messaging/Favorites/MISAddFavoriteViewController.h"

#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISModifyTopicTitleViewController> MISModifyTopicTitleViewController::initWithTopic(
    const std::shared_ptr<MISTopic>& topic) {
    auto page = platform::ui::create<MISModifyTopicTitleViewController>();
    // The page shares the caller's topic object, so a saved name shows at once wherever that
    // object is used.
    page->topic = topic;
    page->setTitle("修改通知名称");
    return page;
}

MISModifyTopicTitleViewController::~MISModifyTopicTitleViewController() {
    // A cell may still hold the field when the page goes, so the field must not keep pointing at
    // it. The member is tested directly because textField() would create a field here.
    if (textField_) textField_->setDelegate(nullptr);
}

void MISModifyTopicTitleViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // Only a field on screen can take the keyboard: the page is in the window by now.
    textField()->becomeFirstResponder();
}

std::shared_ptr<UIBarButtonItem> MISModifyTopicTitleViewController::rightBarButtonItem() {
    // The weak action keeps the button from holding the page alive.
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonOK",
                                               "NavigationAndTabBar.bundle/NavigationButtonOKHL",
                                               weakAction(this, &MISModifyTopicTitleViewController::goSave));
    item->setAccessibilityLabel("保存");
    return item;
}

// Reads the topic's name on the first call alone, so the topic must be set before then. Later
// calls return the same field with whatever the user has typed.
std::shared_ptr<UITextField> MISModifyTopicTitleViewController::textField() {
    if (textField_) return textField_;
    textField_ = UITextField::initWithFrame(CGRect{{10, 0}, {280, 44}});
    textField_->setBackgroundColor(UIColor::clearColor());
    textField_->setTextAlignment(NSTextAlignment::Left);
    textField_->setPlaceholder("请输入新通知名称");
    textField_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    textField_->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    textField_->setFont(UIFont::systemFontOfSize(14));
    textField_->setKeyboardType(UIKeyboardType::Default);
    textField_->setReturnKeyType(UIReturnKeyType::Default);
    textField_->setDelegate(sharedAs<UITextFieldDelegate>(this));
    textField_->setText(topic ? topic->mTopicTilte : "");
    return textField_;
}

// A rejected name shows an alert and leaves the page open with the text as typed. The empty check
// comes first so that an empty field gets its own message.
void MISModifyTopicTitleViewController::goSave() {
    const std::string text = textField()->text();
    if (text.empty()) {
        Utils::showAlert("通知名称不能为空");
        return;
    }
    if (!Utils::validateName(text)) {
        Utils::showAlert("不支持特殊字符");
        return;
    }
    // Without a topic there is nothing to rename, and the page stays open.
    if (!topic) return;
    // The shared object changes before the handler is called, so code that reads the topic from
    // then on sees the new name.
    topic->mTopicTilte = text;
    MISMessageDataHandler::handler()->renameTopicWithId(topic->mTopicId, text);
    goBack();
}

// Hands the decision to the shared limiter with this page's own maximum. goSave does not check the
// length again, so the limit rests on this method.
std::optional<bool> MISModifyTopicTitleViewController::shouldChangeCharactersInRange(UITextField& field,
                                                                                    NSRange range,
                                                                                    const std::string& string) {
    // The same rule as a favourites folder's name.
    return MISAddFavoriteViewController::limitFavoriteName(field, range, string, kMaxTopicTitleLength);
}

std::optional<int64_t> MISModifyTopicTitleViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISModifyTopicTitleViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

// Builds a new cell on each call instead of reusing one. The field itself is kept: adding it to
// the new cell takes it out of the old one, with its text intact.
std::shared_ptr<UITableViewCell> MISModifyTopicTitleViewController::cellForRowAtIndexPath(UITableView&,
                                                                                         const NSIndexPath&) {
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setBackgroundColor(UIColor::whiteColor());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(textField());
    return cell;
}

// Dragging the table puts the keyboard away; true forces the field to give up focus even if it
// would refuse.
void MISModifyTopicTitleViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    view()->endEditing(true);
}
