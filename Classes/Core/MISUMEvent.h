#pragma once
// The usage-analytics event identifiers: one fixed text per tracked user action, sent
// with the analytics service's event call (no label, attributes or duration) on the
// main thread. The values are the service's keys and stay exactly as they are,
// irregular spellings and capitals included.
#include <string_view>

// Sign-in page and sign-in panel.
inline constexpr std::string_view MISUMEventTeacherLogin = "event_teacher_login";
// Begins with the invisible character U+FEFF and is sent with it, so parent sign-ins
// keep counting under the same key.
inline constexpr std::string_view MISUMEventParentLogin = "\xEF\xBB\xBF" "event_parent_login";
inline constexpr std::string_view MISUMEventStudentLogin = "event_student_login";
inline constexpr std::string_view MISUMEventRegister = "event_register";
inline constexpr std::string_view MISUMEventGuestLogin = "event_guest_login";
inline constexpr std::string_view MISUMEventForgetPwd = "event_forget_pwd";

// Message tab.
inline constexpr std::string_view MISUMEventNotifySend = "event_notify_send";
inline constexpr std::string_view MISUMEventSendChatMessage = "event_send_chat_message";
inline constexpr std::string_view MISUMEventSendMessage = "event_send_message";
inline constexpr std::string_view MISUMEventNotifyReview = "event_notify_review";
inline constexpr std::string_view MISUMEventInteractFavorite = "event_interact_Favorite";
inline constexpr std::string_view MISUMEventInteractBatchDelete = "event_interact_batch_delete";
inline constexpr std::string_view MISUMEventSetting = "event_setting";

// School notices.
inline constexpr std::string_view MISUMEventNotifySendedDetail = "event_notify_sended_detail";
inline constexpr std::string_view MISUMEventHomeworkPublish = "event_homework_publish";
inline constexpr std::string_view MISUMEventEvaluationPublish = "event_evaluation_publish";
inline constexpr std::string_view MISUMEventSendNotify = "event_send_notify";
inline constexpr std::string_view MISUMEventSendHomework = "event_send_homework";
inline constexpr std::string_view MISUMEventHomeworkSended = "event_homework_sended";
inline constexpr std::string_view MISUMEventSendPerformance = "event_send_performance";
inline constexpr std::string_view MISUMEventPerformanceSended = "event_performance_sended";

// Campus tab.
inline constexpr std::string_view MISUMEventSchoolyardClassBook = "event_schoolyard_class_book";
inline constexpr std::string_view MISUMEventSchoolyardSchoolBook = "event_schoolyard_school_book";
inline constexpr std::string_view MISUMEventSchoolyardContacts = "event_schoolyard_contacts";
inline constexpr std::string_view MISUMEventSchoolyardForum = "event_schoolyard_forum";
inline constexpr std::string_view MISUMEventSchoolyardAttendance = "event_schoolyard_attendance";
inline constexpr std::string_view MISUMEventSchoolyardHilight = "event_schoolyard_hilight";
inline constexpr std::string_view MISUMEventSchoolyardMdm = "event_schoolyard_MDM";
inline constexpr std::string_view MISUMEventSchoolyardRecommend = "event_schoolyard_recommend";
inline constexpr std::string_view MISUMEventSchoolyardPublicoffice = "event_schoolyard_publicoffice";

// Forum and homepages.
inline constexpr std::string_view MISUMEventForumPublishTopic = "event_forum_publish_topic";
inline constexpr std::string_view MISUMEventForumCommit = "event_forum_commit";
inline constexpr std::string_view MISUMEventSettingMyhomepageCommit = "event_setting_myhomepage_commit";

// Public accounts.
inline constexpr std::string_view MISUMEventPublicofficeSerch = "event_publicoffice_serch";
inline constexpr std::string_view MISUMEventPublicofficeAttention = "event_publicoffice_attention";

// Web tabs and score mall.
inline constexpr std::string_view MISUMEventResource = "event_resource";
inline constexpr std::string_view MISUMEventSelected = "event_selected";
inline constexpr std::string_view MISUMEventSelectedForumList = "event_selected_forum_list";

// Personal page and settings.
inline constexpr std::string_view MISUMEventSettingMyinfo = "event_setting_myinfo";
inline constexpr std::string_view MISUMEventSettingMyhomepage = "event_setting_myhomepage";
inline constexpr std::string_view MISUMEventSettingClassInfo = "event_setting_class_info";
inline constexpr std::string_view MISUMEventSettingFeedback = "event_setting_feedback";
inline constexpr std::string_view MISUMEventSettingNewMessageAlter = "event_setting_new_message_alter";
inline constexpr std::string_view MISUMEventSettingGeneral = "event_setting_general";
inline constexpr std::string_view MISUMEventSettingPrivacy = "event_setting_privacy";
inline constexpr std::string_view MISUMEventSettingAbout = "event_setting_about";
inline constexpr std::string_view MISUMEventSettingExit = "event_setting_exit";

// Care pages: the disclaimer, then the three partner safety services by name
// ("event_safe_" and the partner's name in lower case): download or open the Anxin
// and Shouhu apps, and the Pingan EC-code query.
inline constexpr std::string_view MISUMEventSafeAlter = "event_safe_alter";
inline constexpr std::string_view MISUMEventSafeAnxin = "event_safe_anxin";
inline constexpr std::string_view MISUMEventSafeShouhu = "event_safe_shouhu";
inline constexpr std::string_view MISUMEventSafePingan = "event_safe_pingan";
