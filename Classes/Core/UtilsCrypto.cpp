/*
 * Turns text into digests, base64, AES or DES ciphertext and identifiers, and reads the reversible
 * ones back. The helpers in the unnamed namespace do the work: AES and DES both pass through
 * runCipher, whose raw bytes encode writes as text and decode reads back. An AES key text that is
 * too long, a DES key that is too short or input that does not decipher gives nullopt. Identifiers
 * build on one another: messageUID hashes the device identifier, which lives in the keychain and
 * is made when none is stored. Apart from the keychain, the state kept between calls is the DES
 * algorithm that desCBC loads once.
 */
#include "Core/Utils.h"

#include "Core/MISConfig.h"
#include "Platform/Clock.h"
#include "Platform/Keychain.h"
#include "Platform/Random.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <unicode/utf8.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {
// The keychain item of the device identifier.
constexpr const char* kDeviceIdentifierService = "com.mis.teacher.deviceidentifier";
constexpr const char* kDeviceIdentifierAccount = "UUID";

// The position of a character is the 6-bit value it stands for, so the order must not change. The
// two alphabets differ only at 62 and 63, the same two characters that decode takes as parameters.
constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kWebSafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Gives text the length a C string would have: "ab\0cd" becomes "ab". The result is a view into
// the caller's memory, not a copy.
std::string_view upToFirstZero(std::string_view text) {
    const auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Writes two digits per byte, high half first, so 0x4F becomes "4F", or "4f" when upper is false.
std::string hex(const unsigned char* bytes, size_t n, bool upper) {
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    const char* digits = upper ? kUpper : kLower;
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0xF];
    }
    return out;
}

// Returns the raw 16 bytes and hashes the whole view, zero bytes included. Utils::md5 cuts its
// text at the first zero before calling this; encryptUseDES does not.
std::array<unsigned char, 16> md5Digest(std::string_view bytes) {
    std::array<unsigned char, 16> digest{};
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_md5(), nullptr);
    return digest;
}

// Three bytes make four characters of 6 bits each, and a rest of one or two bytes is filled up
// with "=". For "M" (77) the top 6 bits give 19, "T", and the low 2 bits moved up by 4 give 16,
// "Q", so the result is "TQ==".
std::string encode(std::string_view bytes, const char* alphabet) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The uint8_t casts matter where char is signed: a byte from 0x80 up would otherwise
        // extend its sign over the bits of its neighbours.
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Lenient decoding: foreign characters are skipped, the first "=" ends the text
// (flushing 2 or 3 pending values as 1 or 2 bytes), and an unpadded partial group
// at the end is dropped.
std::string decode(std::string_view text, char special62, char special63) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t pending = 0;
    int count = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == special62) v = 62;
        else if (c == special63) v = 63;
        else if (c == '=') {
            // Two values hold 12 bits, of which the upper 8 are the byte. "TQ==" has 19 * 64 + 16
            // = 1232 pending, and 1232 >> 4 is 77, "M".
            if (count == 2) out += char(pending >> 4);
            else if (count == 3) {
                // Three values hold 18 bits: two whole bytes and 2 filler bits at the bottom,
                // which are dropped.
                out += char(pending >> 10);
                out += char((pending >> 2) & 0xFF);
            }
            return out;
        } else continue;
        // Clearing at every fourth value keeps pending within 24 bits, so the shift loses nothing.
        pending = (pending << 6) | uint32_t(v);
        if (++count == 4) {
            out += char((pending >> 16) & 0xFF);
            out += char((pending >> 8) & 0xFF);
            out += char(pending & 0xFF);
            pending = 0;
            count = 0;
        }
    }
    return out;
}

// Walks the text one code point at a time; U8_NEXT moves i forward and yields a negative c for an
// ill-formed sequence. Empty text is valid.
bool validUTF8(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t n = static_cast<int32_t>(s.size());
    // ICU indexes with int32_t, so a longer text is refused before n is used.
    if (s.size() > static_cast<size_t>(INT32_MAX)) return false;
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs one whole encryption or decryption in memory. OpenSSL's block padding stays on, as is its
// default, so decryption fails on a length that is not a whole number of blocks or on a malformed
// last block. The caller must supply as many key and IV bytes as the cipher reads, since no
// lengths are passed.
std::optional<std::string> runCipher(const EVP_CIPHER* cipher, bool encrypt, const unsigned char* key,
                                     const unsigned char* iv, std::string_view input) {
    // OpenSSL takes lengths as int; the margin of 64 leaves room for the padding, so that written
    // + final cannot overflow either. A null cipher arrives here when desCBC could not load DES.
    if (!cipher || input.size() > static_cast<size_t>(INT32_MAX) - 64) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1) return std::nullopt;
    // Padding adds between one byte and a full block, so 16 bytes under AES become 32. The spare
    // block covers that.
    std::string out(input.size() + static_cast<size_t>(EVP_CIPHER_get_block_size(cipher)), '\0');
    int written = 0, final = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // The last block goes directly behind what the update step wrote, and the resize below then
    // cuts the buffer to the real length.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &final) != 1) return std::nullopt;
    out.resize(static_cast<size_t>(written + final));
    return out;
}

