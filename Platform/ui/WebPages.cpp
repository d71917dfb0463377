/*
 * Keeps one shared table of page scripts by URL prefix plus a fetch switch, and pulls titles out
 * of HTML. Scripts are put in order as they are stored, so a lookup only has to pick the longest
 * matching prefix and hand back a copy. The title reader works on its own without that state: it
 * finds the element, then builds UTF-8 text in one pass, decoding references as it meets them.
 */
#include "Platform/ui/WebPages.h"

#include "Platform/Singletons.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace platform::ui {
namespace {

struct WebPagesState {
    std::map<std::string, WebPageScript> scripts;
    bool fetches = false;
};

std::shared_ptr<WebPagesState> webPagesState() {
    return Singletons::get<WebPagesState>([] { return std::make_shared<WebPagesState>(); });
}

// Only the text is lowered, so the word must be given in lower case. A word that would run past
// the end does not match.
bool webPagesStartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

void appendCodePoint(std::string& out, unsigned long cp) {
    // Zero, surrogates and values above U+10FFFF have no valid encoding here and become U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x4E2D becomes E4 B8 AD.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character reference at text[i] ("&amp;", "&#20013;", "&#x4E2D;"): appends what it
// stands for and returns its length; 0 when it is none (the "&" stands for itself).
size_t decodeReference(std::string_view text, size_t i, std::string& out) {
    static const std::pair<std::string_view, char> named[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}};
    for (const auto& [name, c] : named) {
        if (text.substr(i, name.size()) == name) {
            out += c;
            return name.size();
        }
    }
    if (i + 2 >= text.size() || text[i + 1] != '#') return 0;
    size_t j = i + 2;
    const bool hex = text[j] == 'x' || text[j] == 'X';
    if (hex) ++j;
    unsigned long cp = 0;
    size_t digits = 0;
    // Eight digits at most keep the value within 32 bits; a ninth is then found where the ";" must
    // be, so the whole reference stays literal text.
    for (; j < text.size() && digits < 8; ++j, ++digits) {
        const unsigned char c = static_cast<unsigned char>(text[j]);
        int v = -1;
        if (std::isdigit(c)) v = c - '0';
        else if (hex && std::isxdigit(c)) v = std::tolower(c) - 'a' + 10;
        if (v < 0) break;
        cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
    }
    if (digits == 0 || j >= text.size() || text[j] != ';') return 0;
    appendCodePoint(out, cp);
    return j + 1 - i;
}

} // namespace

void WebPages::script(const std::string& urlPrefix, WebPageScript page) {
    page.frames = std::max(1, page.frames);
    // The last state holds for later frames, so the list needs at least one.
    if (page.readyStates.empty()) page.readyStates = {"complete"};
    webPagesState()->scripts[urlPrefix] = std::move(page);
}

void WebPages::clear() { webPagesState()->scripts.clear(); }

std::optional<WebPageScript> WebPages::scriptFor(std::string_view url) {
    const auto state = webPagesState();
    const WebPageScript* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, page] : state->scripts) {
        // Testing for no match yet lets an empty prefix, of length 0, serve as the fallback for
        // every URL.
        if (url.starts_with(prefix) && (!best || prefix.size() > bestLength)) {
            best = &page;
            bestLength = prefix.size();
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

void WebPages::setFetchesUnscripted(bool fetches) { webPagesState()->fetches = fetches; }
bool WebPages::fetchesUnscripted() { return webPagesState()->fetches; }

std::string WebPages::titleOfHTML(std::string_view html) {
    size_t open = std::string_view::npos;
    for (size_t i = 0; i < html.size(); ++i) {
        // The character after the name must end it, so "<titles>" is passed over.
        if (html[i] == '<' && webPagesStartsWithNoCase(html, i + 1, "title") && i + 6 < html.size() &&
            (html[i + 6] == '>' || std::isspace(static_cast<unsigned char>(html[i + 6])))) {
            // Skips any attributes; a tag that is never closed gives an empty title.
            open = html.find('>', i + 6);
            break;
        }
    }
    if (open == std::string_view::npos) return {};
    // Without an end tag the title runs to the end of the text.
    size_t close = open + 1;
    while (close < html.size() && !(html[close] == '<' && webPagesStartsWithNoCase(html, close + 1, "/title"))) ++close;
    const std::string_view raw = html.substr(open + 1, close - open - 1);

    std::string out;
    bool space = false;
    for (size_t i = 0; i < raw.size();) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // A space is only noted here and written before the next character, so " A \n B "
            // gives "A B" with nothing trailing.
            space = !out.empty();
            ++i;
            continue;
        }
        if (space) out += ' ';
        space = false;
        if (c == '&') {
            // Decoded characters go straight to the output, so a space written as "&#32;" is not
            // collapsed.
            if (size_t used = decodeReference(raw, i, out)) {
                i += used;
                continue;
            }
        }
        out += static_cast<char>(c);
        ++i;
    }
    return out;
}

} // namespace platform::ui
