#pragma once
// The orientation tag (0x0112) of a JPEG's EXIF block: how a camera's stored pixels are
// turned for display. Read from the payload of an APP1 segment ("Exif\0\0" and a TIFF
// structure, either byte order), every offset checked against the payload's end; written
// as the smallest such payload, one tag in one directory.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::ui {

// 1–8 as the tag gives it; 0 when the payload is not EXIF, is cut short, or holds no
// valid orientation.
int exifOrientation(const uint8_t* payload, size_t size);
// An APP1 payload carrying `orientation` (1–8; anything else is written as 1).
std::string exifOrientationPayload(int orientation);

} // namespace platform::ui
