#pragma once
// NSError stand-in: a domain, a code and a sentence for the user, as the platform's
// services report failures (URL connections, audio).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct NSError {
    std::string domain;
    int64_t code = 0;
    std::string localizedDescription;

    bool operator==(const NSError&) const = default;
};

inline constexpr std::string_view NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr std::string_view NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

// Codes of NSURLErrorDomain.
inline constexpr int64_t NSURLErrorUnknown = -1;
inline constexpr int64_t NSURLErrorCancelled = -999;
inline constexpr int64_t NSURLErrorBadURL = -1000;
inline constexpr int64_t NSURLErrorTimedOut = -1001;
inline constexpr int64_t NSURLErrorUnsupportedURL = -1002;
inline constexpr int64_t NSURLErrorCannotFindHost = -1003;
inline constexpr int64_t NSURLErrorCannotConnectToHost = -1004;
inline constexpr int64_t NSURLErrorNetworkConnectionLost = -1005;
inline constexpr int64_t NSURLErrorBadServerResponse = -1011;
inline constexpr int64_t NSURLErrorDataLengthExceedsMaximum = -1103;

} // namespace platform
