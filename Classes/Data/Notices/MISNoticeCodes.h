#pragma once
// The codes shared by every record of the school-notice side.
#include <cstdint>

// Kind of an item (`type`, `messageType`, `modelType`).
enum class MISNoticeKindCode : int32_t { Notice = 1, Homework = 2, Evaluation = 4 };

// What an item carries besides its text (`contentType`).
enum class MISNoticeContentCode : int32_t {
    Text = 1,
    TextWithPictures = 2,
    TextWithVoice = 3,
    TextWithPicturesAndVoice = 4,
};
