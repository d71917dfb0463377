// Arbitrary bytes as the content of a pushed news item (content type 32): the chat
// message record that carries it is read as a push is, then the card of each template
// is laid out from what the record kept, as a conversation's opening lays it out. The
// record keeps at most the first kMaxNewsArticles articles of any list, so however many
// the content holds, no card has more article buttons than that, and what the record
// keeps is the content itself when nothing was cut. No input may crash.
#include "FuzzApp.h"
#include "tests/support/NewsRecordWire.h"

#include "Core/MISJSON.h"
#include "Data/Chat/MISMessage.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"
#include "Shell/XButton.h"

#include "Platform/ui/UIImageView.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {


size_t articleButtons(const MISChatMessageView& row) {
    size_t buttons = 0;
    for (const auto& card : row.subviews())
        if (std::dynamic_pointer_cast<platform::ui::UIImageView>(card))
            for (const auto& v : card->subviews())
                if (std::dynamic_pointer_cast<XButton>(v)) ++buttons;
    return buttons;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzapp::signIn();
    const std::string content(reinterpret_cast<const char*>(data), size);
    MISMessagePacket packet(testsupport::newsRecord(content, 7));
    auto message = MISMessage::messageWithRecord(packet);
    bool longer = false;
    (void)MISJSON::JSONValue(message->mContent, MISMessage::kMaxNewsArticles + 1, &longer);
    if (longer) std::abort(); // no list of what was kept is longer than the bound
    // A content that needed no cut is kept as it came (its broken bytes replaced).
    const std::string text = MISData::decodeUTF8(content);
    bool cut = false;
    (void)MISJSON::JSONValue(text, MISMessage::kMaxNewsArticles, &cut);
    if (!cut && message->mContent != text) std::abort();

    auto base = MISJSON::JSONValue(message->mContent);
    for (int layout = 1; layout <= 6; ++layout) {
        if (base.is_object()) {
            base["template"] = layout;
            message->mContent = MISJSON::JSONString(base).value_or(std::string());
        }
        auto row = MISChatMessageView::initWithMessage(message, false, layout % 2 == 0, 0, nullptr);
        if (!std::isfinite(row->frame().height()) || row->frame().height() < 0) std::abort();
        if (articleButtons(*row) > MISMessage::kMaxNewsArticles) std::abort();
        if (!base.is_object()) break;
    }
    fuzzapp::settle();
    return 0;
}
