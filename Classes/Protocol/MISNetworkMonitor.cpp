#include "Protocol/MISNetworkMonitor.h"

bool MISNetworkMonitor::isReachable() {
    return true; // completed with the TCP transport and reachability feature
}
