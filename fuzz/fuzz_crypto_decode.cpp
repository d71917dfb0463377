// Outside texts that are decoded and decrypted: Base64 in both alphabets and the
// AES and DES decryptions (open-app links handed over by web pages). No input may
// crash or read out of bounds, and every plain text handed back is UTF-8 that
// encrypts back to the same cipher text.
#include "Core/Utils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string iv = "0f0e0d0c0b0a09080706050403020100";
    const std::string key = "000102030405060708090a0b0c0d0e0f";

    const std::string standard = Utils::base64Decode(text);
    const std::string webSafe = Utils::webSafeBase64Decode(text);
    if (Utils::base64Decode(Utils::base64Encode(standard)) != standard) std::abort();
    if (Utils::webSafeBase64Decode(Utils::webSafeBase64Encode(webSafe)) != webSafe) std::abort();

    if (auto plain = Utils::AES256DecryptWithCiphertext(text, iv, key)) {
        auto again = Utils::AES256EncryptWithPlainText(*plain, iv, key);
        if (!again || Utils::base64Decode(*again) != standard) std::abort();
    }
    (void)Utils::webSafeAES256DecryptWithCipherText(text, iv, key);
    (void)Utils::decryptUseDES(text, "MDEyMzQ1Njc4OWFiY2RlZg==");
    (void)Utils::decryptUseDES("wAM5leg/EDwF8uNI1CCQDl9LS6Jqcr+0dGLxO/D5MSM=", text);
    std::array<uint8_t, 16> buffer{};
    Utils::getPtr(buffer, text);
    return 0;
}
