// Arbitrary bytes as the contact search reply 0x1208 (result code and body) handed to the
// number search page, the way the session hands it over: a non-zero result shows its
// alert and opens nothing; a zero result with a whole body opens the found-user page,
// which then lays out its header, signature row and button; a body cut anywhere opens
// nothing. No read goes past the packet.
#include "Contacts/MISAddContactWithPhoneViewController.h"
#include "Contacts/MISContactSearchedViewController.h"
#include "Core/MISCommen.h"
#include "FuzzApp.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"

#include <cstdint>
#include <vector>

using namespace platform::ui;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzapp::signIn();
    const std::vector<uint8_t> bytes(data, data + size);
    // What the page should make of the bytes, read on a copy.
    MISMessagePacket probe(bytes);
    const bool accepted = MISMessageHandler::readResultCode(probe) == 0;
    MISContactSearchProtocol expected;
    const bool whole = accepted && expected.unpackFrom(probe);

    auto page = MISAddContactWithPhoneViewController::create();
    auto stack = MISNavigationViewController::initWithRootViewController(page);
    MISMessagePacket packet(bytes);
    page->handleSearchReply(packet);
    if (packet.currentPostion() < 0 || size_t(packet.currentPostion()) > packet.length()) __builtin_trap();

    const auto& shown = stack->viewControllers();
    if (!whole) {
        if (shown.size() != 1) __builtin_trap();
    } else {
        if (shown.size() != 2) __builtin_trap();
        auto found = std::dynamic_pointer_cast<MISContactSearchedViewController>(shown.back());
        if (!found || !found->protocol || found->protocol->guest != expected.guest) __builtin_trap();
        auto table = found->table();
        if (found->heightForHeaderInSection(*table, 0).value_or(0) != MISContactSearchedViewController::kHeaderHeight)
            __builtin_trap();
        const double row = found->heightForRowAtIndexPath(*table, NSIndexPath{0, 0}).value_or(0);
        if (!(row >= 64)) __builtin_trap();
        found->signatureCell();
        found->buttonFooterView();
        const CGRect name = found->nameLabel()->frame();
        if (found->genderView()->frame().minX() != name.maxX() + 2.5) __builtin_trap();
    }
    fuzzapp::settle();
    return 0;
}
