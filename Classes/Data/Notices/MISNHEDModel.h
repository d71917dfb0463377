#pragma once
// One school notice, homework or evaluation as the composer fills it, as a draft
// is saved and reopened, and as the detail and forward pages show it. A plain
// record.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISNoticeReceipt;

class MISNHEDModel {
public:
    static std::shared_ptr<MISNHEDModel> create() { return std::make_shared<MISNHEDModel>(); }

    int64_t clientId = 0;     // client-side id kept by the composer; 0 when forwarding
    std::string receivers;    // display text of the chosen receivers
    int32_t type = 0;         // kind (MISNoticeKindCode)
    int32_t jobType = 0;      // homework: subject code; evaluation: picture index; notice: -1
    std::string title;        // empty for an evaluation
    std::string content;      // body text (an evaluation's comment)
    std::string time;         // "yyyy-MM-dd HH:mm:ss"
    int64_t schoolId = 0;     // the composer writes 11000 for a notice
    int64_t msgId = 0;        // 0 when forwarding
    int64_t sendMessageID = 0; // server id of the sent item, or the draft id
    int64_t author = 0;       // the sender's id
    std::string authorName;
    std::string authorURL;    // the sender's avatar URL
    int32_t contentType = 0;  // MISNoticeContentCode
    int32_t isReceiptNum = 0;
    std::string receiverIDs;  // the chosen receivers' ids as the picker returns them
    int32_t isReceipt = 0;    // receipt requested; the composer always writes 0
    bool isDraft = false;
    int32_t hiddentag = 0;    // the hide-prefix switch ("是否隐藏前缀"), 0 or 1
    int8_t imgCount = 0;
    std::vector<std::string> thumbUrls;    // thumbnail URLs or local paths
    std::vector<std::string> imageSuffixs; // file suffixes of the pictures to upload
    std::vector<std::vector<uint8_t>> images; // picture data to upload
    std::vector<std::string> imgUrls;      // full-size picture URLs or local paths, one per thumbnail
    std::string voiceSuffix;               // "amr"
    std::optional<std::string> voiceUrl;   // voice URL or cache file name; none without voice
    std::vector<uint8_t> voice;            // voice data to upload
    int32_t voiceLength = 0;               // seconds
    std::optional<platform::Date> scheduleTime;
    int8_t isSchedule = 0;
    int32_t systemType = 0; // 0 sent from the app, else from the platform
    std::vector<std::shared_ptr<MISNoticeReceipt>> noticeReceipts; // shown on the detail page
};
