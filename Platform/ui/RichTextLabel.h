#pragma once
// A label for text with links. Its markup knows one element, the anchor
// <a href=TARGET>text</a> (the target bare or in quotes); every other "<" and ">" is
// text. The label keeps the plain text and its links (target and UTF-16 range), shows
// the two private-use characters U+E0FE and U+E0EF, which the app puts in place of a
// user's own "<" and ">" so that they never read as markup, as "<" and ">", and
// reports a touch on a link's characters to its delegate; a touch elsewhere passes on
// as on any view. Lines are measured with TextMetrics, `lineSpacing` apart.
//
// An anchor whose "</a>" is missing links the rest of the text; an opening tag without
// its ">" is text.
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIView.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class RichTextLabel;

class RichTextLabelDelegate {
public:
    virtual ~RichTextLabelDelegate() = default;
    virtual void didSelectLinkWithURL(RichTextLabel& label, const std::string& target) {
        (void)label, (void)target;
    }
};

class RichTextLabel : public UIView {
public:
    struct Link {
        std::string target;
        std::string text;
        NSRange range; // in plainText(), UTF-16 units
        bool operator==(const Link&) const = default;
    };
    struct Measure {
        CGSize size;
        size_t lineCount = 0;
    };

    static std::shared_ptr<RichTextLabel> create();
    static std::shared_ptr<RichTextLabel> initWithFrame(const CGRect& frame);
    void initialize() override;

    // The markup last given, and what it shows.
    const std::string& text() const { return markup_; }
    void setText(const std::string& markup);
    const std::string& plainText() const { return plain_; }
    const std::vector<Link>& links() const { return links_; }

    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font) { font_ = font; }
    const std::optional<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> c) { textColor_ = std::move(c); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a) { alignment_ = a; }
    // 0: any number of lines.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n) { numberOfLines_ = n < 0 ? 0 : n; }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode m) { lineBreakMode_ = m; }
    // Extra space between two lines (not above the first or below the last).
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double s) { lineSpacing_ = s < 0 ? 0 : s; }

    std::shared_ptr<RichTextLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<RichTextLabelDelegate>& d) { delegate_ = d; }

    // The size and the number of lines the text takes within `constraint` (a side of 0
    // or less: no limit; the height keeps only the lines that fit, with their spacing).
    Measure measure(CGSize constraint) const;
    CGSize sizeThatFits(CGSize size) const override;
    // The lines shown in the current bounds.
    std::vector<std::string> displayedLines() const;
    // The link whose characters lie under the point (own coordinates), if any.
    const Link* linkAtPoint(CGPoint point) const;
    // The centre of the first shown character of the link (own coordinates); none when
    // the bounds show none of it.
    std::optional<CGPoint> pointOfLink(const Link& link) const;

    void touchesEnded(const std::vector<UITouch>& touches) override;
    void describe(Description& d) const override;

private:
    // Each shown character (grapheme cluster): its UTF-16 range in the plain text and
    // where it is drawn, lines from the top.
    struct Glyph {
        NSRange range;
        CGRect rect;
    };
    std::vector<Glyph> glyphs() const;
    TextLayout layoutWithin(CGSize constraint) const;

    std::string markup_, plain_;
    std::vector<Link> links_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    std::optional<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    int numberOfLines_ = 0;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByWordWrapping;
    double lineSpacing_ = 0;
    std::weak_ptr<RichTextLabelDelegate> delegate_;
};

} // namespace platform::ui
