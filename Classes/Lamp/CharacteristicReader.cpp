/*
 * Decodes numbers, dates and half bytes from raw characteristic values. The multi-byte integer
 * reads go through readerLittleEndian, which also moves the caller's cursor, so consecutive calls
 * walk through a value field by field.
 */
#include "Lamp/CharacteristicReader.h"

#include "Platform/DateFormatter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// The bytes 34 12 give 0x1234. Each byte is widened before the shift, as shifting an int by 32 or
// more is undefined; eight bytes is the most that fits.
uint64_t readerLittleEndian(const uint8_t** cursor, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>((*cursor)[i]) << (8 * i);
    *cursor += bytes;
    return value;
}
} // namespace

uint8_t CharacteristicReader::readUInt8Value(const uint8_t** cursor) {
    return static_cast<uint8_t>(readerLittleEndian(cursor, 1));
}

int8_t CharacteristicReader::readSInt8Value(const uint8_t** cursor) {
    return static_cast<int8_t>(readerLittleEndian(cursor, 1));
}

uint16_t CharacteristicReader::readUInt16Value(const uint8_t** cursor) {
    return static_cast<uint16_t>(readerLittleEndian(cursor, 2));
}

int16_t CharacteristicReader::readSInt16Value(const uint8_t** cursor) {
    return static_cast<int16_t>(readerLittleEndian(cursor, 2));
}

uint32_t CharacteristicReader::readUInt32Value(const uint8_t** cursor) {
    return static_cast<uint32_t>(readerLittleEndian(cursor, 4));
}

int32_t CharacteristicReader::readSInt32Value(const uint8_t** cursor) {
    return static_cast<int32_t>(readerLittleEndian(cursor, 4));
}

// The word 0xF07B has exponent -1 and mantissa 123, which gives 12.3.
float CharacteristicReader::readSFloatValue(const uint8_t** cursor) {
    const int16_t word = readSInt16Value(cursor);
    const int exponent = word >> 12; // arithmetic: the sign is kept
    const int mantissa = word & 0x0FFF;
    return static_cast<float>(mantissa * std::pow(10.0, exponent));
}

float CharacteristicReader::readFloatValue(const uint8_t** cursor) {
    const uint32_t bits = readUInt32Value(cursor);
    float value = 0;
    // Copies the bit pattern unchanged; a cast would convert the number instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double CharacteristicReader::readDoubleValue(const uint8_t** cursor) {
    const uint64_t bits = readerLittleEndian(cursor, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<platform::Date> CharacteristicReader::readDateTime(const uint8_t** cursor) {
    // One statement per field keeps the reads in order, which function arguments would not
    // guarantee.
    const int year = readUInt16Value(cursor);
    const int month = readUInt8Value(cursor);
    const int day = readUInt8Value(cursor);
    const int hours = readUInt8Value(cursor);
    const int minutes = readUInt8Value(cursor);
    const int seconds = readUInt8Value(cursor);
    char text[64];
    // The bytes E8 07 03 05 09 1E 00 become "2024 3 5 9 30 0", without leading zeros; judging
    // whether that is a date is left to the formatter.
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d", year, month, day, hours, minutes, seconds);
    platform::DateFormatter formatter;
    formatter.setDateFormat("yyyy MM dd HH mm ss");
    return formatter.dateFromString(text);
}

CharacteristicReader::Nibble CharacteristicReader::readNibble(const uint8_t** cursor) {
    // 0xA7 gives first 7 and second 10.
    const uint8_t byte = readUInt8Value(cursor);
    return Nibble{byte, static_cast<uint8_t>(byte & 0x0F), static_cast<uint8_t>(byte >> 4)};
}
