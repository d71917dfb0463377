// A signed-in teacher's launch, from the stored data to the message tab drawn: the
// current user read from the device's sign-in record, the user database opened with its
// conversations, the contacts, classes and groups loaded, and the main page installed in
// a window with the message tab laid out and its first rows on screen. Three accounts:
// an empty one; 500 contacts with 100 conversations; 5,000 contacts with 1,000
// conversations and 100,000 messages (a hundred per conversation in both stocked
// ones). Each account is stored once, in real SQLite files through the store's own
// calls in one transaction, by a child process; every launch runs in a child process
// of its own, so that its peak resident memory ("peak_MB") is its own. The work grows
// with the data and no faster: the large launch reports its time as a multiple of the
// medium one's ("x_medium", goal at most 12) and its peak memory as a multiple of the
// empty one's ("mem_x_empty", goal under 4).
#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/MISMessageViewController.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISMainViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISSQLiteHandler.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr int64_t kLaunchTeacher = 42;
constexpr int64_t kMessagesPerConversation = 100;
constexpr int64_t kMembersPerClass = 50;

struct Account {
    const char* name;
    int64_t contacts;
    int64_t conversations;
};
constexpr Account kAccounts[] = {{"empty", 0, 0}, {"medium", 500, 100}, {"large", 5000, 1000}};

std::filesystem::path accountRoot(const Account& account) { return benchapp::appRootPath() / account.name; }

// The contact ids: two fifths parents (two of each child), two fifths students, a fifth
// teachers; every one a friend.
int64_t contactId(int64_t i) { return 100000 + i; }

std::string launchPinyin(int64_t i) {
    static const char* kSyllables[] = {"zhang", "wang", "li", "zhao", "chen", "liu", "yang", "huang", "zhou", "wu",
                                       "xu", "sun", "ma", "zhu", "hu", "guo", "he", "lin", "luo", "gao"};
    return std::string(kSyllables[i % 20]) + std::to_string(i);
}

void storeContacts(MISSQLiteHandler& store, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        auto person = MISContactUser::create();
        const int64_t kind = i % 5; // 0, 1 parents; 2, 3 students; 4 teachers
        person->contactType = static_cast<int8_t>(kind < 2 ? MISContactType::Parent
                                                  : kind < 4 ? MISContactType::Student
                                                             : MISContactType::Teacher);
        person->contactID = contactId(i);
        person->contactRelaID = 900000 + i;
        person->contactName = (kind < 2 ? "家长" : kind < 4 ? "学生" : "老师") + std::to_string(i);
        person->pinyinName = launchPinyin(i);
        person->phonenumber = std::to_string(13900000000 + i);
        person->avatarAdress = "http://a/big" + std::to_string(i) + ".jpg#http://a/small" + std::to_string(i) + ".jpg";
        person->contactFriendState = static_cast<int32_t>(MISContactFriendState::Friend);
        store.insertContactWithContact(person);
        const std::vector<std::string> classInfo = {"三年级" + std::to_string(i / kMembersPerClass) + "班"};
        if (kind < 2)
            store.insertParentInfoWithContactId(person->contactID, 500000 + i / 5, "", "孩子" + std::to_string(i / 5),
                                                1, "2012-03-04", classInfo, true);
        else if (kind < 4)
            store.insertStudentInfoWithContactId(person->contactID, person->contactID, "", person->contactName, 1,
                                                 "2012-03-04", classInfo, true, std::string("三好学生"));
        else
            store.insertTeacherInfoWithHonorInfo(std::string("优秀教师"), classInfo, true, person->contactID);
    }
    // A class per fifty contacts, the fifty its members.
    for (int64_t c = 0; c * kMembersPerClass < count; ++c) {
        store.insertClassWithClassId(700 + c, "三年级" + std::to_string(c) + "班");
        std::vector<int64_t> members;
        for (int64_t i = c * kMembersPerClass; i < std::min(count, (c + 1) * kMembersPerClass); ++i)
            members.push_back(contactId(i));
        store.insertClassMemberWithClassId(700 + c, members);
    }
}

