/*
 * Turns anchor markup into plain text with link ranges, and finds the link under a touch by laying
 * the text out again. setText is where the markup is parsed; it replaces the markup, the plain
 * text and the links together, so the ranges fit the text they index. No layout is kept:
 * measuring, the displayed lines and the glyph rectangles each go through layoutWithin with the
 * font, spacing and limits of the moment. Parsing and searching count in bytes, while links and
 * glyphs carry UTF-16 units. A touch runs through linkAtPoint and glyphs before its target reaches
 * the delegate.
 */
#include "Platform/ui/RichTextLabel.h"

#include "Platform/ui/UITouch.h"
#include "Platform/ui/UTF16.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::ui {

namespace {

constexpr std::string_view kRichTextEscapedLess = "\xEE\x83\xBE";    // U+E0FE
constexpr std::string_view kRichTextEscapedGreater = "\xEE\x83\xAF"; // U+E0EF
constexpr std::string_view kRichTextEllipsis = "\xE2\x80\xA6";       // …

// Works on bytes: each placeholder is three bytes of UTF-8 and becomes one. A match cannot start
// inside another character, because 0xEE is never a continuation byte in UTF-8.
std::string richTextUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, kRichTextEscapedLess.size(), kRichTextEscapedLess) == 0) {
            out += '<';
            i += kRichTextEscapedLess.size();
        } else if (text.compare(i, kRichTextEscapedGreater.size(), kRichTextEscapedGreater) == 0) {
            out += '>';
            i += kRichTextEscapedGreater.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// `word` must be given in lower case, since only the characters of `s` are lowered. Clamping `at`
// keeps the subtraction from wrapping when it lies past the end; such a place matches no word.
bool richTextStartsWithNoCase(std::string_view s, size_t at, std::string_view word) {
    if (s.size() - std::min(at, s.size()) < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
    return true;
}

// The href value of an opening tag's attribute text ("href=x title=y"), or "".
std::string richTextHref(std::string_view attributes) {
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (!richTextStartsWithNoCase(attributes, i, "href")) continue;
        // The name must start the attributes or follow white space, so the tail of "xhref=" does
        // not count.
        if (i > 0 && !std::isspace(static_cast<unsigned char>(attributes[i - 1]))) continue;
        size_t j = i + 4;
        while (j < attributes.size() && attributes[j] == ' ') ++j;
        // Without "=" after the name and its spaces this is another word, such as "hrefs", and the
        // search goes on.
        if (j >= attributes.size() || attributes[j] != '=') continue;
        ++j;
        while (j < attributes.size() && attributes[j] == ' ') ++j;
        if (j < attributes.size() && (attributes[j] == '"' || attributes[j] == '\'')) {
            const char quote = attributes[j];
            const size_t end = attributes.find(quote, j + 1);
            // A quoted value may hold spaces; one whose closing quote is missing runs to the end
            // of the tag.
            return std::string(attributes.substr(j + 1, end == std::string_view::npos ? end : end - j - 1));
        }
        size_t end = j;
        while (end < attributes.size() && !std::isspace(static_cast<unsigned char>(attributes[end]))) ++end;
        return std::string(attributes.substr(j, end - j));
    }
    return {};
}

struct RichTextParsed {
    std::string plain;
    std::vector<RichTextLabel::Link> links;
};

// Copies text byte by byte until an anchor opens, then takes everything up to its "</a>" in one
// piece, so a second opening tag inside a link stays as text. Placeholders are put back only after
// the scan; done earlier, a user's own "<" could be read as a tag.
RichTextParsed richTextParse(std::string_view markup) {
    RichTextParsed out;
    std::string plain; // still escaped; the placeholders keep their length in UTF-16
    struct Raw {
        std::string target;
        size_t begin, end; // bytes of `plain`
    };
    std::vector<Raw> raws;
    size_t i = 0;
    while (i < markup.size()) {
        // "<a" must be followed by a space or ">", so "<abbr>" stays text. The letter may be of
        // either case.
        const bool opens = markup[i] == '<' && richTextStartsWithNoCase(markup, i + 1, "a") && i + 2 < markup.size() &&
                           (markup[i + 2] == ' ' || markup[i + 2] == '>');
        const size_t close = opens ? markup.find('>', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            plain += markup[i++];
            continue;
        }
        // The slice between "<a" and ">": for "<a href=x>" at 0 the ">" is at 9, which leaves the
        // 7 bytes " href=x". For "<a>" it is empty and so is the target.
        const std::string target = richTextHref(markup.substr(i + 2, close - i - 2));
        size_t end = close + 1;
        size_t textEnd = markup.size();
        for (size_t k = end; k < markup.size(); ++k)
            if (markup[k] == '<' && richTextStartsWithNoCase(markup, k, "</a>")) {
                textEnd = k;
                break;
            }
        const size_t begin = plain.size();
        plain.append(markup.substr(end, textEnd - end));
        raws.push_back(Raw{target, begin, plain.size()});
        // Steps over the 4 bytes of "</a>", or stops at the end when there was none.
        i = textEnd == markup.size() ? textEnd : textEnd + 4;
    }
    out.plain = richTextUnescape(plain);
    // The links lie in order: their places are counted on from the one before, so a long
    // text with many links is read once, not once per link.
    size_t counted = 0, loc = 0; // bytes of `plain` counted, and their UTF-16 length
    for (const auto& r : raws) {
        // Leaving out an empty link does not disturb the count, as `counted` and `loc` move on
        // together only below.
        if (r.begin == r.end) continue; // nothing to touch
        // Adds the units from the start of the previous link to the start of this one. With "你好"
        // before a link, begin is byte 6 but loc is 2.
        loc += UTF16::length(std::string_view(plain).substr(counted, r.begin - counted));
        counted = r.begin;
        const size_t len = UTF16::length(std::string_view(plain).substr(r.begin, r.end - r.begin));
        out.links.push_back(RichTextLabel::Link{richTextUnescape(r.target),
                                                richTextUnescape(std::string_view(plain).substr(r.begin, r.end - r.begin)),
                                                NSRange{loc, len}});
    }
    return out;
}

} // namespace

