// PNG files through libpng: every colour type is read as RGBA8 (the simplified interface);
// pictures are written row by row from their RGBA pixels.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ox/DurableFile.h"
#include "render/FastPng.h"
#include "render/Rasterizer.h"

namespace ox::render {
namespace {

// The largest side the game can use: a phone's texture limit. A picture within it
// decodes to at most 64 MiB of RGBA; anything larger reads as unreadable.
constexpr png_uint_32 kMaxSide = 4096;
// Deflate cannot shrink data by more than about 1032 to 1, so a file smaller than its
// rows divided by this cannot hold them: a header that lies about its size is refused
// before any pixel memory is taken.
constexpr uint64_t kMaxDeflateRatio = 1032;

// An open PNG: the file and libpng's reader over it; both released on every path.
class PngReader {
  public:
    explicit PngReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngReader() {
        png_image_free(&image_);
        if (file_) std::fclose(file_);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Reads the header; false when it is not a PNG of a size the game can use.
    bool begin() {
        struct stat st {};
        if (!file_ || ::fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        if (!png_image_begin_read_from_stdio(&image_, file_)) return false;
        const png_uint_32 w = image_.width, h = image_.height;
        if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
        // The smallest rows such a picture can have: one bit a pixel and a filter byte a row.
        const uint64_t leastRows = uint64_t(h) * (1 + (uint64_t(w) + 7) / 8);
        return uint64_t(st.st_size) * kMaxDeflateRatio >= leastRows;
    }
    png_image& image() { return image_; }

  private:
    FILE* file_;
    png_image image_;
};

}  // namespace

bool measurePng(const std::string& path, int& width, int& height) {
    PngReader reader(path);
    if (!reader.begin()) return false;
    width = int(reader.image().width);
    height = int(reader.image().height);
    return true;
}

bool decodePng(const std::string& path, Image& out) {
    PngReader reader(path);
    if (!reader.begin()) return false;
    png_image& image = reader.image();
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A positive row stride puts row 0 at the top.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), PNG_IMAGE_ROW_STRIDE(image), nullptr))
        return false;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba = std::move(pixels);
    return true;
}

namespace {

// Encodes with libpng's default filters and zlib level, row by row straight from the RGBA
// pixels into file: without alpha, the fourth byte of each pixel is dropped as it is
// written, so no copy of the picture is made.
bool encodeSmall(const Image& image, bool withAlpha, FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, &image.rgba[size_t(y) * size_t(image.width) * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodePng(const std::string& path, const Image& image, bool withAlpha, PngEffort effort) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * image.height * 4) {
        return false;
    }
    // Written to a temporary file renamed into place: a link at path, or at any name
    // beside it, is never written through, and a reader never sees half a picture. The
    // encoder streams into the file, so no second copy of the picture is held.
    return durable::replaceFileWith(
        path,
        [&](int fd) {
            const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);  // fclose closes this one; the writer keeps fd
            FILE* file = own < 0 ? nullptr : ::fdopen(own, "wb");
            if (!file) {
                if (own >= 0) ::close(own);
                return false;
            }
            const bool encoded = effort == PngEffort::Fast ? detail::writeFastPng(image, withAlpha, file)
                                                           : encodeSmall(image, withAlpha, file);
            return std::fclose(file) == 0 && encoded;
        },
        false);
}

}  // namespace ox::render
