/*
 * Puts the process into a fixed, offline state in which app code can be run on one input after
 * another. start() comes first and once, since it resets the singletons and picks the data folder;
 * signIn() or signInWithIdentity() then supplies a user, and settle() clears what an input left
 * queued or on screen. The state is process-wide, so it carries over from one input to the next.
 */
#include "FuzzApp.h"

#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIDialogStack.h"
#include "Platform/ui/UIView.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"

#include <cstdlib>
#include <string>

namespace fuzzapp {

namespace {
constexpr const char* kClosedServerURL = "http://127.0.0.1:9";
constexpr int64_t kTeacherId = 42;
} // namespace

namespace {
// Before the process ends: the app's objects go while the centre, the loop and the
// registry they unregister from are still there.
void stop() {
    platform::Singletons::resetAll();
    platform::RunLoop::main().reset();
    platform::NotificationCenter::defaultCenter().reset();
}
} // namespace

void start() {
    platform::markMainThread();
    // Made first, so that they outlive what stop() takes down.
    platform::NotificationCenter::defaultCenter();
    platform::RunLoop::main();
    platform::Singletons::resetAll();
    // Exit handlers run in reverse order with the destructors of statics, so registering here
    // makes stop() run before statics already built above are destroyed.
    std::atexit(stop);
    // Above every level: nothing is written for the inputs that are refused.
    platform::log::setStderrLevel(static_cast<platform::log::Level>(5));
    platform::Device::setTimeZone("Asia/Shanghai");
    // With the clock fixed at 06:13:20 on 15 November 2023 in Shanghai, an input meets the same
    // time on every run.
    platform::Clock::useManual(1700000000.0);
    for (auto server : {MISConfig::HttpServer::MainAPI, MISConfig::HttpServer::NoticeQuery,
                        MISConfig::HttpServer::NoticeContacts, MISConfig::HttpServer::AppScore,
                        MISConfig::HttpServer::OpenAPI, MISConfig::HttpServer::CareOpenAPI})
        MISConfig::setHttpServerURL(server, kClosedServerURL);
    MISConfig::setMessageServer("127.0.0.1", 9);
    // mkdtemp writes the unique name over the X's, so this must be a writable array.
    char folder[] = "/tmp/mis-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    platform::paths::setRoot(folder);
    platform::ui::ImageLoader::setHoldsLoads(true);
}

void signIn() {
    auto setting = MISSetting::sharedSetting();
    if (setting->userId == kTeacherId) return;
    setting->phoneNumber = "13800000001";
    setting->password = "pa55word";
    // Posting the reply directly stands in for a server's answer.
    auto activation = MISUserActiveProtocol::create();
    activation->userId = kTeacherId;
    activation->userName = "王老师";
    activation->role = 1;
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserActive, activation);
}

void signInWithIdentity(int64_t zuqId) {
    signIn();
    auto setting = MISSetting::sharedSetting();
    // An identity already current is kept, not replaced by a new model.
    if (setting->currentZuqId() == zuqId) return;
    auto identity = MISMutiIdentifyModel::create();
    identity->zuq_userId = MISMutiIdentifyModel::textValue(std::to_string(zuqId));
    setting->mutiIdentifyModel = identity;
}

// The first drain lets queued work ask for its images, the held loads then fail, and the second
// drain runs whatever those failures queued. Dialogs go last, so ones raised by either drain are
// removed too.
void settle() {
    platform::RunLoop::main().drain();
    for (const auto& url : platform::ui::ImageLoader::pendingURLs()) platform::ui::ImageLoader::failLoad(url, "held");
    platform::RunLoop::main().drain();
    for (const auto& dialog : platform::ui::UIDialogStack::dialogs()) platform::ui::UIDialogStack::remove(dialog.get());
}

} // namespace fuzzapp
