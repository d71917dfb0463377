#pragma once
// Class-level access to the one reachability monitor of the internet connection.

class MISNetworkMonitor {
public:
    // Whether the internet is reachable.
    static bool isReachable();
};
