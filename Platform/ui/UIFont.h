#pragma once
// Fonts: a name, a point size and a weight/style. Every font measures text with
// the one fixed metric of TextMetrics, whatever its name or style.
#include <string>

namespace platform::ui {

class UIFont {
public:
    UIFont() = default; // system 17
    static UIFont systemFontOfSize(double size);
    static UIFont boldSystemFontOfSize(double size);
    static UIFont italicSystemFontOfSize(double size);
    // A named font; an empty name is the system font.
    static UIFont fontWithName(const std::string& name, double size);

    const std::string& fontName() const { return name_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    // ceil(1.2 × point size): 12→15, 14→17, 15→18, 16→20, 17→21, 20→24.
    double lineHeight() const;
    UIFont fontWithSize(double size) const;

    bool operator==(const UIFont&) const = default;

private:
    std::string name_ = ".SFUIText";
    double size_ = 17;
    bool bold_ = false;
    bool italic_ = false;
};

} // namespace platform::ui
