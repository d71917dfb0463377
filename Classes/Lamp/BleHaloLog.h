#pragma once
// The lamp driver's log lines in three levels, written to the platform log (tag
// "BleHalo") as "[Verbose] …", "[Debug] …" and "[Error] …". One global level decides
// what is written: verbose lines while it is at most 1, debug lines while at most 2,
// error lines while at most 4. It is 3, so only error lines are written.
namespace BleHaloLog {
inline constexpr const char* kTag = "BleHalo";
}

extern int debugOn;

// printf formats.
void VBLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DBLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ERLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
