#pragma once
// XXTEA, the corrected Block TEA of Wheeler and Needham: the frame cipher of the
// message protocol. 128-bit key as four 32-bit words; blocks of n >= 2 words.
#include <cstddef>
#include <cstdint>
#include <string_view>

// Encrypt / decrypt `n` words in place. Nothing happens when a pointer is
// missing or n < 2 (a single word has no neighbour to mix with; the reference
// implementation leaves it as it is too).
void xxtea_encrypt(uint32_t* v, size_t n, const uint32_t* k);
void xxtea_decrypt(uint32_t* v, size_t n, const uint32_t* k);

// The same over bytes: `length / 4` words, each read and written back in
// little-endian order (byte 0 of a group is the least significant), so the
// result has the input's length. Trailing bytes beyond a whole word are left alone.
void xxtea_encrypt_bytes(uint8_t* bytes, size_t length, const uint32_t* k);
void xxtea_decrypt_bytes(uint8_t* bytes, size_t length, const uint32_t* k);

// The key words of a 16-character key: k[0] holds characters 1 to 4, character
// 1 in its least significant byte. Missing characters count as zero bytes.
void xxtea_key_words(std::string_view key, uint32_t k[4]);
