#pragma once
// Colours as RGBA doubles from 0 to 1. A value type: an absent colour is
// std::optional<UIColor>, as nil is on the platform.
#include <string>

namespace platform::ui {

class UIColor {
public:
    UIColor() = default;
    static UIColor colorWithRed(double r, double g, double b, double a = 1.0);
    static UIColor colorWithWhite(double white, double a = 1.0);
    // Components out of 255 (the screens give their colours so).
    static UIColor rgb(int r, int g, int b, double a = 1.0);

    static UIColor clearColor();
    static UIColor whiteColor();
    static UIColor blackColor();
    static UIColor grayColor();       // 0.5
    static UIColor darkGrayColor();   // 1/3
    static UIColor lightGrayColor();  // 2/3
    static UIColor redColor();
    static UIColor greenColor();
    static UIColor blueColor();
    static UIColor orangeColor();

    UIColor colorWithAlphaComponent(double a) const { return colorWithRed(r_, g_, b_, a); }

    double red() const { return r_; }
    double green() const { return g_; }
    double blue() const { return b_; }
    double alpha() const { return a_; }
    bool operator==(const UIColor&) const = default;

    // "rgba(234,65,61,1)": components rounded to 255ths, for logs and snapshots.
    std::string description() const;

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

} // namespace platform::ui