// Conversations a minute apart, the newest now: every tenth a class's, every tenth
// after it one with three contacts, the others one contact's; each with its messages,
// the newest first in time, received ones and own ones with their delivery state.
void storeConversations(MISSQLiteHandler& store, const Account& account) {
    const double now = platform::Clock::now();
    for (int64_t t = 0; t < account.conversations; ++t) {
        const int64_t person = (t * 5) % std::max<int64_t>(1, account.contacts);
        std::shared_ptr<MISTopic> topic;
        if (t % 10 == 0) {
            topic = MISTopic::initWithReceiverId(700 + t / 10 % std::max<int64_t>(1, account.contacts / kMembersPerClass),
                                                 MISTopicReceiverType::Class);
            topic->mTopicTilte = "三年级班级群" + std::to_string(t);
        } else if (t % 10 == 1) {
            topic = MISTopic::initWithReceiverId(1, MISTopicReceiverType::Contacts);
            topic->mTopicTilte = "家长" + std::to_string(person) + "等";
        } else {
            topic = MISTopic::initWithReceiverId(contactId(person), MISTopicReceiverType::Contact);
            topic->mTopicTilte = "家长" + std::to_string(person);
        }
        const double newest = now - 60.0 * double(t);
        topic->mCreateTime = platform::Date{newest - 86400.0};
        const int64_t topicId = store.insertTopicWithTopic(topic);
        if (t % 10 == 1)
            for (int64_t k = 0; k < 3; ++k)
                store.insertTopicReceiverInfoWithTopicId(topicId, contactId((person + k) % account.contacts));
        if (t % 7 == 0) store.updateTopicWithUnReadCount(2, topicId);
        if (t % 97 == 3) store.updateTopicWithIsTop(true, topicId);
        for (int64_t m = 0; m < kMessagesPerConversation; ++m) {
            auto message = MISMessage::create();
            const bool own = m % 3 == 0;
            message->mSenderId = own ? kLaunchTeacher : contactId(person);
            message->mTopicId = topicId;
            message->mType = MISMessageContentType::Text;
            message->mContent = "老师好，孩子今天的作业已经完成了。第" + std::to_string(m) + "条";
            message->mRecvTime = platform::Date{newest - 30.0 * double(m)};
            message->setMOriginateMessageID(t * 1000 + m + 1);
            const int64_t msgId = store.insertMessageWithMessage(message);
            if (own) store.insertMessageStateWithMsgId(msgId, 0, contactId(person), 2);
        }
    }
}

// A child process that stores the account and records the teacher as signed in with
// auto-login; it leaves without the parent's exit handlers (they remove the folders).
void storeAccount(const Account& account) {
    const pid_t child = fork();
    if (child == 0) {
        platform::markMainThread();
        platform::paths::setRoot(accountRoot(account).string());
        auto setting = MISSetting::sharedSetting();
        setting->userId = kLaunchTeacher;
        setting->phoneNumber = "13800000001";
        setting->isAutoLogin = true;
        auto store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(kLaunchTeacher);
        store->insertUserWithUserId(kLaunchTeacher);
        store->insertSettingWithUserId(kLaunchTeacher);
        auto db = store->db();
        db->beginTransaction();
        storeContacts(*store, account.contacts);
        storeConversations(*store, account);
        const bool committed = db->commit();
        setting->recordLoginSucess();
        _exit(committed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "storing the %s account failed\n", account.name);
        std::exit(1);
    }
}

struct LaunchResult {
    double seconds = 0;
    double peakMB = 0;
    int64_t rows = -1;
    int64_t topics = -1;
    int64_t contacts = -1;
    char error[160] = {};
};

// The highest resident set size of this process since the last reset, in MB.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

