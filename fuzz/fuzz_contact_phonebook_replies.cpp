// Arbitrary bytes read as the reply body of a contact management or phone-book
// command, the way the session reads them: every decoder either reads inside the
// packet or stops quietly at its end, and every list it fills holds only whole entries
// (none reserved by a count from the bytes).
#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISContactClassInfo.h"
#include "Data/Contacts/MISContactParentInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Protocol/Contacts/MISContactAliasModifyProtocol.h"
#include "Protocol/Contacts/MISContactClassParentProtocol.h"
#include "Protocol/Contacts/MISContactCustomDeleteProtocol.h"
#include "Protocol/Contacts/MISContactGroupDeleteProtocol.h"
#include "Protocol/Contacts/MISContactQuickGroupCreateProtocol.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/PhoneBook/MISParentPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherSchoolPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISUserGetSubscribeStateProtocol.h"

#include <cstdlib>
#include <memory>

namespace {

template <class T>
void expectWhole(const std::vector<std::shared_ptr<T>>& list) {
    for (const auto& item : list)
        if (!item) std::abort();
}

void decode(uint8_t kind, MISMessagePacket& packet) {
    switch (kind % 10) {
    case 0: MISContactSearchProtocol().unpackFrom(packet); break;
    case 1: MISContactAliasModifyProtocol().unpackFrom(packet); break;
    case 2: MISContactCustomDeleteProtocol().unpackFrom(packet); break;
    case 3: MISContactGroupDeleteProtocol().unpackFrom(packet); break;
    case 4: MISContactQuickGroupCreateProtocol().unpackFrom(packet); break;
    case 5: {
        MISContactClassParentProtocol body;
        body.unpackFrom(packet);
        expectWhole(body.classes);
        expectWhole(body.parents);
        break;
    }
    case 6: {
        MISParentPhoneBookProtocol body;
        body.unpackFrom(packet);
        expectWhole(body.contacts);
        break;
    }
    case 7: {
        MISTeacherClassPhoneBookProtocol body;
        body.unpackFrom(packet);
        expectWhole(body.classes);
        expectWhole(body.contacts);
        break;
    }
    case 8: {
        MISTeacherSchoolPhoneBookProtocol body;
        body.unpackFrom(packet);
        expectWhole(body.contacts);
        break;
    }
    default: MISUserGetSubscribeStateProtocol().unpackFrom(packet); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    decode(data[0], packet);
    if (packet.currentPostion() < 0 || size_t(packet.currentPostion()) > packet.length()) std::abort();
    return 0;
}
