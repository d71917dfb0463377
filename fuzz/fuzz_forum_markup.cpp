// Outside names and comment texts through a forum comment's line: the first byte picks
// whether the comment is a reply and who wrote and who is answered (the signed-in user,
// a contact known by an alias, a stranger); the rest is the author's name, the replied
// name and the text, split at the first two NUL bytes. The line's markup goes through the
// rich-text label's parser; every link it yields, and the raw input as a link target,
// goes through the block's link dispatch. No input may crash; a line holds exactly one
// USER link per shown name and no kinds but URL, TEL and USER; the dispatch calls out
// only for those three kinds.
#include "FuzzApp.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISComment.h"
#include "Forum/MISCommentLabel.h"
#include "Forum/MISCommentView.h"

#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UTF16.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int64_t kForumMarkupContact = 20001;
constexpr int64_t kForumMarkupStranger = 30003;

struct ForumMarkupCalls : MISCommentViewDeleate {
    size_t calls = 0;
    void clickedWithUserId(int64_t) override { ++calls; }
    void clickedWithHttp(const std::string&) override { ++calls; }
    void clickedWithTel(const std::string&) override { ++calls; }
};

bool forumMarkupKnownKind(const std::string& target) {
    return target.rfind("URL:", 0) == 0 || target.rfind("TEL:", 0) == 0 || target.rfind("USER:", 0) == 0;
}

// The next part of the input, up to a NUL or the end.
std::string forumMarkupPart(const uint8_t*& p, const uint8_t* end) {
    const uint8_t* from = p;
    while (p < end && *p != 0) ++p;
    std::string part(reinterpret_cast<const char*>(from), size_t(p - from));
    if (p < end) ++p;
    return part;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzapp::signIn();
    auto contacts = MISContactDataHandler::handler();
    if (!contacts->getContact(kForumMarkupContact)) {
        auto contact = MISContactUser::create();
        contact->contactID = kForumMarkupContact;
        contact->contactName = "张小雨家长";
        contact->alias = "张小雨妈妈";
        contacts->contactCache[kForumMarkupContact] = contact;
    }
    const int64_t people[] = {MISSetting::sharedSetting()->userId, kForumMarkupContact, kForumMarkupStranger};

    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    auto comment = MISComment::create();
    comment->author = people[(data[0] & 0x3) % 3];
    comment->replier = people[((data[0] >> 2) & 0x3) % 3];
    comment->authorName = forumMarkupPart(p, end);
    comment->replyName = (data[0] & 0x10) ? forumMarkupPart(p, end) : std::string();
    comment->content.assign(reinterpret_cast<const char*>(p), size_t(end - p));

    auto line = MISCommentLabel::initWithFrame(platform::ui::CGRect{{10, 11}, {270, 20}});
    line->setText(MISCommentView::markupForComment(*comment));
    const auto& label = *line->label();

    size_t names = MISCommentView::shownName(comment->author, comment->authorName).empty() ? 0 : 1;
    if (!comment->replyName.empty() && !MISCommentView::shownName(comment->replier, comment->replyName).empty()) ++names;
    size_t users = 0;
    for (const auto& link : label.links()) {
        if (!forumMarkupKnownKind(link.target)) std::abort();
        if (link.target.rfind("USER:", 0) == 0) ++users;
        if (link.range.end() > platform::ui::UTF16::length(label.plainText())) std::abort();
    }
    if (users != names) std::abort();

    auto block = MISCommentView::create();
    auto calls = std::make_shared<ForumMarkupCalls>();
    block->setDelegate(calls);
    for (const auto& link : label.links()) block->didSelectLinkWithURL(*line, link.target);
    if (calls->calls != label.links().size()) std::abort();
    calls->calls = 0;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    block->didSelectLinkWithURL(*line, raw);
    if (calls->calls > 0 && !(raw.size() > 4 && forumMarkupKnownKind(raw))) std::abort();

    fuzzapp::settle();
    return 0;
}
