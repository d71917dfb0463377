/*
 * Formats the driver's printf-style log lines and hands them to the platform log. VBLog, DBLog and
 * ERLog each compare debugOn with their own threshold first, so a suppressed line costs no
 * formatting, and then share writeBleHaloLine.
 */
#include "Lamp/BleHaloLog.h"

#include "Platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

int debugOn = 3;

namespace {
// Formats twice: once into nothing to learn the length, then into a buffer with room for the
// closing zero. The first pass uses up its va_list, hence the copy.
void writeBleHaloLine(platform::log::Level level, const char* prefix, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line = prefix;
    // An empty or failed format still logs the bare prefix.
    if (needed > 0) {
        std::string text(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(needed));
        line += text;
    }
    platform::log::write(level, BleHaloLog::kTag, line);
}
} // namespace

void VBLog(const char* format, ...) {
    if (debugOn > 1) return;
    va_list args;
    va_start(args, format);
    writeBleHaloLine(platform::log::Level::Verbose, "[Verbose] ", format, args);
    va_end(args);
}

void DBLog(const char* format, ...) {
    if (debugOn > 2) return;
    va_list args;
    va_start(args, format);
    writeBleHaloLine(platform::log::Level::Debug, "[Debug] ", format, args);
    va_end(args);
}

void ERLog(const char* format, ...) {
    if (debugOn > 4) return;
    va_list args;
    va_start(args, format);
    writeBleHaloLine(platform::log::Level::Error, "[Error] ", format, args);
    va_end(args);
}
