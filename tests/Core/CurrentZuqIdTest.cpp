// The service user id of the chosen identity, as the school-notice side reads it.
#include "Core/MISSetting.h"

#include "support/AppFixture.h"

#include "Data/Contacts/MISMutiIdentifyModel.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// PrintTo names the case by its name alone, so a failing test shows that instead of a byte dump of
// the struct.
struct ZuqIdCase {
    const char* name;
    std::optional<nlohmann::json> value; // nullopt: the login reply had no such key
    int64_t expected;
};

void PrintTo(const ZuqIdCase& c, std::ostream* os) { *os << c.name; }

// Text gives its leading decimal number, and 0 when it has none. 4294967296 is 2^32, which cut to
// 32 bits would come out as 0. "0042" must give 42, where reading it as octal would give 34. The
// fraction 7.9 is cut to 7, not rounded.
const ZuqIdCase kCases[] = {
    {"DecimalText", nlohmann::json("880001"), 880001},
    {"TextBeyond32Bits", nlohmann::json("4294967296"), 4294967296LL},
    {"LeadingZeros", nlohmann::json("0042"), 42},
    {"TextsLeadingNumber", nlohmann::json("12ab"), 12},
    {"TextWithoutDigits", nlohmann::json("abc"), 0},
    {"EmptyText", nlohmann::json(""), 0},
    {"Number", nlohmann::json(1LL << 40), 1LL << 40},
    {"Fraction", nlohmann::json(7.9), 7},
    {"Null", nlohmann::json(nullptr), 0},
    {"Missing", std::nullopt, 0},
};

class CurrentZuqIdTest : public testsupport::AppFixture, public ::testing::WithParamInterface<ZuqIdCase> {};

TEST_P(CurrentZuqIdTest, TheIdentitysIdIsReadAsA64BitNumber) {
    auto setting = MISSetting::sharedSetting();
    auto identity = MISMutiIdentifyModel::create();
    // Without a value the field stays as create() left it, which is a different state from a
    // pointer to a JSON null. Both must read as 0.
    if (GetParam().value) identity->zuq_userId = std::make_shared<const nlohmann::json>(*GetParam().value);
    setting->mutiIdentifyModel = identity;
    EXPECT_EQ(setting->currentZuqId(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, CurrentZuqIdTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurrentZuqIdTest, WithoutAnIdentityItIs0AndAChangeOfIdentityShowsAtOnce) {
    auto setting = MISSetting::sharedSetting();
    setting->mutiIdentifyModel = nullptr;
    EXPECT_EQ(setting->currentZuqId(), 0);
    auto identity = MISMutiIdentifyModel::create();
    identity->zuq_userId = MISMutiIdentifyModel::textValue("5");
    setting->mutiIdentifyModel = identity;
    EXPECT_EQ(setting->currentZuqId(), 5);
    // The identity is changed after it was handed to the setting, so 6 comes out only if the
    // setting shares the object and reads the id at each call. A number cached at assignment would
    // still be 5.
    identity->zuq_userId = MISMutiIdentifyModel::textValue("6");
    EXPECT_EQ(setting->currentZuqId(), 6);
}

} // namespace
