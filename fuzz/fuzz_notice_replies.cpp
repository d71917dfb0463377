// Arbitrary bytes read as the reply body of a school-notice command, as the pushed
// notice, or as a sent text-notice record, the way the session reads them: every decoder either reads inside
// the packet or stops quietly at its end, and every list it fills holds only whole
// entries. A decoded detail reply also fills a detail page (of a kind and side the
// first byte picks): its model, its rows and its picture grid, whose tiles never
// outnumber either picture list.
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISNHEDModel.h"
#include "Data/Notices/MISTipsMessage.h"
#include "FuzzApp.h"
#include "Notices/MISNoticeBaseCell.h"
#include "Notices/MISNoticeDetailGirdImageCell.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Platform/ui/UIView.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// The decoded reply as the detail page receives it.
void showDetail(uint8_t selector, const std::shared_ptr<MISNoticeDetailProtocol>& detail) {
    static constexpr int64_t kKinds[] = {1, 2, 4, 3};
    fuzzapp::signIn();
    // The voice row fetches its file: a voice goes to the closed loopback port, never
    // to an address of the input.
    if (!detail->voiceUrl.empty()) detail->voiceUrl = "http://127.0.0.1:9/voice.amr";
    // The page is filled as its success handler fills it once the reply is found to
    // answer its own request (which no connection here can ask; its tests hold that
    // another page's answer is dropped).
    auto page = MISSendNotificationDetailViewController::initWithModelType(kKinds[(selector >> 3) & 3],
                                                                           (selector >> 5) & 1 ? 1 : 2, 3, 4, 7001);
    page->view();
    page->showDetail(*detail);
    const auto& model = page->model();
    check(model && model->thumbUrls.size() == detail->thumbUrl.size() && model->imgUrls.size() == detail->imgUrl.size());
    check(page->cells().size() <= 4 && page->receiptArr().size() == detail->noticeReceipts.size());
    for (const auto& row : page->cells()) check(row && std::isfinite(row->height()) && row->height() >= 0);
    auto grid = page->girdImageCell();
    const size_t tiles = std::min(grid->thumbImageURLs().size(), grid->imageURLs().size());
    check(grid->photos().size() == tiles && grid->contentView()->subviews().size() == tiles);
    fuzzapp::settle();
}

void run(uint8_t kind, MISMessagePacket& packet) {
    switch (kind % 8) {
    case 0: {
        MISMasterContactProtocol tree;
        tree.unpackFrom(packet);
        for (const auto& school : tree.groups) {
            check(school && school->flatGroups());
            for (const auto& group : *school->flatGroups()) check(group != nullptr);
        }
        break;
    }
    case 1: {
        MISSendNoticeMessageProtocol sent;
        sent.unpackFrom(packet);
        break;
    }
    case 2: {
        MISNoticeMessageListProtocol list;
        list.unpackFrom(packet);
        check(list.messages.size() <= 127);
        break;
    }
    case 3: {
        MISNoticeMessageProtocol push;
        push.unpackFrom(packet);
        break;
    }
    case 4: {
        MISNoticeSendedMessageProtocol list;
        list.unpackFrom(packet);
        check(list.messages.size() <= 127);
        break;
    }
    case 5: {
        auto detail = MISNoticeDetailProtocol::create();
        detail->unpackFrom(packet);
        check(detail->noticeReceipts.size() <= 127 && detail->thumbUrl.size() == detail->imgUrl.size());
        showDetail(kind, detail);
        break;
    }
    case 6: {
        MISTipsMessage tips;
        MISMessagePacket::readGuarded([&] { tips.read(packet); });
        break;
    }
    default: {
        MISDeleteNoticeProtocol deletion;
        deletion.unpackFrom(packet);
        for (const auto* results : {&deletion.originateResults, &deletion.terminateResults})
            for (const auto& entry : *results) check(entry.size() == 1);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    run(data[0], packet);
    check(packet.currentPostion() >= 0 && size_t(packet.currentPostion()) <= packet.length());
    return 0;
}
