#pragma once
// What the tests of the care page and the safe-use page share: the schools of the
// teacher's account, and the school sheet both pages show for 阳光实验小学 and 明德中学.
#include "Data/Contacts/SchoolEcCodeInfo.h"

#include "Platform/ui/UIActionSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace safeservicetest {

inline std::shared_ptr<SchoolEcCodeInfo> school(const std::string& name, const std::string& ecCode) {
    auto info = std::make_shared<SchoolEcCodeInfo>();
    info->schoolname = name;
    info->ecCode = ecCode;
    return info;
}

// The sheet "选择学校" (tag 1000) with the two schools in order and "取消" last.
inline void expectTwoSchoolSheet(const std::shared_ptr<platform::ui::UIActionSheet>& sheet) {
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "选择学校");
    EXPECT_EQ(sheet->tag(), 1000);
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "阳光实验小学");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "明德中学");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
}

} // namespace safeservicetest