std::shared_ptr<RichTextLabel> RichTextLabel::create() { return ui::create<RichTextLabel>(); }

std::shared_ptr<RichTextLabel> RichTextLabel::initWithFrame(const CGRect& frame) {
    auto l = create();
    l->setFrame(frame);
    return l;
}

void RichTextLabel::initialize() {
    UIView::initialize();
    setOpaque(false);
}

void RichTextLabel::setText(const std::string& markup) {
    markup_ = markup;
    auto parsed = richTextParse(markup);
    plain_ = std::move(parsed.plain);
    links_ = std::move(parsed.links);
}

// The height limit is applied here as a number of lines and not passed on to TextMetrics, which is
// given no spacing; the height it returns is replaced for the same reason.
TextLayout RichTextLabel::layoutWithin(CGSize constraint) const {
    const double L = TextMetrics::lineHeight(font_.pointSize());
    int maxLines = numberOfLines_;
    if (constraint.height > 0) {
        // n lines take n * L + (n - 1) * spacing, so the spacing is added once to the height
        // before dividing. With L 20, spacing 4 and height 70, 74 / 24 gives 3 lines, which take
        // 68. At least one line is kept, however low the box.
        const int fit = std::max(1, static_cast<int>(std::floor((constraint.height + lineSpacing_) / (L + lineSpacing_))));
        maxLines = maxLines > 0 ? std::min(maxLines, fit) : fit;
    }
    TextLayout t = TextMetrics::layout(plain_, font_, CGSize{constraint.width, 0}, maxLines, lineBreakMode_);
    const size_t n = t.lines.size();
    // No lines must be a case of its own: n is unsigned, and n - 1 would wrap to a huge number.
    t.size.height = n == 0 ? 0 : static_cast<double>(n) * L + static_cast<double>(n - 1) * lineSpacing_;
    return t;
}

RichTextLabel::Measure RichTextLabel::measure(CGSize constraint) const {
    TextLayout t = layoutWithin(constraint);
    return Measure{t.size, t.lines.size()};
}

CGSize RichTextLabel::sizeThatFits(CGSize size) const { return measure(CGSize{size.width, 0}).size; }

std::vector<std::string> RichTextLabel::displayedLines() const { return layoutWithin(bounds().size).lines; }

