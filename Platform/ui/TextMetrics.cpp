#include "Platform/ui/TextMetrics.h"

#include "Platform/ui/UTF16.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::ui {

namespace {
constexpr double kEps = 1e-9;
constexpr const char* kEllipsis = "\xE2\x80\xA6"; // …

double ceilEps(double v) { return std::ceil(v - kEps); }

struct Cluster {
    std::string text;
    double width = 0;
    bool space = false;
    bool wide = false;
    bool closing = false; // never starts a line
    bool opening = false; // never ends one
};

UChar32 firstCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    return c < 0 ? 0xFFFD : c;
}

// Advances of printable ASCII (from the space to "~") in hundredths of the point size,
// those of the screens' font (WenQuanYi Micro Hei), so that a layout leaves real text
// the room it takes: digits 0.55, "i" 0.26, "m" 0.90, the space 0.26.
constexpr unsigned char kASCIIAdvance[95] = {
    26, 27, 40, 65, 55, 83, 70, 23, 30, 30, 55, 55, 25, 32, 27, 37, // space ! " # $ % & ' ( ) * + , - . /
    55, 55, 55, 55, 55, 55, 55, 55, 55, 55,                         // 0-9
    27, 27, 55, 55, 55, 43, 87,                                     // : ; < = > ? @
    61, 62, 60, 68, 53, 49, 69, 70, 34, 27, 58, 49, 87,             // A-M
    73, 74, 58, 74, 59, 52, 52, 70, 57, 88, 55, 53, 54,             // N-Z
    30, 37, 30, 53, 41, 58,                                         // [ \ ] ^ _ `
    53, 59, 46, 59, 54, 33, 52, 59, 26, 26, 50, 26, 90,             // a-m
    59, 58, 59, 59, 40, 45, 34, 59, 48, 75, 50, 49, 44,             // n-z
    35, 55, 35, 55,                                                 // { | } ~
};

// Punctuation of ambiguous width that the CJK font sets a full em wide: curly quotes,
// the em dash, the ellipsis, left and right arrows, stars, circled numbers; and the
// replacement character that stands for invalid bytes.
bool isFullWidthPunctuation(UChar32 c) {
    switch (c) {
    case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2026:
    case 0x2190: case 0x2192: case 0x2605: case 0x2606: case 0xFFFD:
        return true;
    default:
        return c >= 0x2460 && c <= 0x2473;
    }
}

bool containsEmojiSelector(std::string_view s) { return s.find("\xEF\xB8\x8F") != std::string_view::npos; }

bool isWideCodePoint(UChar32 c, std::string_view cluster) {
    int eaw = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) return true;
    if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION)) return true;
    if (u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR)) return true;
    return u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC) && containsEmojiSelector(cluster);
}

// A mark that closes what comes before it and never starts a line: a closing bracket or
// quote, the commas and stops, the marks that end a sentence, "…" and the marks that
// never start one ("ー", "々", small marks of the kind): in Chinese "，。、；：？！）」』》”".
bool isClosingMark(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
    case U_LB_NONSTARTER:
    case U_LB_INSEPARABLE:
        return true;
    case U_LB_QUOTATION: return u_charType(c) == U_FINAL_PUNCTUATION; // ” ’ »
    default: return false;
    }
}

// A mark that opens what comes after it and never ends a line: an opening bracket or
// quote, "（「『《【“".
bool isOpeningMark(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_OPEN_PUNCTUATION: return true;
    case U_LB_QUOTATION: return u_charType(c) == U_INITIAL_PUNCTUATION; // “ ‘ «
    default: return false;
    }
}

// The clusters of one paragraph into `out` (emptied first), through `graphemes`.
void clustersOf(std::string_view text, double s, std::vector<Cluster>& out, std::vector<std::string>& graphemes) {
    UTF16::graphemeClusters(text, graphemes);
    out.clear();
    for (auto& g : graphemes) {
        Cluster c;
        UChar32 cp = firstCodePoint(g);
        c.width = TextMetrics::advance(g, s);
        c.space = cp == ' ' || cp == '\t' || cp == 0x3000;
        c.wide = c.width >= s && s > 0 && cp != '\t';
        c.closing = isClosingMark(cp);
        c.opening = isOpeningMark(cp);
        c.text = std::move(g);
        out.push_back(std::move(c));
    }
}

// The text's paragraphs: split at "\n", a "\r" right before it dropped ("\r\n" breaks
// once); views into the text.
std::vector<std::string_view> paragraphsOf(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
        std::string_view p = text.substr(start, nl - start);
        if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
        out.push_back(p);
        start = nl + 1;
    }
    out.push_back(text.substr(start));
    return out;
}

