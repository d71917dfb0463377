// The walks of scripts/pictures, each run by the built app on a built demo server of its
// own as the script runs them (the two are cases of their own, so the test's processes
// run them side by side): every picture it names is written, a PNG of the screen's pixel size
// with more than one colour, no step fails, no screen shows a picture as a light box
// (a picture the walk shows needs a kind in Resources/image-sizes.txt) and none shows a
// spinner or wait overlay unless its line says "busy".
#include "support/BuildPaths.h"
#include "support/ShellRun.h"
#include "support/AppFixture.h"
#include "support/DemoServerProcess.h"

#include "Platform/ui/UIImage.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using platform::ui::UIImage;

namespace {
// The file names of the walk's "picture" commands, in order.
std::vector<std::string> picturesOf(const std::string& walk) {
    std::vector<std::string> names;
    std::istringstream lines(walk);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("picture ", 0) == 0) {
            std::string name = line.substr(8);
            if (name.size() > 5 && name.ends_with(" busy")) name.resize(name.size() - 5);
            names.push_back(name);
        }
    return names;
}

bool severalColours(const UIImage& image) {
    const uint8_t* p = image.bitmap()->data();
    const size_t n = size_t(image.pixelWidth()) * size_t(image.pixelHeight());
    for (size_t i = 1; i < n; ++i)
        if (std::memcmp(p, p + i * 4, 4) != 0) return true;
    return false;
}
} // namespace

class PicturesWalkTest : public testsupport::AppFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(PicturesWalkTest, TheAppDrawsEveryScreenOfTheWalk) {
    const std::string walkFile = std::string(MIS_SOURCE_DIR) + "/scripts/" + GetParam();
    std::ifstream in(walkFile);
    ASSERT_TRUE(in) << walkFile;
    const std::string walk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto names = picturesOf(walk);
    ASSERT_GE(names.size(), 7u);

    const std::string folder = root() + "/pictures";
    std::filesystem::create_directories(folder);
    testsupport::DemoServerProcess server(root() + "/demo-server.log");
    ASSERT_FALSE(server.api().empty()) << "the demo server did not start: " << server.firstLine();
    const std::string command = "cd '" + folder + "' && env MIS_HOME='" + root() + "/home' " +
                                server.appEnvironment() + " timeout 420 '" + std::string(MIS_APP_BINARY) + "' < '" +
                                walkFile + "' 2>&1";
    const auto ran = testsupport::runShell(command);
    ASSERT_TRUE(ran.started);
    const std::string& output = ran.output;
    ASSERT_NE(ran.exitCode, -1) << output;
    EXPECT_EQ(ran.exitCode, 0) << output;
    EXPECT_EQ(output.find("error: "), std::string::npos) << output;
    // Every picture a screen of the walk shows is the project's own: none is a light box.
    EXPECT_EQ(output.find("light boxes: "), std::string::npos) << output;
    // A spinner or wait overlay shows only where its line says "busy": anywhere else it
    // is a wait that did not end; a line that says so and shows none is out of date.
    EXPECT_EQ(output.find("unexpected busy: "), std::string::npos) << output;
    EXPECT_EQ(output.find("busy expected, none shown"), std::string::npos) << output;

    std::set<std::vector<uint8_t>> distinct;
    for (auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(output.find("picture: " + name + " 750x1334\n"), std::string::npos);
        auto image = UIImage::imageWithContentsOfFile(folder + "/" + name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 750);
        EXPECT_EQ(image->pixelHeight(), 1334);
        EXPECT_TRUE(severalColours(*image));
        distinct.insert(*image->bitmap());
    }
    EXPECT_EQ(distinct.size(), names.size()); // no two screens of the walk look the same
}

INSTANTIATE_TEST_SUITE_P(Walks, PicturesWalkTest, ::testing::Values("pictures-walk.txt", "pictures-walk-2.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("First") : std::string("Second");
                         });

// The two walks draw into one folder: a name in both would leave one picture of the two.
TEST(PicturesWalksTest, NoPictureIsNamedInBothWalks) {
    std::set<std::string> seen;
    for (const char* file : {"pictures-walk.txt", "pictures-walk-2.txt"}) {
        std::ifstream in(std::string(MIS_SOURCE_DIR) + "/scripts/" + file);
        ASSERT_TRUE(in) << file;
        const std::string walk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const auto& name : picturesOf(walk)) EXPECT_TRUE(seen.insert(name).second) << name << " in " << file;
    }
}