// Finds each laid-out line again in the plain text to learn its offset, then walks its clusters
// from the left edge the alignment gives. A line that cannot be found ends the list, so it and the
// lines after it have no glyphs.
std::vector<RichTextLabel::Glyph> RichTextLabel::glyphs() const {
    std::vector<Glyph> out;
    const TextLayout t = layoutWithin(bounds().size);
    const double L = TextMetrics::lineHeight(font_.pointSize());
    // Where each line starts in the plain text: the lines are the paragraphs' clusters in
    // order, the last kept one perhaps cut and ending in "…".
    size_t from = 0;
    for (size_t row = 0; row < t.lines.size(); ++row) {
        std::string_view probe = t.lines[row];
        // A final "…" is dropped only when the line with it does not occur in the rest of the
        // text, which tells a mark of cutting from one the user wrote. The dropped mark gets no
        // glyph and so belongs to no link.
        if (probe.size() >= kRichTextEllipsis.size() &&
            probe.substr(probe.size() - kRichTextEllipsis.size()) == kRichTextEllipsis &&
            plain_.find(probe, from) == std::string::npos)
            probe.remove_suffix(kRichTextEllipsis.size());
        const size_t at = plain_.find(probe, from);
        if (at == std::string::npos) break;
        // Searching on from the end of this line keeps a repeated line from matching its earlier
        // copy, and passes over whatever separates the two lines.
        from = at + probe.size();
        const auto clusters = UTF16::graphemeClusters(probe);
        double lineWidth = 0;
        for (const auto& c : clusters) lineWidth += TextMetrics::advance(c, font_.pointSize());
        double x = 0;
        if (alignment_ == NSTextAlignment::Center) x = (bounds().width() - lineWidth) / 2;
        else if (alignment_ == NSTextAlignment::Right) x = bounds().width() - lineWidth;
        // With L 20 and spacing 4 the third row starts at 48.
        const double y = static_cast<double>(row) * (L + lineSpacing_);
        size_t offset = UTF16::length(std::string_view(plain_).substr(0, at));
        for (const auto& c : clusters) {
            const double w = TextMetrics::advance(c, font_.pointSize());
            const size_t units = UTF16::length(c);
            out.push_back(Glyph{NSRange{offset, units}, CGRect{{x, y}, {w, L}}});
            x += w;
            offset += units;
        }
    }
    return out;
}

// The pointer leads into links_, so it holds only until the next setText.
const RichTextLabel::Link* RichTextLabel::linkAtPoint(CGPoint point) const {
    if (links_.empty()) return nullptr;
    for (const auto& g : glyphs()) {
        const CGRect& r = g.rect;
        // Left and top edges belong to a glyph, right and bottom do not, so a point on the border
        // of two neighbours hits one of them. The space between lines hits none.
        if (point.x < r.minX() || point.x >= r.maxX() || point.y < r.minY() || point.y >= r.maxY()) continue;
        for (const auto& link : links_)
            if (g.range.location >= link.range.location && g.range.location < link.range.end()) return &link;
        return nullptr;
    }
    return nullptr;
}

// Passes over glyphs without width, as no point lies inside them for linkAtPoint to find.
std::optional<CGPoint> RichTextLabel::pointOfLink(const Link& link) const {
    for (const auto& g : glyphs())
        if (g.range.location >= link.range.location && g.range.location < link.range.end() && g.rect.width() > 0)
            return CGPoint{g.rect.midX(), g.rect.midY()};
    return std::nullopt;
}

void RichTextLabel::touchesEnded(const std::vector<UITouch>& touches) {
    if (!touches.empty())
        if (const Link* link = linkAtPoint(touches.front().locationInView(this))) {
            // Copied before the call, since a delegate that sets new text would destroy the link.
            // The touch counts as used even when there is no delegate.
            const std::string target = link->target;
            if (auto d = delegate()) d->didSelectLinkWithURL(*this, target);
            return;
        }
    UIView::touchesEnded(touches);
}

void RichTextLabel::describe(Description& d) const {
    UIView::describe(d);
    d.kind = "richtext";
    d.leaf = true;
    if (plain_.empty()) {
        d.omitted = true; // an empty label shows nothing
        return;
    }
    d.text = plain_;
    if (!links_.empty()) {
        std::string all;
        // Targets are joined by single spaces in text order; a target used by two links appears
        // twice.
        for (const auto& l : links_) all += (all.empty() ? "" : " ") + l.target;
        d.extras.emplace_back("links", all);
    }
}

} // namespace platform::ui
