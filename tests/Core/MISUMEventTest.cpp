/*
 * Holds the event identifier constants to literal copies of their text, so that a changed constant
 * shows up as a failing test. One test walks a table of constants and expected texts and also
 * looks for two constants with the same value. The other takes apart the one identifier in the
 * table that starts with an invisible character. The tests share no state and can run in either
 * order.
 */
#include "Core/MISUMEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// A constant that has no row in the table is not checked, so a new identifier needs a row of its
// own.
TEST(MISUMEventTest, IdentifiersHaveTheirFixedValues) {
    // Letter case counts, as in event_interact_Favorite and event_schoolyard_MDM. The parent login
    // text is split into two literals because a hex escape takes in all the hex digits that follow
    // it: joined up, the first e of "event" would be read as part of \xBF.
    const std::vector<std::pair<std::string_view, std::string>> expected = {
        {MISUMEventTeacherLogin, "event_teacher_login"},
        {MISUMEventStudentLogin, "event_student_login"},
        {MISUMEventRegister, "event_register"},
        {MISUMEventGuestLogin, "event_guest_login"},
        {MISUMEventForgetPwd, "event_forget_pwd"},
        {MISUMEventNotifySend, "event_notify_send"},
        {MISUMEventSendChatMessage, "event_send_chat_message"},
        {MISUMEventSendMessage, "event_send_message"},
        {MISUMEventNotifyReview, "event_notify_review"},
        {MISUMEventInteractFavorite, "event_interact_Favorite"},
        {MISUMEventInteractBatchDelete, "event_interact_batch_delete"},
        {MISUMEventSetting, "event_setting"},
        {MISUMEventNotifySendedDetail, "event_notify_sended_detail"},
        {MISUMEventHomeworkPublish, "event_homework_publish"},
        {MISUMEventEvaluationPublish, "event_evaluation_publish"},
        {MISUMEventSendNotify, "event_send_notify"},
        {MISUMEventSendHomework, "event_send_homework"},
        {MISUMEventHomeworkSended, "event_homework_sended"},
        {MISUMEventSendPerformance, "event_send_performance"},
        {MISUMEventPerformanceSended, "event_performance_sended"},
        {MISUMEventSchoolyardClassBook, "event_schoolyard_class_book"},
        {MISUMEventSchoolyardSchoolBook, "event_schoolyard_school_book"},
        {MISUMEventSchoolyardContacts, "event_schoolyard_contacts"},
        {MISUMEventSchoolyardForum, "event_schoolyard_forum"},
        {MISUMEventSchoolyardAttendance, "event_schoolyard_attendance"},
        {MISUMEventSchoolyardHilight, "event_schoolyard_hilight"},
        {MISUMEventSchoolyardMdm, "event_schoolyard_MDM"},
        {MISUMEventSchoolyardRecommend, "event_schoolyard_recommend"},
        {MISUMEventSchoolyardPublicoffice, "event_schoolyard_publicoffice"},
        {MISUMEventForumPublishTopic, "event_forum_publish_topic"},
        {MISUMEventForumCommit, "event_forum_commit"},
        {MISUMEventSettingMyhomepageCommit, "event_setting_myhomepage_commit"},
        {MISUMEventPublicofficeSerch, "event_publicoffice_serch"},
        {MISUMEventPublicofficeAttention, "event_publicoffice_attention"},
        {MISUMEventResource, "event_resource"},
        {MISUMEventSelected, "event_selected"},
        {MISUMEventSelectedForumList, "event_selected_forum_list"},
        {MISUMEventSettingMyinfo, "event_setting_myinfo"},
        {MISUMEventSettingMyhomepage, "event_setting_myhomepage"},
        {MISUMEventSettingClassInfo, "event_setting_class_info"},
        {MISUMEventSettingFeedback, "event_setting_feedback"},
        {MISUMEventSettingNewMessageAlter, "event_setting_new_message_alter"},
        {MISUMEventSettingGeneral, "event_setting_general"},
        {MISUMEventSettingPrivacy, "event_setting_privacy"},
        {MISUMEventSettingAbout, "event_setting_about"},
        {MISUMEventSettingExit, "event_setting_exit"},
        {MISUMEventSafeAlter, "event_safe_alter"},
        {MISUMEventParentLogin, "\xEF\xBB\xBF" "event_parent_login"},
        {MISUMEventSafeAnxin, "event_safe_anxin"},
        {MISUMEventSafeShouhu, "event_safe_shouhu"},
        {MISUMEventSafePingan, "event_safe_pingan"},
    };
    // Views compare by content, so two constants with equal text collide here although they are
    // separate objects.
    std::set<std::string_view> distinct;
    for (const auto& [value, text] : expected) {
        EXPECT_EQ(value, text);
        // The second member of the result is false when the value was already in the set; the text
        // then names the row that repeats it.
        EXPECT_TRUE(distinct.insert(value).second) << text;
    }
}

TEST(MISUMEventTest, ParentLoginBeginsWithAnInvisibleCharacter) {
    // U+FEFF takes three bytes in UTF-8, so the visible text starts at offset 3.
    EXPECT_EQ(MISUMEventParentLogin.substr(0, 3), "\xEF\xBB\xBF"); // U+FEFF
    EXPECT_EQ(MISUMEventParentLogin.substr(3), "event_parent_login");
}
