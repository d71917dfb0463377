#include "Core/MISRegex.h"

#include "Platform/Log.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>

namespace {
icu::UnicodeString fromUTF8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Compiled patterns by their text. A compiled pattern is immutable and makes matchers
// for any thread; entries live for the life of the process (the app uses a handful).
// Only patterns that compiled are kept: one that fails is compiled, and its failure
// logged, at every use.
const icu::RegexPattern* compiled(std::string_view pattern) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<icu::RegexPattern>, std::less<>> cache;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = cache.find(pattern); it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> made(icu::RegexPattern::compile(fromUTF8(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !made) {
        platform::log::error("Regex", "pattern does not compile: " + std::string(pattern));
        return nullptr;
    }
    return cache.emplace(std::string(pattern), std::move(made)).first->second.get();
}

// A matcher of the pattern set to the text. Each thread keeps one matcher per pattern
// and sets it to every new text: making a matcher allocates its backtracking stack,
// which costs more than matching the short texts of a chat's bubbles. The matcher
// refers to the text until the next call sets it again, and is only read in between
// by the caller that asked for it (no call here runs another match meanwhile).
icu::RegexMatcher* matcherFor(std::string_view pattern, const icu::UnicodeString& text) {
    const icu::RegexPattern* p = compiled(pattern);
    if (!p) return nullptr;
    thread_local std::map<const icu::RegexPattern*, std::unique_ptr<icu::RegexMatcher>> matchers;
    auto& m = matchers[p];
    if (m) {
        m->reset(text);
        return m.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    m.reset(p->matcher(text, status));
    if (U_FAILURE(status)) m.reset();
    return m.get();
}
} // namespace

bool MISRegex::matchesWholeText(std::string_view pattern, std::string_view text) {
    const icu::UnicodeString u = fromUTF8(text);
    auto* m = matcherFor(pattern, u);
    if (!m) return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool whole = m->matches(status);
    return U_SUCCESS(status) && whole;
}

std::vector<MISRegex::Match> MISRegex::matchesInText(std::string_view pattern, std::string_view text) {
    std::vector<Match> out;
    const icu::UnicodeString u = fromUTF8(text);
    auto* m = matcherFor(pattern, u);
    if (!m) return out;
    UErrorCode status = U_ZERO_ERROR;
    // find() steps past an empty match on its own, so the loop always ends.
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t start = m->start(status), end = m->end(status);
        if (U_FAILURE(status)) break;
        Match match;
        match.range = platform::ui::NSRange{static_cast<size_t>(start), static_cast<size_t>(end - start)};
        u.tempSubStringBetween(start, end).toUTF8String(match.text);
        out.push_back(std::move(match));
    }
    return out;
}

std::vector<std::string> MISRegex::componentsMatchedByRegex(std::string_view text, std::string_view pattern) {
    std::vector<std::string> out;
    for (auto& m : matchesInText(pattern, text)) out.push_back(std::move(m.text));
    return out;
}