// Key and IV as 16 bytes from hex key texts; nullopt for a text longer than 32 characters.
std::optional<std::array<uint8_t, 16>> keyBytes(std::string_view text) {
    if (text.size() > 32) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    // The array starts as zeros and getPtr fills it from the front, so a text with fewer than 32
    // hex digits leaves the remaining bytes zero.
    Utils::getPtr(bytes, text);
    return bytes;
}

// Encrypts with AES-128 in CBC mode, the 16 bytes from keyBytes being the whole key, and then
// writes the result as base64. The IV text comes before the key text in the parameters, and both
// are strings, so the compiler will not notice a swap.
std::optional<std::string> aesEncrypt(std::string_view plain, std::string_view ivText, std::string_view keyText,
                                      const char* alphabet) {
    auto key = keyBytes(keyText), iv = keyBytes(ivText);
    if (!key || !iv) return std::nullopt;
    auto cipher = runCipher(EVP_aes_128_cbc(), true, key->data(), iv->data(), plain);
    if (!cipher) return std::nullopt;
    return encode(*cipher, alphabet);
}

// Undoes aesEncrypt, provided webSafe matches the alphabet used there. The plaintext must be valid
// UTF-8, although aesEncrypt does not ask for that: binary data can be encrypted but comes back as
// nullopt.
std::optional<std::string> aesDecrypt(std::string_view base64, std::string_view ivText, std::string_view keyText,
                                      bool webSafe) {
    auto key = keyBytes(keyText), iv = keyBytes(ivText);
    if (!key || !iv) return std::nullopt;
    const std::string bytes = webSafe ? decode(base64, '-', '_') : decode(base64, '+', '/');
    auto plain = runCipher(EVP_aes_128_cbc(), false, key->data(), iv->data(), bytes);
    if (!plain || !validUTF8(*plain)) return std::nullopt;
    return plain;
}

// Single DES lives in OpenSSL's legacy provider; it is loaded into a library context
// of its own so that the rest of the process keeps the default algorithms only.
const EVP_CIPHER* desCBC() {
    // The static initialiser runs once, even with several threads calling. Its result is kept for
    // the life of the process, a null one too, so after a failed load every DES call returns
    // nullopt. Context and algorithm are never freed, which keeps the returned pointer valid.
    static const EVP_CIPHER* cipher = [] {
        OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
        if (!ctx || !OSSL_PROVIDER_load(ctx, "legacy") || !OSSL_PROVIDER_load(ctx, "default"))
            return static_cast<EVP_CIPHER*>(nullptr);
        return EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
    }();
    return cipher;
}

// A random (version 4) UUID in its canonical upper-case text.
std::string newUUIDText() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1)
        for (auto& x : b) x = static_cast<unsigned char>(platform::arc4random());
    // Sets the fixed bits of a version 4 UUID: the upper half of byte 6 becomes 4 and the top two
    // bits of byte 8 become 10. So 0xAB turns into 0x4B, and 0xFF into 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    const std::string h = hex(b, sizeof b, true);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}
} // namespace

// The result is 32 upper-case hex digits. Stored device identifiers have this form, and messageUID
// lowers the case itself.
std::string Utils::md5(std::string_view text) {
    const auto digest = md5Digest(upToFirstZero(text));
    return hex(digest.data(), digest.size(), true);
}

std::string Utils::base64Encode(std::string_view bytes) { return encode(bytes, kStandardAlphabet); }
std::string Utils::base64Decode(std::string_view text) { return decode(text, '+', '/'); }
// The web-safe form still ends in "=" padding, which encode adds for either alphabet.
std::string Utils::webSafeBase64Encode(std::string_view bytes) { return encode(bytes, kWebSafeAlphabet); }
std::string Utils::webSafeBase64Decode(std::string_view text) { return decode(text, '-', '_'); }

