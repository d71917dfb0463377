/*
 * Pins down the digest, Base64, cipher, signature and identifier functions of Utils. Fixed answers
 * guard the exact output format, which a round trip alone would not notice if both directions
 * changed together. Round trips then cover other lengths and alphabets, and the failure tests hold
 * the ciphers to returning an empty optional for input they cannot process. The identifier tests
 * depend on state outside Utils, namely the keychain, the app restart and the manual clock of the
 * fixture.
 */
#include "support/AppFixture.h"

#include "Core/Utils.h"
#include "Platform/Keychain.h"

#include <set>

using testsupport::AppFixture;

namespace {
// Known answers computed with the openssl command line (md5, base64, enc, dgst -hmac).
constexpr const char* kKey = "000102030405060708090a0b0c0d0e0f";
// These are the key's bytes in reverse order, so swapping the two arguments changes the result.
// The cipher functions take the IV before the key.
constexpr const char* kIV = "0f0e0d0c0b0a09080706050403020100";

// An empty string passes, so callers check the length separately. Digits are accepted in either
// case mode, and the cast is needed because isdigit is undefined for negative char values.
bool isHex(const std::string& s, bool upper) {
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f'))))
            return false;
    return true;
}
} // namespace

class UtilsCryptoTest : public AppFixture {};

