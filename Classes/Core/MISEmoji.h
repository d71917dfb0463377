#pragma once
// The app's emoji filter on texts (NSString(MISEmoji)), used by the comment boxes and
// the notice composer. It works by composed character sequences (a character with its
// marks, a surrogate pair, a flag or keycap sequence, CR LF): a sequence's UTF-16 units,
// each written as lower-case hex of at least two digits and joined, read as one
// hexadecimal number (past 64 bits: the largest 64-bit value); the sequence is an emoji
// unless isNotEmoji holds for that number. So every single unit of the accepted ranges
// stays (Chinese, ASCII, full-width punctuation, precomposed accented letters), CR LF
// stays, and surrogate pairs, private-use characters, other control characters and
// letters written with a separate combining mark go.
#include <cstdint>
#include <string>
#include <string_view>

namespace MISEmoji {

// The text with every emoji sequence replaced by `replacement`.
std::string stringByReplacingEmojiWithString(std::string_view text, std::string_view replacement);
// True for 0, 9, 10, 13, 0x20 to 0xD7FF and 0xFF00 to 0xFFFF.
bool isNotEmoji(uint64_t value);

} // namespace MISEmoji
