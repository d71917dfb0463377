#pragma once
// The checks every picture of a screen walk passes: drawn at the screen's pixel size
// (375×667 points at 2×), more than one colour, and unlike the picture before it.
#include "Platform/ui/Driver.h"
#include "Platform/ui/UIImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ScreenPictures {
public:
    void check(const std::string& name, const std::shared_ptr<platform::ui::UIImage>& image) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 750);
        EXPECT_EQ(image->pixelHeight(), 1334);
        std::set<uint32_t> seen;
        const uint8_t* p = image->bitmap()->data();
        for (size_t i = 0; i < size_t(750) * 1334 && seen.size() < 2; ++i)
            seen.insert(uint32_t(p[i * 4]) << 24 | uint32_t(p[i * 4 + 1]) << 16 | uint32_t(p[i * 4 + 2]) << 8);
        EXPECT_GT(seen.size(), 1u);
        if (last_) {
            EXPECT_NE(*image->bitmap(), *last_->bitmap()) << "the same picture as the one before";
        }
        last_ = image;
        ++count_;
    }
    // Draws the screen into <folder>/<name>.png and checks the picture; the screen shows
    // no picture the bundle lacks.
    void take(platform::ui::Driver& driver, const std::string& folder, const std::string& name) {
        std::vector<std::string> lightBoxes;
        check(name, driver.picture(folder + "/" + name + ".png", &lightBoxes));
        EXPECT_TRUE(lightBoxes.empty()) << name << ": " << lightBoxes.front();
    }
    size_t count() const { return count_; }

private:
    std::shared_ptr<platform::ui::UIImage> last_;
    size_t count_ = 0;
};
