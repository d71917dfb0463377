/*
 * Sends each log entry to every open capture and, when its level is high enough, to stderr.
 * Captures are lists in a shared map, keyed by an id that the Capture object holds from
 * construction to destruction. One mutex guards the map, so threads can log while another reads a
 * capture.
 */
#include "Platform/Log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace platform::log {
namespace {
std::mutex g_mutex;
std::atomic<int> g_stderrLevel{static_cast<int>(Level::Warning)};
std::map<int, std::vector<Entry>> g_captures;
int g_nextId = 1;

const char* levelName(Level l) {
    switch (l) {
    case Level::Verbose: return "V";
    case Level::Debug: return "D";
    case Level::Info: return "I";
    case Level::Warning: return "W";
    case Level::Error: return "E";
    }
    return "?";
}
} // namespace

void write(Level level, std::string_view tag, std::string_view message) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Runs before the level check, so captures also get the entries stderr drops.
    for (auto& [id, entries] : g_captures) entries.push_back(Entry{level, std::string(tag), std::string(message)});
    // At the default Warning (3), Info (2) is dropped and Error (4) is printed.
    if (static_cast<int>(level) >= g_stderrLevel.load())
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", levelName(level), int(tag.size()), tag.data(), int(message.size()),
                     message.data());
}

void setStderrLevel(Level level) { g_stderrLevel.store(static_cast<int>(level)); }

Capture::Capture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    id_ = g_nextId++;
    // Indexing creates the empty list, which makes write() start filling it.
    g_captures[id_];
}

Capture::~Capture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_captures.erase(id_);
}

std::vector<Entry> Capture::entries() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Returns a copy made under the lock, so later writes don't touch it.
    return g_captures[id_];
}

bool Capture::contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& e : g_captures[id_])
        if (e.message.find(text) != std::string::npos || e.tag.find(text) != std::string::npos) return true;
    return false;
}

size_t Capture::count(Level level) const {
    std::lock_guard<std::mutex> lock(g_mutex);
    size_t n = 0;
    for (auto& e : g_captures[id_])
        if (e.level == level) ++n;
    return n;
}

void Capture::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_captures[id_].clear();
}

} // namespace platform::log
