#include "Platform/media/MovieFile.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace platform::media {

namespace {

constexpr size_t kMovieBoxHeader = 8;

void moviePutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

void moviePutU64(std::string& out, uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

uint64_t movieBigEndian(std::string_view bytes, size_t at, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | uint8_t(bytes[at + i]);
    return v;
}

std::string movieBox(std::string_view type, const std::string& payload) {
    std::string out;
    moviePutU32(out, uint32_t(kMovieBoxHeader + payload.size()));
    out.append(type);
    out += payload;
    return out;
}

struct MovieBoxView {
    std::string_view type;
    std::string_view payload;
};

// The boxes that fill `bytes` exactly; nullopt when a size runs past the end or is below
// the header (a size of 0, "to the end of the file", is taken as such).
std::optional<std::vector<MovieBoxView>> movieBoxesOf(std::string_view bytes) {
    std::vector<MovieBoxView> boxes;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kMovieBoxHeader) return std::nullopt;
        uint64_t size = movieBigEndian(bytes, at, 4);
        if (size == 0) size = bytes.size() - at;
        if (size < kMovieBoxHeader || size > bytes.size() - at) return std::nullopt;
        boxes.push_back({bytes.substr(at + 4, 4), bytes.substr(at + kMovieBoxHeader, size - kMovieBoxHeader)});
        at += size;
    }
    return boxes;
}

// The file's boxes up to the media data's header; `media` gets the count of media bytes
// that follow.
std::string movieHeader(const MovieFile& movie, uint64_t minimumBytes, uint64_t& media) {
    const std::string& brand = movie.brand;
    const CMTime duration = movie.duration;
    std::string ftyp = brand.substr(0, 4);
    ftyp.resize(4, ' ');
    moviePutU32(ftyp, 0);
    ftyp += ftyp.substr(0, 4);
    std::string mvhd;
    moviePutU32(mvhd, uint32_t(std::max<int32_t>(duration.timescale, 0)));
    moviePutU64(mvhd, uint64_t(std::max<int64_t>(duration.value, 0)));
    std::string moov = movieBox("mvhd", mvhd);
    if (!movie.firstFrame.empty()) moov += movieBox("pstr", movie.firstFrame);
    std::string out = movieBox("ftyp", ftyp) + movieBox("moov", moov);
    const uint64_t used = out.size() + kMovieBoxHeader;
    // One box's size has 32 bits: a movie longer than that is as long as the box allows.
    media = std::min<uint64_t>(minimumBytes > used ? minimumBytes - used : 0, UINT32_MAX - kMovieBoxHeader);
    moviePutU32(out, uint32_t(kMovieBoxHeader + media));
    out += "mdat";
    return out;
}

} // namespace

std::string MovieFile::encode(uint64_t minimumBytes) const {
    uint64_t media = 0;
    std::string out = movieHeader(*this, minimumBytes, media);
    out.append(size_t(media), '\0');
    return out;
}

std::optional<MovieFile> MovieFile::decode(std::string_view bytes) {
    const auto top = movieBoxesOf(bytes);
    if (!top || top->empty() || top->front().type != "ftyp" || top->front().payload.size() < 8) return std::nullopt;
    MovieFile movie;
    movie.brand = std::string(top->front().payload.substr(0, 4));
    bool timed = false;
    for (const auto& b : *top) {
        if (b.type != "moov") continue;
        const auto inner = movieBoxesOf(b.payload);
        if (!inner) return std::nullopt;
        for (const auto& i : *inner) {
            if (i.type == "mvhd") {
                if (i.payload.size() != 12) return std::nullopt;
                const uint64_t timescale = movieBigEndian(i.payload, 0, 4);
                const uint64_t value = movieBigEndian(i.payload, 4, 8);
                if (timescale == 0 || timescale > uint64_t(INT32_MAX) || value > uint64_t(INT64_MAX))
                    return std::nullopt;
                movie.duration = CMTimeMake(int64_t(value), int32_t(timescale));
                timed = true;
            } else if (i.type == "pstr") {
                movie.firstFrame = std::string(i.payload);
            }
        }
    }
    if (!timed) return std::nullopt;
    return movie;
}

bool MovieFile::write(const std::string& path, uint64_t minimumBytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    uint64_t media = 0;
    const std::string header = movieHeader(*this, minimumBytes, media);
    out.write(header.data(), std::streamsize(header.size()));
    const std::string zeros(64 * 1024, '\0');
    for (; media > 0 && out; media -= std::min<uint64_t>(media, zeros.size()))
        out.write(zeros.data(), std::streamsize(std::min<uint64_t>(media, zeros.size())));
    return bool(out.flush());
}

std::optional<MovieFile> MovieFile::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes);
}

} // namespace platform::media
