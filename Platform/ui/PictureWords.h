#pragma once
// The words the bundle's artwork draws on a named picture (Resources/image-sizes.txt: a
// button's text=, a glyph's caption=), so that a person at the console finds the picture
// by them; "" for a picture without any. Read from the table UIImage keeps.
#include <string>

namespace platform::ui {

std::string textDrawnOnImageNamed(const std::string& name);

} // namespace platform::ui
