/*
 * Gives each test an app of its own: SetUp makes a new temporary folder and resets the
 * process-wide state onto it, and TearDown drops the singletons and loop state before deleting
 * that folder. The remaining helpers pass straight to the main run loop and the manual clock.
 */
#include "support/AppFixture.h"

#include "Core/MISConfig.h"
#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"

#include <filesystem>
#include <random>

namespace testsupport {
namespace fs = std::filesystem;

void pointServersAtClosedPort() {
    using MISConfig::HttpServer;
    for (auto server : {HttpServer::MainAPI, HttpServer::NoticeQuery, HttpServer::NoticeContacts,
                        HttpServer::AppScore, HttpServer::OpenAPI, HttpServer::CareOpenAPI})
        MISConfig::setHttpServerURL(server, kClosedServerURL);
    MISConfig::setMessageServer(kClosedServerHost, kClosedServerPort);
}

void resetAppState(const std::string& root) {
    platform::markMainThread();
    // Singletons go before the loop and the notification centre are cleared, so that whatever they
    // post while being dropped is cleared too.
    platform::Singletons::resetAll();
    platform::RunLoop::main().reset();
    platform::NotificationCenter::defaultCenter().reset();
    platform::Bundle::reset();
    platform::Device::reset();
    platform::Device::setTimeZone(kTestTimeZone);
    MISConfig::reset();
    // Has to follow the configuration reset, so that the closed port is what stands at the end.
    pointServersAtClosedPort();
    platform::Clock::useManual(kStartTime);
    platform::paths::setRoot(root);
    platform::ui::UIApplication::setRecordsExit(true);
}

void AppFixture::SetUp() {
    std::random_device rd;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Parameterised tests have slashes in their names, which would split the folder name:
    // "A/B.C/0" becomes "A_B.C_0".
    for (auto& c : name)
        if (c == '/' || c == ' ') c = '_';
    fs::path dir = fs::temp_directory_path() / ("mis-test-" + name + "-" + std::to_string(rd()));
    fs::create_directories(dir);
    root_ = dir.string();
    resetAppState(root_);
}

void AppFixture::TearDown() {
    platform::Singletons::resetAll();
    platform::RunLoop::main().reset();
    platform::NotificationCenter::defaultCenter().reset();
    std::error_code ec;
    // The error code keeps a failed clean-up from throwing.
    fs::remove_all(root_, ec);
}

void AppFixture::drain() { platform::RunLoop::main().drain(); }

bool AppFixture::runUntil(const std::function<bool()>& pred, double realSeconds) {
    return platform::RunLoop::main().runUntil(pred, realSeconds);
}

void AppFixture::advance(double seconds) { platform::Clock::advance(seconds); }

// Unlike resetAppState, it does not touch the clock, the servers or the root folder.
void AppFixture::restartApp() {
    platform::Singletons::resetAll();
    platform::RunLoop::main().reset();
    platform::NotificationCenter::defaultCenter().reset();
}

} // namespace testsupport
