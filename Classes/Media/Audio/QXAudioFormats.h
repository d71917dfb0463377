#pragma once
// The plain routines of voice conversion over byte buffers: AMR-NB frames (the AMR file
// format "#!AMR\n" + frames), the WAV header written for playback, and the two
// containers that arrive around voice: the recorder's CAF file and the 3GP box some
// senders wrap AMR in. Every routine is given the length of what it reads and reads
// nothing outside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bit rates of the AMR-NB modes 0 to 7 in bit/s; a frame header's mode is (header >> 3) & 15.
inline constexpr std::array<int, 8> QXAmrEncodeMode = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
// The magic that starts every AMR file.
inline constexpr std::string_view QXAmrFileMagic = "#!AMR\n";
// The largest AMR-NB frame, header byte included (mode 7).
inline constexpr size_t QXAmrMaxFrameSize = 32;
// Samples in one 20 ms frame at 8 kHz.
inline constexpr size_t QXPCMFrameSamples = 160;
// Bytes of the WAV header that WriteWAVEHeader writes.
inline constexpr size_t QXWaveHeaderSize = 48;

// Size in bytes, header byte included, of a frame with this header byte: the bits of
// one 20 ms frame at the mode's rate, rounded up to whole bytes, plus the header; 0 for
// the modes 8 to 15, which have no size here.
int QXAmrFrameSize(uint8_t header);

// The big-endian signed 64-bit value of the 8 bytes at `p`.
int64_t readSint64(const uint8_t* p);

// Offset of the audio in a CAF file of `length` bytes: the body of its third chunk when
// its first three chunks are 'desc', 'free' and 'data'. 0 when the input is not such a
// file: no 'caff' type, another chunk type, a body size of 0, or a chunk header that does
// not lie wholly within the input.
size_t SkipCaffHead(const uint8_t* data, size_t length);

// Reads one frame of 160 sample frames from `source` (`length` bytes, interleaved, of
// `channels` channels of `bitsPerSample` bits: 16 signed little-endian or 8 unsigned)
// into `samples`, keeping the first channel. Returns the bytes consumed
// (channels x bits / 8 x 160), or 0, writing nothing, when fewer bytes remain or the
// layout is not one of these.
size_t ReadPCMFrameData(int16_t* samples, const uint8_t* source, size_t length, int channels, int bitsPerSample);

// An AMR file (mode 7, 12.2 kbit/s) of the PCM: "#!AMR\n", then one 32-byte frame per
// whole frame of 160 samples; a shorter remainder is dropped.
std::string EncodePCMToAMR(const uint8_t* pcm, size_t length, int channels, int bitsPerSample);

// The AMR data in a 3GP container as an AMR file ("#!AMR\n" + the box after 'ftyp'),
// or the input unchanged when it is not one (49 bytes or fewer, or no 'ftyp' type at
// offset 4). Empty when the box after 'ftyp' is shorter than its own 8-byte header or
// runs past the input; a box size of 0 runs to the end of the input.
std::string ExtractAMRFrom3GP(std::string_view data);

// The first frame at `position`: its header byte (which must have at least one byte
// after it and a mode of 0 to 7) and the frame's bytes, copied into `frame` (at least
// QXAmrMaxFrameSize bytes) when the whole frame lies within the `length` bytes. Returns
// its size (also put in `frameSize`, the header byte in `header`), or 0 when there is none.
size_t ReadAMRFrameFirstData(const uint8_t* data, size_t position, size_t length, uint8_t* frame, int& frameSize,
                             uint8_t& header);

// The next frame of the first frame's `header` and `frameSize` from `position`: bytes are
// skipped until one equals `header`, and the frame starting there is copied into `frame`
// when it lies wholly within the `length` bytes. Returns the bytes consumed (those
// skipped plus the frame), or 0 when no frame is left.
size_t ReadAMRFrameData(const uint8_t* data, size_t position, size_t length, uint8_t* frame, int frameSize,
                        uint8_t header);

// Appends the 48-byte WAV header (8 kHz, mono, 16-bit PCM, a 20-byte format block) for
// `frameCount` frames of 160 samples.
void WriteWAVEHeader(std::string& out, size_t frameCount);
