// The alphabetical buckets of the contact lists: the key of a pinyin name and the order
// of keys and names.
#include "Contacts/MISContactSections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how pinyin names are sorted into lettered buckets. One parameterised test turns single
// names into keys: a plain Latin letter gives its capital, a leading hash gives "#", and the other
// inputs tried, broken UTF-8 among them, give "*". The remaining tests group a whole list, where
// each bucket holds indexes into that list rather than names, and look at the fixed list of letter
// keys.
struct BucketKeyCase {
    const char* name;
    std::string pinyin;
    std::string key;
};

class ContactBucketKeyTest : public ::testing::TestWithParam<BucketKeyCase> {};

TEST_P(ContactBucketKeyTest, TakesTheFirstCharacterUpperCased) {
    EXPECT_EQ(MISContactSections::bucketKeyForPinyin(GetParam().pinyin), GetParam().key);
}

// The last literal is split after \x9A because a hex escape would otherwise swallow the b and c as
// further digits.
INSTANTIATE_TEST_SUITE_P(
    Names, ContactBucketKeyTest,
    ::testing::Values(BucketKeyCase{"LowerCase", "zhang", "Z"}, BucketKeyCase{"UpperCase", "Li", "L"},
                      BucketKeyCase{"Hash", "#1", "#"}, BucketKeyCase{"Digit", "1ab", "*"},
                      BucketKeyCase{"Punctuation", "-x", "*"}, BucketKeyCase{"Empty", "", "*"},
                      BucketKeyCase{"LetterWithMark", "Ämma", "*"}, BucketKeyCase{"LowerLetterWithMark", "ämma", "*"},
                      BucketKeyCase{"StrokedLetter", "Łu", "*"}, BucketKeyCase{"Hanzi", "张", "*"},
                      // Only the first byte of a two-byte character: no character at all.
                      BucketKeyCase{"CutCharacter", std::string("\xC3"), "*"},
                      BucketKeyCase{"StrayContinuationByte", std::string("\x9A" "bc"), "*"}),
    [](const ::testing::TestParamInfo<BucketKeyCase>& info) { return std::string(info.param.name); });

TEST(ContactBucketsTest, KeysAndNamesComeInPlainOrderEqualNamesAsGiven) {
    const std::vector<std::string_view> names{"zhang", "#1", "1ab", "", "Ämma", "Łu", "anna", "zhang", "Zed"};
    const auto buckets = MISContactSections::bucketsForPinyinNames(names);
    std::vector<std::string> keys;
    for (const auto& b : buckets) keys.push_back(b.key);
    // Keys follow byte order, "#" before "*" before the letters, and letters without a name get no
    // bucket.
    EXPECT_EQ(keys, (std::vector<std::string>{"#", "*", "A", "Z"}));
    EXPECT_EQ(buckets[0].rows, std::vector<size_t>{1});
    // Inside "*" the order is again by bytes: the empty name (3), "1ab" (2), then "Ämma" (4) and
    // "Łu" (5), whose first bytes lie above ASCII.
    EXPECT_EQ(buckets[1].rows, (std::vector<size_t>{3, 2, 4, 5}));
    EXPECT_EQ(buckets[2].rows, std::vector<size_t>{6});
    // "Zed" before "zhang" (upper case sorts first); the two "zhang" as given.
    EXPECT_EQ(buckets[3].rows, (std::vector<size_t>{8, 0, 7}));
    EXPECT_TRUE(MISContactSections::bucketsForPinyinNames({}).empty());
}

TEST(ContactBucketsTest, TheLetterKeysAreHashThenAToZ) {
    const auto& keys = MISContactSections::letterKeys();
    // The hash and 26 letters. "*" is not among them, although bucketsForPinyinNames() can return
    // it.
    ASSERT_EQ(keys.size(), 27U);
    EXPECT_EQ(keys.front(), "#");
    EXPECT_EQ(keys[1], "A");
    EXPECT_EQ(keys.back(), "Z");
}

} // namespace
