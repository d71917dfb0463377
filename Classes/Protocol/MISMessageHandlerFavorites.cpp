// The favourites command of MISMessageHandler.
#include "Protocol/MISMessageHandler.h"

// Completed with the favourites command.
void MISMessageHandler::processFavoriteAction(const Packet&) {}
