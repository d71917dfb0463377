#include "Messaging/Chat/MISChatDetailLayout.h"

#include "Platform/Bundle.h"
#include "Platform/ui/UIScreen.h"

#include <cstdlib>

namespace {
double chatDetailLayoutScreenWidth() { return platform::ui::UIScreen::mainScreen()->bounds().size.width; }
} // namespace

bool MISChatDetailLayout::isSystem7OrLater() {
    return std::atof(platform::Device::systemVersion().c_str()) >= 7.0;
}

double kChatDetailLayoutCellAvatarIndent() { return MISChatDetailLayout::isSystem7OrLater() ? 8.0 : 4.0; }

double kChatDetailLayoutCellAvatarImageSize() {
    const double W = chatDetailLayoutScreenWidth(), indent = kChatDetailLayoutCellAvatarIndent();
    return MISChatDetailLayout::isSystem7OrLater() ? (W - 5 * indent) / 4 : (W - 5 * indent - 20) / 4;
}

double kChatDetailLayoutCellAvatarSizeHeight() {
    const double W = chatDetailLayoutScreenWidth(), indent = kChatDetailLayoutCellAvatarIndent();
    return MISChatDetailLayout::isSystem7OrLater() ? (W - 20) / 4 + 30 : (W - 5 * indent - 20) / 4 + 30;
}