// Reads hex digits in pairs, high half first, and skips other characters. "A1b" sets two bytes,
// 0xA1 and 0xB0. Bytes of ptr past the count keep what they held.
void Utils::getPtr(std::array<uint8_t, 16>& ptr, std::string_view string) {
    const size_t count = std::min(ptr.size(), (string.size() + 1) / 2);
    // The digits are merged with |= below, so the bytes they go into must be zero first.
    std::fill_n(ptr.begin(), count, uint8_t{0});
    size_t nibble = 0;
    for (char c : string) {
        // Keeps the writes inside the array when the text has more digits than fit.
        if (nibble >= count * 2) break;
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        ptr[nibble / 2] |= static_cast<uint8_t>(nibble % 2 == 0 ? v << 4 : v);
        ++nibble;
    }
}

std::optional<std::string> Utils::AES256EncryptWithPlainText(std::string_view plainText, std::string_view iv,
                                                             std::string_view key) {
    return aesEncrypt(plainText, iv, key, kStandardAlphabet);
}

std::optional<std::string> Utils::AES256DecryptWithCiphertext(std::string_view ciphertext, std::string_view iv,
                                                              std::string_view key) {
    return aesDecrypt(ciphertext, iv, key, false);
}

std::optional<std::string> Utils::webSafeAES256EncryptWithPlainText(std::string_view plainText, std::string_view iv,
                                                                    std::string_view key) {
    return aesEncrypt(plainText, iv, key, kWebSafeAlphabet);
}

std::optional<std::string> Utils::webSafeAES256DecryptWithCipherText(std::string_view cipherText, std::string_view iv,
                                                                     std::string_view key) {
    return aesDecrypt(cipherText, iv, key, true);
}

// Computes an HMAC-SHA1 of the text up to its first zero byte and writes it as base64. It is a
// one-way code: the 20 bytes always give 28 characters, and the text cannot be recovered from
// them.
std::string Utils::stringWithZUQEncrypt(std::string_view text) {
    const std::string_view data = upToFirstZero(text);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const std::string_view key(MISConfig::kXXTEAKey);
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &len);
    return encode(std::string_view(reinterpret_cast<const char*>(mac), len), kStandardAlphabet);
}

std::string Utils::UUID() { return uuidForCurrentDevice(); }

// Returns the stored identifier, or makes one from the MD5 of a new UUID and stores it. An empty
// stored value counts as none.
std::string Utils::uuidForCurrentDevice() {
    if (auto stored = platform::Keychain::passwordFor(kDeviceIdentifierService, kDeviceIdentifierAccount);
        stored && !stored->empty())
        return *stored;
    std::string identifier = md5(newUUIDText());
    // When the keychain refuses it, this identifier serves this call only and the next call makes another.
    platform::Keychain::setPassword(kDeviceIdentifierService, kDeviceIdentifierAccount, identifier);
    return identifier;
}

// Hashes device identifier, time and a random number together; the random part separates calls
// that fall on the same clock value. The first call on a device may also create the keychain item.
std::string Utils::messageUID() {
    char micro[64];
    std::snprintf(micro, sizeof micro, "%.0f", platform::Clock::now() * 1000 * 1000);
    std::string id = md5(uuidForCurrentDevice() + micro + std::to_string(platform::arc4random()));
    for (auto& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

// The key is base64 for at least 16 bytes: the first 8 are the DES key, the next 8 the IV, and
// further ones are ignored. The MD5 digest of the text goes in front of it before encryption, so
// "hello" makes 16 + 5 = 21 bytes, padded to 24 and written as 32 characters.
std::optional<std::string> Utils::encryptUseDES(std::string_view text, std::string_view key) {
    const std::string material = base64Decode(key);
    if (material.size() < 16) return std::nullopt;
    const auto digest = md5Digest(text);
    std::string plain(reinterpret_cast<const char*>(digest.data()), digest.size());
    plain.append(text);
    const auto* k = reinterpret_cast<const unsigned char*>(material.data());
    auto cipher = runCipher(desCBC(), true, k, k + 8, plain);
    if (!cipher) return std::nullopt;
    return base64Encode(*cipher);
}

std::optional<std::string> Utils::decryptUseDES(std::string_view cipherText, std::string_view key) {
    const std::string material = base64Decode(key);
    if (material.size() < 16) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(material.data());
    auto plain = runCipher(desCBC(), false, k, k + 8, base64Decode(cipherText));
    // The digest that encryptUseDES puts in front takes 16 bytes, so anything shorter cannot be
    // its output. Exactly 16 bytes is an empty text.
    if (!plain || plain->size() < 16) return std::nullopt;
    std::string text = plain->substr(16);
    if (!validUTF8(text)) return std::nullopt;
    return text;
}
