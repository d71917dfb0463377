#pragma once
// The app around a fuzz target that reads outside bytes through the app's own
// classes: its data in a fresh temporary folder, the stand-in clock, every server on
// a closed loopback port, picture loads held (nothing reaches the network), the log
// silenced. Main thread only.
#include <cstdint>

namespace fuzzapp {

// Once, from LLVMFuzzerInitialize.
void start();
// A teacher signed in on this device (user 42, database open), again whenever an
// input signed the user out.
void signIn();
// signIn(), with the given identity (zuq id) current, as the notice servers' answers
// are read for it.
void signInWithIdentity(int64_t zuqId);
// After each input: runs what the input left on the main loop, fails the picture
// loads it started and takes every dialog it showed off the screen, so inputs do not
// pile up state.
void settle();

} // namespace fuzzapp
