/*
 * Enciphers and deciphers a block in place. The rounds are written once, against get and set, and
 * run on native words or on bytes through two small views; the public functions check their input
 * and pick the view. Decryption undoes the rounds in reverse, so it needs the same key and the
 * same n as the encryption.
 */
#include "Protocol/xxtea.h"


namespace {

// Added to the sum once a round; the sum wraps modulo 2^32, which both directions rely on.
constexpr uint32_t kDelta = 0x9E3779B9u;

// Word access in place, either to an array of words or to little-endian bytes.
struct Words {
    uint32_t* v;
    uint32_t get(size_t i) const { return v[i]; }
    void set(size_t i, uint32_t x) const { v[i] = x; }
};

// Building words from single bytes makes the result independent of the machine's byte order and of
// alignment. The bytes 01 02 03 04 read as 0x04030201.
struct LittleEndianBytes {
    uint8_t* p;
    uint32_t get(size_t i) const {
        const uint8_t* b = p + 4 * i;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    void set(size_t i, uint32_t x) const {
        uint8_t* b = p + 4 * i;
        b[0] = uint8_t(x);
        b[1] = uint8_t(x >> 8);
        b[2] = uint8_t(x >> 16);
        b[3] = uint8_t(x >> 24);
    }
};

// Mixes a word's right neighbour y and left neighbour z with one key word. The index stays within
// 0 to 3: p = 5 and e = 2 give 1 ^ 2 = 3.
inline uint32_t mx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const uint32_t* k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

template <class V>
void encryptBlock(V v, size_t n, const uint32_t* k) {
    // Short blocks get more rounds: n = 2 gives 32, n = 10 gives 11, and n above 52 gives 6.
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = v.get(n - 1);
    do {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            const uint32_t y = v.get(p + 1);
            z = v.get(p) + mx(sum, y, z, p, e, k);
            v.set(p, z);
        }
        // The block is a ring: the last word's right neighbour is word 0, already changed in this
        // round.
        const uint32_t y = v.get(0);
        z = v.get(n - 1) + mx(sum, y, z, p, e, k);
        v.set(n - 1, z);
    } while (--rounds);
}

template <class V>
void decryptBlock(V v, size_t n, const uint32_t* k) {
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    // The value the encryption's sum ended on; it is counted down from here.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v.get(0);
    do {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        for (; p > 0; --p) {
            const uint32_t z = v.get(p - 1);
            y = v.get(p) - mx(sum, y, z, p, e, k);
            v.set(p, y);
        }
        const uint32_t z = v.get(n - 1);
        y = v.get(0) - mx(sum, y, z, p, e, k);
        v.set(0, y);
        sum -= kDelta;
    } while (--rounds);
}

} // namespace

void xxtea_encrypt(uint32_t* v, size_t n, const uint32_t* k) {
    if (!v || !k || n < 2) return;
    encryptBlock(Words{v}, n, k);
}

void xxtea_decrypt(uint32_t* v, size_t n, const uint32_t* k) {
    if (!v || !k || n < 2) return;
    decryptBlock(Words{v}, n, k);
}

void xxtea_encrypt_bytes(uint8_t* bytes, size_t length, const uint32_t* k) {
    // A length of 11 gives n = 2 and leaves 3 bytes unchanged; below 8 nothing is done.
    const size_t n = length / 4;
    if (!bytes || !k || n < 2) return;
    encryptBlock(LittleEndianBytes{bytes}, n, k);
}

void xxtea_decrypt_bytes(uint8_t* bytes, size_t length, const uint32_t* k) {
    const size_t n = length / 4;
    if (!bytes || !k || n < 2) return;
    decryptBlock(LittleEndianBytes{bytes}, n, k);
}

void xxtea_key_words(std::string_view key, uint32_t k[4]) {
    for (size_t w = 0; w < 4; ++w) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            const size_t i = 4 * w + b;
            // The cast keeps a character above 0x7F from spreading its sign into the higher bytes.
            // Characters past the sixteenth are not looked at.
            const uint8_t c = i < key.size() ? static_cast<uint8_t>(key[i]) : 0;
            word |= uint32_t(c) << (8 * b);
        }
        k[w] = word;
    }
}
