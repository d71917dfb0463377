// Access to the photo library and the camera: the picker opens (the callback, on the main
// thread) when access is granted or still undecided, the alert naming the app shows when
// it is refused, and nothing happens for a status the platform does not define.
#include "Media/ImagePicker/ImagePickerFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/ui/UIAlertView.h"

using platform::ui::UIAlertView;

namespace {

// Both texts contain the display name that the fixture's SetUp writes into the bundle info (家校通),
// so changing that name there makes the message comparison fail.
const char kAlbumAlert[] = "请在iPhone的\"设置-稳私-照片\"选项中，允许家校通访问你的手机相册。";
const char kCameraAlert[] = "请在iPhone的\"设置-稳私-相机\"选项中，允许家校通访问你的相机。";

enum class Outcome { Callback, Alert, Nothing };

// One row of the table. The status goes to the video capture device when camera is true and to the
// photo library otherwise, while the answer goes to the library in both cases.
struct AccessCase {
    const char* name;
    bool camera;
    const char* version;
    int64_t status;
    int64_t answer; // the person's answer when asked
    // Expected number of permission questions put to the photo library, as one or none.
    bool asked;
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

// Statuses run 0 undecided, 1 restricted, 2 denied, 3 authorized; 5 is outside that range. In
// AssetsLibrary_UndecidedOpensWithoutAsking the stored answer is a refusal (2), yet the callback
// is expected, which shows that this back end opens without consulting the answer.
const AccessCase kCases[] = {
    {"Photos_UndecidedAsksAndOpensOnAllow", false, "9.3", 0, 3, true, Outcome::Callback},
    {"Photos_UndecidedAsksAndOpensWhileStillUndecided", false, "9.3", 0, 0, true, Outcome::Callback},
    {"Photos_UndecidedAsksAndAlertsOnDeny", false, "9.3", 0, 2, true, Outcome::Alert},
    {"Photos_AuthorizedOpens", false, "9.3", 3, 3, false, Outcome::Callback},
    {"Photos_RestrictedAlerts", false, "9.3", 1, 3, false, Outcome::Alert},
    {"Photos_DeniedAlerts", false, "9.3", 2, 3, false, Outcome::Alert},
    {"Photos_UnknownStatusDoesNothing", false, "9.3", 5, 3, false, Outcome::Nothing},
    {"AssetsLibrary_UndecidedOpensWithoutAsking", false, "7.1", 0, 2, false, Outcome::Callback},
    {"AssetsLibrary_AuthorizedOpens", false, "7.1", 3, 3, false, Outcome::Callback},
    {"AssetsLibrary_RestrictedAlerts", false, "7.1", 1, 3, false, Outcome::Alert},
    {"AssetsLibrary_DeniedAlerts", false, "7.1", 2, 3, false, Outcome::Alert},
    {"AssetsLibrary_UnknownStatusDoesNothing", false, "7.1", 5, 3, false, Outcome::Nothing},
    {"Camera_UndecidedOpens", true, "9.3", 0, 3, false, Outcome::Callback},
    {"Camera_AuthorizedOpens", true, "9.3", 3, 3, false, Outcome::Callback},
    {"Camera_RestrictedAlerts", true, "9.3", 1, 3, false, Outcome::Alert},
    {"Camera_DeniedAlerts", true, "9.3", 2, 3, false, Outcome::Alert},
    {"Camera_UnknownStatusDoesNothing", true, "9.3", 5, 3, false, Outcome::Nothing},
};

class MISImagePickerAccessTest : public testsupport::ImagePickerFixture,
                                 public ::testing::WithParamInterface<AccessCase> {};

} // namespace

// Sets status and answer first, then asks for access and waits until either the callback has run
// or an alert is up. The later checks make sure that only the expected one of the two happened.
TEST_P(MISImagePickerAccessTest, TheCallbackRunsOnMainOrTheAlertShows) {
    const AccessCase& c = GetParam();
    useSystemVersion(c.version);
    if (c.camera)
        platform::media::AVCaptureDevice::setAuthorizationStatusForMediaType(platform::media::AVMediaTypeVideo,
                                                                            c.status);
    else
        library->setAuthorizationStatus(c.status);
    library->setAuthorizationAnswer(c.answer);

    int calls = 0;
    bool onMain = false;
    auto completion = [&] {
        ++calls;
        onMain = platform::isMainThread();
    };
    if (c.camera)
        manager()->cameraAuthorizationWithAvailableCompletion(completion);
    else
        manager()->albumAuthorizationWithAvailableCompletion(completion);
    EXPECT_EQ(calls, 0);              // never before the call returns
    EXPECT_EQ(driver.topAlert(), nullptr);

    // Either sign ends the wait, so a wrong outcome fails in the checks below rather than by
    // timeout.
    auto decided = [&] { return calls > 0 || driver.topAlert() != nullptr; };
    if (c.outcome == Outcome::Nothing) {
        drain();
        // Photos answers from another thread: give that answer time to arrive.
        if (!c.camera && std::string(c.version) == "9.3") {
            // Here the wait is expected to run out: a true result within 0.3 seconds would mean
            // that a late callback or alert came after the drain.
            EXPECT_FALSE(runUntil(decided, 0.3));
        }
        EXPECT_FALSE(decided());
    } else {
        ASSERT_TRUE(runUntil(decided));
        driver.settle();
    }
    // The count belongs to the photo library, so the camera rows also prove that asking for the
    // camera raises no photo question.
    EXPECT_EQ(library->questionsAsked(), c.asked ? 1 : 0);
    EXPECT_EQ(calls, c.outcome == Outcome::Callback ? 1 : 0);
    if (c.outcome == Outcome::Callback) {
        EXPECT_TRUE(onMain);
    }
    const auto alert = driver.topAlert();
    if (c.outcome != Outcome::Alert) {
        EXPECT_EQ(alert, nullptr);
        return;
    }
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), c.camera ? kCameraAlert : kAlbumAlert);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    // Nothing listens for the button, so picking it can only close the alert; the last check
    // confirms that it does not run the callback.
    EXPECT_EQ(alert->delegate(), nullptr);
    driver.pickButton("确定");
    EXPECT_EQ(calls, 0); // refused: the picker never opens
}

// The generator uses the row names as test names, so they must stay unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Statuses, MISImagePickerAccessTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Carries no parameter, so plain TEST_F tests can use it.
class MISImagePickerAuthorizedTest : public testsupport::ImagePickerFixture {};
} // namespace

// Sets version and status before asking the manager in each round. Only status 3 counts as
// authorized; undecided (0) gives false here, although the asking path above opens the picker for
// it.
TEST_F(MISImagePickerAuthorizedTest, IsAlbumAuthorizedReadsTheBackEndOfTheSystemVersionWithoutAsking) {
    struct Case {
        const char* version;
        int64_t status;
        bool authorized;
    };
    const Case cases[] = {{"9.3", 3, true}, {"9.3", 0, false}, {"9.3", 2, false},
                          {"7.1", 3, true}, {"7.1", 1, false}, {"8.0", 3, true}};
    for (const auto& c : cases) {
        useSystemVersion(c.version);
        library->setAuthorizationStatus(c.status);
        EXPECT_EQ(manager()->isAlbumAuthorized(), c.authorized) << c.version << " " << c.status;
    }
    EXPECT_EQ(library->questionsAsked(), 0);
}
