// Dates as replies carry them: texts in the patterns the app reads ("yyyy-MM-dd" of a
// birthday, "yyyy-MM-dd HH:mm:ss" of the forum and the notices, "yyyyMMdd" of the phone
// books) and millisecond values as numbers or texts. The first byte picks the
// pattern; the rest is the text (and, read as JSON, the millisecond value). No input
// may crash; a date read from a text is written back without failing.
#include "FuzzApp.h"

#include "Core/MISDateUtils.h"
#include "Core/MISJSON.h"
#include "Core/Utils.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kPatterns[] = {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyyMMdd", "MM月dd日 HH:mm", "HH:mm"};
    const char* pattern = kPatterns[data[0] % (sizeof kPatterns / sizeof kPatterns[0])];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    if (auto date = Utils::dateFromString(text, pattern)) (void)Utils::stringFromDate(date, pattern);
    if (auto date = MISDateUtils::dateFromString(text, pattern)) (void)MISDateUtils::stringFromDate(date, pattern);
    (void)MISDateUtils::timeIntervalFromString(text, pattern);
    if (const auto value = MISJSON::JSONObject(text)) {
        const auto date = MISDateUtils::dateWithMSString(*value);
        (void)MISDateUtils::msWithDate(date);
        (void)Utils::timeStrFromDate(date);
    }
    return 0;
}