// Lists a layout fills and drops, kept per thread with their room: a chat lays out
// hundreds of texts in a row, and lists made anew for each cost more in the allocator
// than the layout itself (the large ones set it sorting all its small free blocks).
// Only layout() uses them, and it calls nothing that lays out again.
struct LayoutScratch {
    std::vector<std::string> graphemes;
    std::vector<std::vector<Cluster>> paragraphs; // the first `used` are this layout's
    size_t used = 0;

    std::vector<Cluster>& next() {
        if (used == paragraphs.size()) paragraphs.emplace_back();
        return paragraphs[used++];
    }
    // After a layout: the room a rare long text took is given back. A forum post of
    // several thousand characters is not rare: its room is kept, else every layout of it
    // maps the lists' pages afresh and costs many times its length.
    void trim() {
        constexpr size_t kKeptParagraphs = 16, kKeptClusters = 8192;
        if (paragraphs.size() > kKeptParagraphs) paragraphs.resize(kKeptParagraphs);
        for (auto& p : paragraphs)
            if (p.capacity() > kKeptClusters) std::vector<Cluster>().swap(p);
        if (graphemes.capacity() > kKeptClusters) std::vector<std::string>().swap(graphemes);
    }
};

struct MeasuredLine {
    size_t begin = 0, end = 0; // cluster indexes in the paragraph
    double width = 0;          // without hanging spaces
};

double widthOf(const std::vector<Cluster>& cs, size_t b, size_t e, bool hangTrailingSpaces) {
    while (hangTrailingSpaces && e > b && cs[e - 1].space) --e;
    double w = 0;
    for (size_t i = b; i < e; ++i) w += cs[i].width;
    return w;
}

// Whether word wrap may break before cluster `k`: a closing mark never starts a line and
// an opening mark never ends one, as the font's own line breaking keeps them.
bool mayBreakBefore(const std::vector<Cluster>& cs, size_t k) {
    return (k >= cs.size() || !cs[k].closing) && (k == 0 || !cs[k - 1].opening);
}

// Breaks one paragraph into lines no wider than maxW (at least one cluster each). Word
// wrap breaks only where mayBreakBefore allows: a closing mark that would start a line
// takes the cluster before it down with it, and an opening mark that would end one goes
// down to the next, so that every line keeps within the width; only where no break is
// allowed in the whole line (a run of marks) does it break where the width ends.
std::vector<MeasuredLine> breakParagraph(const std::vector<Cluster>& cs, double maxW, bool charWrap) {
    std::vector<MeasuredLine> lines;
    const size_t n = cs.size();
    if (n == 0) return {MeasuredLine{}};
    const auto allowed = [&](size_t k) { return charWrap || mayBreakBefore(cs, k); };
    size_t start = 0;
    while (start < n) {
        size_t j = start, lastBreak = start; // lastBreak == start: no opportunity yet
        double counted = 0, pendingSpaces = 0;
        size_t breakAt = n;
        for (; j < n; ++j) {
            const Cluster& c = cs[j];
            if (c.space) { // spaces hang at a line end: they never overflow it
                pendingSpaces += c.width;
                if (allowed(j + 1)) lastBreak = j + 1;
                continue;
            }
            if (!charWrap && c.wide && j > start && allowed(j)) lastBreak = j;
            double w = counted + pendingSpaces + c.width;
            if (w > maxW + kEps && j > start) {
                if (charWrap) {
                    breakAt = j;
                } else if (lastBreak > start) {
                    breakAt = lastBreak;
                } else {
                    // A narrow run wider than the line breaks between clusters, the
                    // marks kept to their side where the run allows it.
                    breakAt = j;
                    while (breakAt > start + 1 && !allowed(breakAt)) --breakAt;
                    if (!allowed(breakAt)) breakAt = j;
                }
                break;
            }
            counted = w;
            pendingSpaces = 0;
            if (!charWrap && c.wide && allowed(j + 1)) lastBreak = j + 1;
        }
        lines.push_back(MeasuredLine{start, breakAt, widthOf(cs, start, breakAt, true)});
        start = breakAt;
    }
    return lines;
}

std::string joinClusters(const std::vector<Cluster>& cs, size_t b, size_t e) {
    std::string s;
    for (size_t i = b; i < e; ++i) s += cs[i].text;
    return s;
}

bool truncates(NSLineBreakMode m) {
    return m == NSLineBreakMode::ByTruncatingHead || m == NSLineBreakMode::ByTruncatingTail ||
           m == NSLineBreakMode::ByTruncatingMiddle;
}
} // namespace