TEST_F(UtilsCryptoTest, MD5IsUpperCaseHexOfTheBytesBeforeAnyZeroByte) {
    EXPECT_EQ(Utils::md5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Utils::md5("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
    EXPECT_EQ(Utils::md5("教师"), "D57B6F2F5AE027A90E2DEA6BA448477C");
    // The explicit length puts five bytes in the string, the first of them zero. Hashing stops
    // there, so the answer equals that of the empty text.
    EXPECT_EQ(Utils::md5(std::string("\0tail", 5)), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(UtilsCryptoTest, Base64KnownAnswersInBothAlphabets) {
    // The lengths run through the three possible last groups: complete, one byte left over ("==")
    // and two bytes left over ("="). The zero bytes need an explicit length, or the literal would
    // end at once.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\0\0", 2), "AAA="}};
    for (const auto& [bytes, text] : table) {
        EXPECT_EQ(Utils::base64Encode(bytes), text);
        EXPECT_EQ(Utils::base64Decode(text), bytes);
        EXPECT_EQ(Utils::webSafeBase64Encode(bytes), text); // no 62 or 63 in these
        EXPECT_EQ(Utils::webSafeBase64Decode(text), bytes);
    }
    // The first three bytes split into the six-bit values 62, 63, 62, 63, the two values on which
    // the alphabets differ.
    const std::string special("\xfb\xff\xbf\xfe", 4);
    EXPECT_EQ(Utils::base64Encode(special), "+/+//g==");
    EXPECT_EQ(Utils::webSafeBase64Encode(special), "-_-__g==");
    EXPECT_EQ(Utils::base64Decode("+/+//g=="), special);
    EXPECT_EQ(Utils::webSafeBase64Decode("-_-__g=="), special);
}

TEST_F(UtilsCryptoTest, Base64DecodingIsLenient) {
    // "Zm+9/v" shows the rules together. The standard decoder reads the group "Zm+9" as 66 6F BD
    // and drops the incomplete "/v", while the web-safe one skips + and / and reads "Zm9v", which
    // is "foo".
    const std::vector<std::tuple<const char*, std::string, std::string>> table = {
        // text, standard decoding, web-safe decoding
        {"Zg==", "f", "f"},
        {"Zg", "", ""},                   // an unpadded last group is dropped
        {"Zm9vYg", "foo", "foo"},         // ... after the complete groups
        {"Zm9v\nYmFy", "foobar", "foobar"}, // line breaks and spaces are skipped
        {" Zm 9v ", "foo", "foo"},
        {"Zm8=Zm9v", "fo", "fo"},         // everything after the first "=" is ignored
        {"Z===", "", ""},                 // one pending value gives nothing
        {"=Zm9v", "", ""},
        {"+/+//g==", "\xfb\xff\xbf\xfe", ""}, // web-safe skips + and /, leaving "g=="
        {"-_-__g==", "", "\xfb\xff\xbf\xfe"}, // standard skips - and _
        {"Zm+9/v", "fo\xbd", "foo"},
        {"Zm-9_v", "foo", "fo\xbd"},
        {"!@#$", "", ""},
    };
    for (const auto& [text, standard, webSafe] : table) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utils::base64Decode(text), standard);
        EXPECT_EQ(Utils::webSafeBase64Decode(text), webSafe);
    }
}

TEST_F(UtilsCryptoTest, GetPtrFillsAtMostSixteenBytes) {
    struct Case {
        const char* text;
        std::array<uint8_t, 16> expected;
    };
    const uint8_t E = 0xEE; // untouched
    // The number of bytes written follows the text length in pairs, rounded up, and characters
    // that are not hex digits add nothing. "a-b" has three characters, so two bytes are written:
    // its two digits fill the first and the second becomes zero. A lone last digit is the high
    // half, so "abc" ends in 0xC0.
    const std::vector<Case> table = {
        {"", {E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
        {"aB", {0xAB, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
        {"abc", {0xAB, 0xC0, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
        {"a-b", {0xAB, 0x00, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
        {"xyz!", {0x00, 0x00, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
        {"000102030405060708090A0B0C0D0E0F",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"000102030405060708090a0b0c0d0e0fFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        std::array<uint8_t, 16> buf;
        // Refilled for each case, so a byte left over from the previous text cannot pass for one
        // that was written.
        buf.fill(E);
        Utils::getPtr(buf, c.text);
        EXPECT_EQ(buf, c.expected);
    }
}

TEST_F(UtilsCryptoTest, AESKnownAnswers) {
    // The names say 256, but the key text spells 16 bytes. This plain text is 12 bytes in UTF-8,
    // which padding brings to one 16-byte block, or 24 Base64 characters.
    EXPECT_EQ(Utils::AES256EncryptWithPlainText("hello 世界", kIV, kKey), "kSxOHGd1ahdFGwPfom9F5g==");
    EXPECT_EQ(Utils::AES256EncryptWithPlainText("", kIV, kKey), "793EJab6DF8l5EQJLrD1Aw==");
    // A whole block of input gets a whole block of padding.
    EXPECT_EQ(Utils::AES256EncryptWithPlainText("0123456789abcdef", kIV, kKey),
              "/xTb5AXMDuJNDeQSifD8mIaABU/JAWu/T0BnzSeCbNs=");
    // Same cipher bytes as above: just the "/" characters turn into "_", and the "=" padding
    // stays.
    EXPECT_EQ(Utils::webSafeAES256EncryptWithPlainText("0123456789abcdef", kIV, kKey),
              "_xTb5AXMDuJNDeQSifD8mIaABU_JAWu_T0BnzSeCbNs=");
    EXPECT_EQ(Utils::AES256DecryptWithCiphertext("kSxOHGd1ahdFGwPfom9F5g==", kIV, kKey), "hello 世界");
    EXPECT_EQ(Utils::webSafeAES256DecryptWithCipherText("_xTb5AXMDuJNDeQSifD8mIaABU_JAWu_T0BnzSeCbNs=", kIV, kKey),
              "0123456789abcdef");
}

TEST_F(UtilsCryptoTest, AESRoundTripsInBothAlphabetsAndIgnoresKeyCase) {
    std::string upperKey = "000102030405060708090A0B0C0D0E0F";
    for (const std::string& plain : std::vector<std::string>{"", "a", "password123", "多字节的文本：一二三四五六七八九十", std::string(1000, 'x')}) {
        SCOPED_TRACE(plain.size());
        auto standard = Utils::AES256EncryptWithPlainText(plain, kIV, kKey);
        auto webSafe = Utils::webSafeAES256EncryptWithPlainText(plain, kIV, kKey);
        ASSERT_TRUE(standard && webSafe);
        // Padding adds 1 to 16 bytes, so a full block grows by another one. For 1000 bytes this
        // gives (62 + 1) * 16 = 1008, and the next line expects 1010 / 3 * 4 = 1344 characters,
        // with integer division.
        const size_t cipherBytes = (plain.size() / 16 + 1) * 16;
        EXPECT_EQ(standard->size(), (cipherBytes + 2) / 3 * 4);
        EXPECT_EQ(Utils::AES256EncryptWithPlainText(plain, kIV, upperKey), standard);
        EXPECT_EQ(Utils::AES256DecryptWithCiphertext(*standard, kIV, upperKey), plain);
        EXPECT_EQ(Utils::webSafeAES256DecryptWithCipherText(*webSafe, kIV, kKey), plain);
    }
    EXPECT_EQ(Utils::AES256EncryptWithPlainText("", kIV, kKey)->size(), 24u);
}

TEST_F(UtilsCryptoTest, AESFailuresGiveNothing) {
    const std::string good = *Utils::AES256EncryptWithPlainText("secret", kIV, kKey);
    // Wrong key: the padding check fails (or, rarely, the bytes are no UTF-8); never the plain text.
    EXPECT_NE(Utils::AES256DecryptWithCiphertext(good, kIV, "ffffffffffffffffffffffffffffffff"), "secret");
    // Even an empty plain text encrypts to one block, so a cipher text without bytes is a failure
    // and not an empty result.
    EXPECT_FALSE(Utils::AES256DecryptWithCiphertext("", kIV, kKey));
    EXPECT_FALSE(Utils::AES256DecryptWithCiphertext("AAAA", kIV, kKey)); // 3 bytes: no whole block
    // 20 characters decode to 15 bytes, one short of a block.
    EXPECT_FALSE(Utils::AES256DecryptWithCiphertext(good.substr(0, 20), kIV, kKey));
    // Key or IV texts longer than 32 characters cannot be a 16-byte key.
    EXPECT_FALSE(Utils::AES256EncryptWithPlainText("x", kIV, std::string(kKey) + "00"));
    // The IV is held to the same 32-character limit as the key; here it has 33.
    EXPECT_FALSE(Utils::webSafeAES256DecryptWithCipherText(good, std::string(kIV) + "0", kKey));
    // A decryption whose bytes are no UTF-8 gives nothing.
    const std::string latin1 = "\xff\xfe";
    // Encryption accepts any bytes; the UTF-8 check belongs to decryption. The assert below shows
    // that the failure does not come from the encrypting side.
    auto bin = Utils::AES256EncryptWithPlainText(latin1, kIV, kKey);
    ASSERT_TRUE(bin);
    EXPECT_FALSE(Utils::AES256DecryptWithCiphertext(*bin, kIV, kKey));
    // A short key text leaves the rest of the key zero.
    EXPECT_EQ(Utils::AES256EncryptWithPlainText("x", kIV, "0001"),
              Utils::AES256EncryptWithPlainText("x", kIV, "00010000000000000000000000000000"));
}

TEST_F(UtilsCryptoTest, HTTPSignatureIsHMACSHA1InBase64) {
    EXPECT_EQ(Utils::stringWithZUQEncrypt("abc"), "AFnSjhBMCxh+0KUgOObhHPGbN7s=");
    EXPECT_EQ(Utils::stringWithZUQEncrypt("app_key=1&time=2"), "2d1SrMvDbVot+gYDBhex/iCnLYU=");
    // The signed text also ends at the first zero byte, so the signature equals that of "abc".
    EXPECT_EQ(Utils::stringWithZUQEncrypt(std::string("abc\0def", 7)), "AFnSjhBMCxh+0KUgOObhHPGbN7s=");
    // An HMAC-SHA1 has 20 bytes whatever the input, which Base64 turns into 28 characters.
    EXPECT_EQ(Utils::stringWithZUQEncrypt("").size(), 28u);
}

TEST_F(UtilsCryptoTest, DeviceIdentifierIsMadeOnceAndOutlivesTheApp) {
    const std::string id = Utils::uuidForCurrentDevice();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(isHex(id, true));
    // Both functions hand out the same stored identifier, whichever is called first.
    EXPECT_EQ(Utils::UUID(), id);
    // After the restart the value has to come from storage and not from memory.
    restartApp();
    EXPECT_EQ(Utils::UUID(), id);
}

TEST_F(UtilsCryptoTest, DeviceIdentifierThatCannotBeStoredIsMadeAgain) {
    // One write fails, so the first call still returns a usable identifier but nothing is kept.
    // The second call finds none, makes another and stores it, and the third reads that one back.
    platform::Keychain::failNextWrite();
    const std::string first = Utils::UUID();
    EXPECT_EQ(first.size(), 32u);
    const std::string second = Utils::UUID(); // stored this time
    EXPECT_NE(second, first);
    EXPECT_EQ(Utils::UUID(), second);
}

TEST_F(UtilsCryptoTest, MessageUIDsAreLowerCaseAndUnique) {
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        std::string id = Utils::messageUID(); // the clock stands still: only the random part differs
        EXPECT_EQ(id.size(), 32u);
        EXPECT_TRUE(isHex(id, false)) << id;
        ids.insert(id);
    }
    // The set drops duplicates, so 200 entries mean that no two identifiers were equal.
    EXPECT_EQ(ids.size(), 200u);
}

TEST_F(UtilsCryptoTest, DESKnownAnswerAndRoundTrip) {
    const std::string key = "MDEyMzQ1Njc4OWFiY2RlZg=="; // "0123456789abcdef": key "01234567", IV "89abcdef"
    // The text is 13 bytes in UTF-8, which padding alone would bring to 16, yet the cipher text
    // holds 32. The encrypted data is thus more than the text itself, and this fixed answer guards
    // that layout where a round trip would not.
    EXPECT_EQ(Utils::encryptUseDES("家校通 DES", key), "wAM5leg/EDwF8uNI1CCQDl9LS6Jqcr+0dGLxO/D5MSM=");
    EXPECT_EQ(Utils::decryptUseDES("wAM5leg/EDwF8uNI1CCQDl9LS6Jqcr+0dGLxO/D5MSM=", key), "家校通 DES");
    for (const std::string& text : std::vector<std::string>{"", "x", std::string(100, 'y')}) {
        auto cipher = Utils::encryptUseDES(text, key);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(Utils::decryptUseDES(*cipher, key), text);
    }
}

TEST_F(UtilsCryptoTest, DESFailuresGiveNothing) {
    const std::string key = "MDEyMzQ1Njc4OWFiY2RlZg==";
    EXPECT_FALSE(Utils::encryptUseDES("x", "MDEyMzQ1Njc=")); // 8 bytes of key material: no IV
    EXPECT_FALSE(Utils::decryptUseDES("wAM5leg/EDwF8uNI1CCQDg==", ""));
    // Three decoded bytes are less than one 8-byte DES block.
    EXPECT_FALSE(Utils::decryptUseDES("AAAA", key));
    // One block that decrypts with valid padding still holds fewer than 16 bytes.
    auto shortPlain = Utils::encryptUseDES("", key);
    ASSERT_TRUE(shortPlain);
    EXPECT_EQ(Utils::decryptUseDES(*shortPlain, key), "");
}
