#pragma once
// The messaging session's notifications that the sign-in screens observe; the session
// controller itself comes with the session feature.
#include <string_view>

// A TCP login was refused; object: the server's error text.
inline constexpr std::string_view MISNotifyLoginFailed = "MISNotifyLoginFailed";
// An account activation was refused; object: the server's error text.
inline constexpr std::string_view MISUserActiveFaildNotifaction = "MISUserActiveFaildNotifaction";
