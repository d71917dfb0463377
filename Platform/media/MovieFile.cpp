#include "Platform/media/MovieFile.h"

#include "Platform/OwnFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::media {

namespace {

constexpr size_t kMovieBoxHeader = 8;
// What a movie's boxes before its media data may hold: its first frame, a picture, with
// room to spare; and how many boxes a movie may have at its top.
constexpr uint64_t kMovieMaxHeaderBytes = uint64_t{64} << 20;
constexpr size_t kMovieMaxBoxes = 256;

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
    // A file of its own, made new: nothing standing at the name is written through.
    const auto made = ownfile::makeNew(path, O_WRONLY, 0600);
    if (made.fd < 0) return false;
    uint64_t media = 0;
    bool written = ownfile::writeAll(made.fd, movieHeader(*this, minimumBytes, media));
    const std::string zeros(64 * 1024, '\0');
    while (media > 0 && written) {
        const size_t piece = size_t(std::min<uint64_t>(media, zeros.size()));
        written = ownfile::writeAll(made.fd, std::string_view(zeros).substr(0, piece));
        media -= piece;
    }
    return ::close(made.fd) == 0 && written;
}

std::optional<MovieFile> MovieFile::read(const std::string& path) {
    // Opened as a file of the app's own (no link followed, no pipe waited on), and only
    // the boxes a movie is read by are loaded: the media data, however long, is skipped.
    const auto file = ownfile::open(path, O_RDONLY);
    if (file.fd < 0) return std::nullopt;
    struct stat st {};
    std::string boxes;
    bool ok = ::fstat(file.fd, &st) == 0;
    const uint64_t size = ok ? uint64_t(st.st_size) : 0;
    auto readAt = [&](uint64_t at, size_t count, std::string& out) {
        const size_t start = out.size();
        out.resize(start + count);
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(file.fd, out.data() + start + got, count - got, off_t(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += size_t(n);
        }
        return true;
    };
    size_t count = 0;
    for (uint64_t at = 0; ok && at < size; ++count) {
        std::string header;
        ok = count < kMovieMaxBoxes && size - at >= kMovieBoxHeader && readAt(at, kMovieBoxHeader, header);
        if (!ok) break;
        uint64_t boxSize = movieBigEndian(header, 0, 4);
        if (boxSize == 0) boxSize = size - at;
        ok = boxSize >= kMovieBoxHeader && boxSize <= size - at;
        if (!ok) break;
        const std::string_view type = std::string_view(header).substr(4, 4);
        if (type == "ftyp" || type == "moov") {
            ok = boxSize <= kMovieMaxHeaderBytes - std::min<uint64_t>(boxes.size(), kMovieMaxHeaderBytes) &&
                 readAt(at, size_t(boxSize), boxes);
        } else {
            // Any other box (the media data) stands in as its type alone.
            std::string empty;
            moviePutU32(empty, uint32_t(kMovieBoxHeader));
            boxes += empty;
            boxes.append(type);
        }
        at += boxSize;
    }
    ::close(file.fd);
    if (!ok) return std::nullopt;
    return decode(boxes);
}

} // namespace platform::media
