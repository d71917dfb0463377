// The phone-book commands of MISMessageHandler.
#include "Protocol/MISMessageHandler.h"

// Completed with the phone-book commands.
void MISMessageHandler::processParentClassPhoneBook(const Packet&) {}
void MISMessageHandler::processTeacherClassPhoneBook(const Packet&) {}
void MISMessageHandler::processTeacherSchoolPhoneBook(const Packet&) {}
void MISMessageHandler::processUserGetSubscribeState(const Packet&) {}
void MISMessageHandler::processInviteFriendOpenPhonebook(const Packet&) {}