double TextMetrics::lineHeight(double s) { return ceilEps(1.2 * s); }

double TextMetrics::advance(std::string_view cluster, double s) {
    if (cluster.empty()) return 0;
    UChar32 c = firstCodePoint(cluster);
    if (c == '\t') return 2 * s;
    int8_t gc = u_charType(c);
    if (gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK || gc == U_COMBINING_SPACING_MARK || gc == U_FORMAT_CHAR)
        return 0;
    if (c >= 0xFE00 && c <= 0xFE0F) return 0;
    if (isWideCodePoint(c, cluster) || isFullWidthPunctuation(c)) return s;
    if (c >= 0x20 && c <= 0x7E) return s * kASCIIAdvance[c - 0x20] / 100;
    return s / 2;
}

double TextMetrics::width(std::string_view text, double s) {
    thread_local std::vector<std::string> graphemes;
    UTF16::graphemeClusters(text, graphemes);
    double w = 0;
    for (auto& g : graphemes) w += advance(g, s);
    return w;
}

TextLayout TextMetrics::layout(std::string_view text, const UIFont& font, CGSize maxSize, int maxLines,
                               NSLineBreakMode mode) {
    TextLayout out;
    if (text.empty()) return out;
    const double s = font.pointSize();
    const double L = lineHeight(s);
    const double inf = std::numeric_limits<double>::infinity();
    const double maxW = maxSize.width > 0 ? maxSize.width : inf;
    const double maxH = maxSize.height > 0 ? maxSize.height : inf;
    const bool charWrap = mode == NSLineBreakMode::ByCharWrapping;

    struct Placed {
        size_t paragraph;
        MeasuredLine line;
    };
    thread_local LayoutScratch scratch;
    scratch.used = 0;
    auto& paragraphs = scratch.paragraphs;
    std::vector<Placed> all;
    for (auto p : paragraphsOf(text)) {
        auto& clusters = scratch.next();
        clustersOf(p, s, clusters, scratch.graphemes);
        for (auto& l : breakParagraph(clusters, maxW, charWrap)) all.push_back(Placed{scratch.used - 1, l});
    }

    size_t keep = all.size();
    if (maxLines > 0) keep = std::min(keep, static_cast<size_t>(maxLines));
    if (L > 0 && std::isfinite(maxH)) {
        // Compared as doubles: a height of "no limit" (the largest double) has no size_t.
        const double fit = std::max(1.0, std::floor(maxH / L + kEps));
        if (fit < static_cast<double>(keep)) keep = static_cast<size_t>(fit);
    }
    keep = std::max<size_t>(keep, 1);
    out.truncated = keep < all.size();

    double widest = 0;
    for (size_t i = 0; i < keep; ++i) {
        const auto& cs = paragraphs[all[i].paragraph];
        MeasuredLine l = all[i].line;
        if (i + 1 == keep && out.truncated && truncates(mode)) {
            // The last kept line runs on with the rest of its paragraph, then is cut to fit "…":
            // it keeps the most clusters whose width (spaces at the end not counted) leaves
            // room for it. Widths only grow as clusters are added, so one pass from the
            // line's start finds the end, however long the paragraph.
            const double ell = advance(kEllipsis, s);
            size_t e = l.begin;
            double upToLastInk = 0, running = 0; // width up to the last non-space, and up to e
            for (size_t i = l.begin; i < cs.size(); ++i) {
                running += cs[i].width;
                const double withThis = cs[i].space ? upToLastInk : running;
                if (withThis + ell > maxW + kEps) break;
                upToLastInk = withThis;
                e = i + 1;
            }
            while (e > l.begin && cs[e - 1].space) --e;
            std::string textLine = joinClusters(cs, l.begin, e) + kEllipsis;
            double w = widthOf(cs, l.begin, e, false) + ell;
            out.lines.push_back(std::move(textLine));
            widest = std::max(widest, w);
            continue;
        }
        out.lines.push_back(joinClusters(cs, l.begin, l.end));
        widest = std::max(widest, l.width);
    }
    double w = ceilEps(widest);
    double h = static_cast<double>(out.lines.size()) * L;
    out.size = CGSize{std::min(w, maxW), std::min(h, maxH)};
    scratch.trim();
    return out;
}

CGSize TextMetrics::sizeWithFont(std::string_view text, const UIFont& font) {
    return layout(text, font, CGSize{0, 0}, 1, NSLineBreakMode::ByClipping).size;
}

CGRect TextMetrics::boundingRectWithSize(std::string_view text, CGSize size, const UIFont& font) {
    return CGRect{CGPointZero, layout(text, font, size).size};
}

} // namespace platform::ui
