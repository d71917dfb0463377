#pragma once
// One small logging facility with one sink; tests capture it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4 };

struct Entry {
    Level level;
    std::string tag;
    std::string message;
};

void write(Level level, std::string_view tag, std::string_view message);
inline void verbose(std::string_view tag, std::string_view m) { write(Level::Verbose, tag, m); }
inline void debug(std::string_view tag, std::string_view m) { write(Level::Debug, tag, m); }
inline void info(std::string_view tag, std::string_view m) { write(Level::Info, tag, m); }
inline void warning(std::string_view tag, std::string_view m) { write(Level::Warning, tag, m); }
inline void error(std::string_view tag, std::string_view m) { write(Level::Error, tag, m); }

// Entries below this level are dropped by the default sink (stderr). Default: Warning.
void setStderrLevel(Level level);

// Collects every entry written while it lives (all levels), besides the stderr sink.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Entry> entries() const;
    bool contains(std::string_view text) const;
    size_t count(Level level) const;
    void clear();

private:
    int id_;
};

} // namespace platform::log
