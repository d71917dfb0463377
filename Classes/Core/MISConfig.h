#pragma once
// The one configuration header of the system: compiled-in server addresses,
// ports and keys. Each value can be overridden at run time (tests point the
// servers at loopback fakes; the app reads overrides from the environment).
#include <string>

namespace MISConfig {

// Message server (TCP).
std::string messageServerHost();
int messageServerPort();
void setMessageServer(const std::string& host, int port);

// Key of the frame cipher: 16 printable ASCII characters.
inline constexpr char kXXTEAKey[] = "Vq7#kLm2Zt9!pWx4";

// Applies MIS_* environment overrides (used by the app at start).
void applyEnvironment();

// Back to the compiled-in defaults (test fixture).
void reset();

} // namespace MISConfig
