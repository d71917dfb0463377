// Message contents from the server through a chat row: the first byte picks the
// content type (text, picture, flower, news, or another) and the direction, the rest is
// the content, as a message of a contact or of the signed-in teacher. The text goes
// through the escape, the link markup, the rich-text label's parser and its measuring;
// a news content through the JSON template test and, with the template its leading byte
// picks written into an object, through that card's layout; a picture content through
// the thumbnail address. The same message is then the newest of a conversation shown in
// a conversation row, whose preview of a news item is the first article's title, and the
// content is a forum text in a content label. No input may crash, the row's height is
// finite and never negative, the labels' plain text never holds the markup's escape
// characters nor links past its end, the content label's measured size is finite, and
// the conversation row shows the news preview as read.
#include "FuzzApp.h"

#include "Core/MISSetting.h"
#include "Core/MISJSON.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopic.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Messaging/Widgets/MISContentLabel.h"

#include "Platform/ui/UILabel.h"

#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UTF16.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The label's plain text holds neither escape character, and every link lies inside it.
void checkShownText(const platform::ui::RichTextLabel& label) {
    const std::string& shown = label.plainText();
    if (shown.find("\xEE\x83\xBE") != std::string::npos || shown.find("\xEE\x83\xAF") != std::string::npos)
        std::abort();
    for (const auto& link : label.links())
        if (link.range.end() > platform::ui::UTF16::length(shown)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzapp::signIn();
    static constexpr MISMessageContentType kTypes[] = {MISMessageContentType::Text, MISMessageContentType::Picture,
                                                       MISMessageContentType::Flower, MISMessageContentType::News,
                                                       MISMessageContentType::Voice, MISMessageContentType::Note};
    auto message = MISMessage::create();
    message->mType = kTypes[(data[0] & 0x7F) % std::size(kTypes)];
    const bool own = data[0] & 0x80;
    message->mSenderId = own ? MISSetting::sharedSetting()->userId : 7;
    message->mContent.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    if (message->mType == MISMessageContentType::News && size >= 2) {
        // The next byte picks the card; a JSON object gets that template.
        message->mContent.assign(reinterpret_cast<const char*>(data + 2), size - 2);
        auto json = MISJSON::JSONValue(message->mContent);
        if (json.is_object()) {
            json["template"] = 1 + data[1] % 6;
            message->mContent = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    message->mRecvTime = platform::Date::now();
    if (own) {
        auto receiver = MISMessageRecevier::create();
        receiver->receiverId = 7;
        message->mReceivers.push_back(receiver);
    }
    auto view = MISChatMessageView::initWithMessage(message, false, data[0] & 0x40, 0, nullptr);
    if (!std::isfinite(view->frame().height()) || view->frame().height() < 0) std::abort();
    if (message->mType == MISMessageContentType::Text) checkShownText(*view->contentLabel()->label());
    view.reset();

    auto forum = MISContentLabel::create();
    forum->setText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    checkShownText(*forum->label());
    platform::ui::CGSize measured;
    int64_t lines = 0;
    forum->getSize(&measured, &lines, platform::ui::CGSize{300, 0});
    if (!std::isfinite(measured.width) || !std::isfinite(measured.height) || measured.height < 0 || lines < 0)
        std::abort();
    forum.reset();

    auto topic = MISTopic::initWithReceiverId(7, MISTopicReceiverType::Contact);
    topic->mMsgs.push_back(message);
    auto row = MISTopicCell::initWithStyle(platform::ui::UITableViewCellStyle::Default, "topic");
    row->updateCellWithTopic(topic);
    if (message->mType == MISMessageContentType::News &&
        row->messageLabel()->text() != MISTopicCell::newsPreviewText(message->mContent))
        std::abort();
    row.reset();
    fuzzapp::settle();
    return 0;
}
