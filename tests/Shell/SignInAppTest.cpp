// The built app signing in as a person would: driver commands on standard input, the
// main API on a loopback HTTP server, the message server a fake on loopback.
#include "Protocol/ContactWire.h"
#include "Protocol/SessionTestSupport.h"
#include "support/LoopbackHttpServer.h"

#include "Core/Utils.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

using namespace sessiontest;

class SignInAppTest : public testsupport::AppFixture {
protected:
    // Runs the app on `input` with its data in this test's folder, the network down at
    // start, the main API and the message server pointed at the two fakes.
    std::string runApp(const std::string& input) {
        const std::string inputFile = root() + "/input.txt";
        std::ofstream(inputFile) << input;
        std::string command = "env MIS_HOME='" + root() + "' MIS_NETWORK=off MIS_API_URL=" + http.baseURL() +
                              " MIS_MESSAGE_HOST=" + server.host() + " MIS_MESSAGE_PORT=" + std::to_string(server.port());
        for (const char* variable : {"MIS_NOTICE_QUERY_URL", "MIS_NOTICE_CONTACTS_URL", "MIS_APP_SCORE_URL",
                                     "MIS_OPEN_API_URL", "MIS_CARE_OPEN_API_URL"})
            command += std::string(" ") + variable + "=" + testsupport::kClosedServerURL;
        command += " timeout 60 '" + std::string(MIS_APP_BINARY) + "' < '" + inputFile + "' 2>&1";
        std::string output;
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) output += buffer;
        const int status = ::pclose(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        return output;
    }

    testsupport::LoopbackHttpServer http;
    testsupport::FakeMessageServer server;
};

} // namespace

// A fresh device has no contacts: after the login the first-sync page asks for the
// whole contact list (0x1203). The main tab bar follows once that list is taken in.
TEST_F(SignInAppTest, TheSignInPageSignsInOnceTheNetworkIsBack) {
    http.answer("/user/login.do", 200,
                R"({"error_code":0,"isCode":false,"ticket":"TK","result":[{"schoolname":"实验小学","name":"王老师","zuq_userid":"88"}]})");
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S1","zuq_userid":"88"})");
    server.answer(0x1201, 0x1202, 0, activationBody());
    server.answer(0x1101, 0x1102, 0, LoginReply{}.body());

    runApp("quit\n"); // the first start marks the version (and empties Users)
    Utils::writeStateWithState(1, "GuidePageHasShowed");

    const std::string output = runApp("network on\n"
                                      "fill 手机号 13800000001\n"
                                      "fill 请输入密码 pa55word\n"
                                      "tap 登录\n"
                                      "wait 2\n");
    // Offline and without auto-login the start page is the sign-in page.
    EXPECT_EQ(output.rfind("window 375x667\n  screen (MISLoginViewController)\n", 0), 0u) << output;
    EXPECT_NE(output.find("> tap 登录\n"), std::string::npos) << output;
    EXPECT_NE(output.find("overlay \"登录中...\""), std::string::npos) << output;
    const std::string syncPage = "window 375x667\n"
                                 "  screen (MISSyncUserDataViewController)\n"
                                 "    image \"Sync@2x\"\n"
                                 "    label \"0%\"\n";
    ASSERT_GE(output.size(), syncPage.size());
    EXPECT_EQ(output.substr(output.size() - syncPage.size()), syncPage) << output;

    EXPECT_EQ(http.requestsTo("/user/login.do").at(0).params.at("mobile"), "13800000001");
    EXPECT_EQ(http.requestsTo("/sid/updateInfo.do").at(0).params.at("zuq_userid"), "88");
    std::vector<int16_t> codes;
    for (const auto& r : server.requests()) codes.push_back(r.commandCode);
    ASSERT_GE(codes.size(), 4u) << output;
    EXPECT_EQ(std::vector<int16_t>(codes.begin(), codes.begin() + 3), (std::vector<int16_t>{0x1249, 0x1201, 0x1101}));
    EXPECT_EQ(server.requestCount(0x1203), 1u);
}

// The first sync takes the whole contact list in and goes on to the cloud history
// (0x2110, where it waits); the next start signs in by itself and, with contacts
// stored and no changes reported, asks for no list and goes straight on.
TEST_F(SignInAppTest, TheFirstSyncStoresTheContactListAndTheNextStartDoesWithoutOne) {
    http.answer("/user/login.do", 200,
                R"({"error_code":0,"isCode":false,"ticket":"TK","result":[{"schoolname":"实验小学","name":"王老师","zuq_userid":"88"}]})");
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S1","zuq_userid":"88"})");
    server.answer(0x1201, 0x1202, 0, activationBody());
    server.answer(0x1101, 0x1102, 0, LoginReply{}.body());
    contactwire::ContactList list;
    for (int64_t id : {501, 502}) {
        contactwire::Person t;
        t.relaId = id + 1000;
        t.userId = id;
        t.name = "老师" + std::to_string(id);
        list.teachers.push_back(t);
    }
    server.answer(0x1203, 0x1204, 0, list.teacherBody());

    runApp("quit\n");
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    const std::string first = runApp("network on\n"
                                     "fill 手机号 13800000001\n"
                                     "fill 请输入密码 pa55word\n"
                                     "tap 登录\n"
                                     "wait 2\n");
    EXPECT_NE(first.find("    label \"0%\"\n"), std::string::npos) << first;
    EXPECT_EQ(server.requestCount(0x1203), 1u);
    EXPECT_EQ(server.requestCount(0x2110), 1u) << first;
    EXPECT_EQ(server.requestCount(0x1205), 0u);
    auto db = MISDatabase::databaseWithPath(root() + "/Documents/Users/" + std::to_string(kTeacherId) + ".sqlite");
    ASSERT_TRUE(db->open());
    auto rows = db->executeQuery("select count(*) from contact_table where contact_id in (501, 502)");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongIntForColumnIndex(0), 2);
    rows->close();
    db->close();

    server.clearRequests();
    const std::string next = runApp("network on\n"
                                    "wait 2\n");
    std::vector<int16_t> codes;
    for (const auto& r : server.requests()) codes.push_back(r.commandCode);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0x1101), codes.end()) << next;
    EXPECT_EQ(std::find(codes.begin(), codes.end(), 0x1201), codes.end()) << next;
    EXPECT_EQ(server.requestCount(0x1203), 0u) << next;
    EXPECT_EQ(server.requestCount(0x2110), 1u) << next;
}
