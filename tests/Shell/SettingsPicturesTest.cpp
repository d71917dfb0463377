// The personal page and the settings screens as a person walks through them, each drawn
// to a picture: every picture is a PNG of the screen's pixel size that shows more than
// one colour and differs from the one before it.
#include "Shell/ScreenPictures.h"
#include "Shell/SettingsTestSupport.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Platform/Bundle.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Shell/Settings/MISFlowerInfoViewController.h"
#include "Shell/Settings/MISMeViewController.h"


using namespace settingstest;
using namespace platform::ui;

// Walks the settings in one signed-in session and hands each drawn screen to a single
// ScreenPictures, which compares it with the one before.
class SettingsPicturesTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Set before the first page opens, so it applies to every image load the walk starts.
        ImageLoader::setHoldsLoads(true);
        platform::Bundle::setInfoValue("CFBundleShortVersionString", "3.0.1");
        auto info = MISTeachInfo::create();
        info->schoolName = "实验小学";
        info->leadClassName = "三年级2班";
        info->subjectName = "语文";
        info->teachClassName = "三年级1班，三年级2班，四年级1班，四年级3班，五年级2班";
        setting->teachInfos = {info};
        setting->topicCount = 12;
        // The walk starts without a time window, so that page can be drawn first as all-day and
        // again after its switch is toggled.
        setting->notifyTime = MISSetting::kNoNotifyTimeWindow;
    }

    void picture(const std::string& name) { pictures.check(name, driver.picture(root() + "/" + name + ".png")); }

    // Carries the last picture and the count through the whole test.
    ScreenPictures pictures;

};

// The steps depend on each other: a tap needs the page the previous step left on screen, and
// neighbouring pictures must differ. Sheets and alerts are cancelled so the session lasts to the
// end.
TEST_F(SettingsPicturesTest, EachSettingsScreenIsDrawn) {
    auto me = open(MISMeViewController::create());
    picture("personal-page");
    tapRow(me, 1, 1);
    picture("own-homepage");
    driver.back();
    tapRow(me, 1, 2);
    picture("teaching-information");
    driver.back();
    tapRow(me, 2, 1);
    picture("feedback");
    driver.back();

    tapRow(me, 2, 0);
    picture("settings-list");
    driver.tap(Driver::byText("退出登录"));
    picture("sign-out-sheet");
    driver.pickButton("取消");

    driver.tap(Driver::byText("新消息提醒"));
    picture("new-message-settings");
    driver.tap(Driver::byText("提示音设置"));
    picture("alert-sound");
    driver.tap(Driver::byText("铃声2"));
    driver.back();
    driver.tap(Driver::byText("信息提醒时间段"));
    picture("reminding-window-all-day");
    driver.toggle(driver.get(Driver::byKind<UISwitch>()));
    picture("reminding-window");
    driver.tap(Driver::byText("开始时间"));
    picture("reminding-window-start-sheet");
    driver.tap(Driver::byText("完成"));
    // Two steps back, from the time window page and then from the new-message page, to reach the
    // settings list.
    driver.back();
    driver.back();

    driver.tap(Driver::byText("通用"));
    picture("general-settings");
    driver.tap(Driver::byText("字体大小"));
    picture("font-size");
    driver.back();
    driver.tap(Driver::byText("重置软件"));
    picture("reset-alert");
    driver.pickButton("取消");
    driver.back();

    driver.tap(Driver::byText("隐私"));
    picture("privacy");
    driver.back();

    driver.tap(Driver::byText("关于岚州栖枫园"));
    picture("about");
    driver.tap(Driver::byText("更新说明"));
    picture("update-notes");

    nav->popToRootViewControllerAnimated(false);
    open(MISFlowerInfoViewController::initWithParentId(kTeacherId));
    // The body is a count byte, then a text and a time in milliseconds for each record.
    reply(0x210E, 0, bytesOf([](MISMessagePacket& p) {
              p.appendByte(3);
              const char* texts[] = {"上课认真听讲，积极回答问题", "帮助同学", "作业工整"};
              // Times go back one day per record: 1700000000000, 1699913600000, 1699827200000.
              for (int i = 0; i < 3; ++i) {
                  p.appendUTF8String(texts[i]);
                  p.appendLong((1700000000LL - 86400 * i) * 1000);
              }
          }));
    picture("flower-records");
    // A picture that could not be drawn is not counted, so this also catches a missing one.
    EXPECT_EQ(pictures.count(), 18u);
}
