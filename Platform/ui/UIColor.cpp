/*
 * Builds colours and prints them for logs. The factories all go through colorWithRed, so clamping
 * to the range 0 to 1 happens in one place.
 */
#include "Platform/ui/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::ui {

UIColor UIColor::colorWithRed(double r, double g, double b, double a) {
    UIColor c;
    c.r_ = std::clamp(r, 0.0, 1.0);
    c.g_ = std::clamp(g, 0.0, 1.0);
    c.b_ = std::clamp(b, 0.0, 1.0);
    c.a_ = std::clamp(a, 0.0, 1.0);
    return c;
}
UIColor UIColor::colorWithWhite(double w, double a) { return colorWithRed(w, w, w, a); }
// Dividing by 255.0 keeps the fraction, so 51 becomes 0.2; a component of 300 is clamped to 1.
UIColor UIColor::rgb(int r, int g, int b, double a) { return colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

UIColor UIColor::clearColor() { return colorWithRed(0, 0, 0, 0); }
UIColor UIColor::whiteColor() { return colorWithWhite(1); }
UIColor UIColor::blackColor() { return colorWithWhite(0); }
UIColor UIColor::grayColor() { return colorWithWhite(0.5); }
UIColor UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3); }
UIColor UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3); }
UIColor UIColor::redColor() { return colorWithRed(1, 0, 0); }
UIColor UIColor::greenColor() { return colorWithRed(0, 1, 0); }
UIColor UIColor::blueColor() { return colorWithRed(0, 0, 1); }
UIColor UIColor::orangeColor() { return colorWithRed(1, 0.5, 0); }

std::string UIColor::description() const {
    char buf[64];
    // lround rounds halves away from zero, so grayColor has 127.5 and prints
    // "rgba(128,128,128,1)". Alpha keeps two decimals at most, and %g drops trailing zeros: a
    // third prints as 0.33.
    std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%g)", int(std::lround(r_ * 255)), int(std::lround(g_ * 255)),
                  int(std::lround(b_ * 255)), std::round(a_ * 100) / 100);
    return buf;
}

} // namespace platform::ui