LaunchResult launchOnce(const Account& account) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        LaunchResult result;
        resetPeakResident();
        const auto start = std::chrono::steady_clock::now();
        platform::markMainThread();
        platform::paths::setRoot(accountRoot(account).string());
        platform::ui::ImageLoader::setHoldsLoads(true);
        auto setting = MISSetting::sharedSetting(); // the last sign-in: its database and conversations
        if (setting->userId != kLaunchTeacher || !setting->isAutoLogin) {
            std::snprintf(result.error, sizeof result.error, "the stored sign-in was not found");
        } else {
            MISContactDataHandler::handler()->loadContact();
            auto window = platform::ui::UIWindow::initWithFrame(platform::ui::UIScreen::mainScreen()->bounds());
            auto main = MISMainViewController::create();
            window->setRootViewController(main);
            window->makeKeyAndVisible();
            window->layoutIfNeeded();
            platform::RunLoop::main().drain();
            window->layoutIfNeeded();
            result.seconds = benchapp::secondsSince(start);
            result.peakMB = peakResidentMB();
            auto nav = std::dynamic_pointer_cast<platform::ui::UINavigationController>(main->selectedViewController());
            auto tab = nav ? std::dynamic_pointer_cast<MISMessageViewController>(nav->topViewController()) : nullptr;
            if (tab) {
                result.rows = 0;
                for (int64_t s = 0; s < tab->table()->numberOfSections(); ++s)
                    result.rows += tab->table()->numberOfRowsInSection(s);
                if (account.conversations > 0 && tab->table()->visibleCells().empty())
                    std::snprintf(result.error, sizeof result.error, "the message tab shows no rows");
            } else {
                std::snprintf(result.error, sizeof result.error, "the message tab is not selected");
            }
            result.topics = static_cast<int64_t>(MISMessageDataHandler::handler()->topics().size());
            result.contacts = static_cast<int64_t>(MISContactDataHandler::handler()->contacts.size());
        }
        [[maybe_unused]] auto written = write(fds[1], &result, sizeof result);
        _exit(0);
    }
    close(fds[1]);
    LaunchResult result;
    if (read(fds[0], &result, sizeof result) != ssize_t(sizeof result))
        std::snprintf(result.error, sizeof result.error, "the launch process ended without a result");
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

void prepareLaunchAccounts() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    benchapp::useFreshAppRoot("mis-bench-launch");
    for (const auto& account : kAccounts) storeAccount(account);
}

std::map<int64_t, double> launchSeconds;
std::map<int64_t, double> launchPeakMB;

void BM_Launch(benchmark::State& state) {
    prepareLaunchAccounts();
    const auto& account = kAccounts[state.range(0)];
    state.SetLabel(account.name);
    double total = 0, peak = 0;
    LaunchResult last;
    for (auto _ : state) {
        last = launchOnce(account);
        if (last.error[0]) break;
        state.SetIterationTime(last.seconds);
        total += last.seconds;
        peak = std::max(peak, last.peakMB);
    }
    if (last.error[0]) {
        state.SkipWithError(last.error);
        return;
    }
    if (last.topics != account.conversations || last.contacts != account.contacts) {
        state.SkipWithError(("the launch loaded " + std::to_string(last.topics) + " conversations and " +
                             std::to_string(last.contacts) + " contacts")
                                .c_str());
        return;
    }
    const double seconds = total / double(state.iterations());
    launchSeconds[state.range(0)] = seconds;
    launchPeakMB[state.range(0)] = peak;
    state.counters["peak_MB"] = peak;
    state.counters["rows"] = double(last.rows);
    if (state.range(0) == 2 && launchSeconds.count(1) && launchSeconds[1] > 0)
        state.counters["x_medium"] = seconds / launchSeconds[1];
    if (state.range(0) != 0 && launchPeakMB.count(0) && launchPeakMB[0] > 0)
        state.counters["mem_x_empty"] = peak / launchPeakMB[0];
}
// Smallest first, so that the larger ones can compare; the large one again at the end,
// so that a slow start of the machine shows in the repeat.
BENCHMARK(BM_Launch)->Arg(0)->Arg(1)->Arg(2)->Arg(1)->Arg(2)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
