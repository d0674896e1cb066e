// PNG files through libpng's simplified interface: every colour type is read as RGBA8.
#include <png.h>

#include <cstring>

#include "render/Rasterizer.h"

namespace ox::render {
namespace {

// Anything larger is treated as unreadable rather than risking a huge allocation.
constexpr png_uint_32 kMaxSide = 16384;

// Opens the file and reads its header; false when it is not a PNG of a sane size.
bool beginRead(const std::string& path, png_image& image) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

bool measurePng(const std::string& path, int& width, int& height) {
    png_image image;
    if (!beginRead(path, image)) return false;
    width = int(image.width);
    height = int(image.height);
    png_image_free(&image);
    return true;
}

bool decodePng(const std::string& path, Image& out) {
    png_image image;
    if (!beginRead(path, image)) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A positive row stride puts row 0 at the top; finish_read frees the image on every path.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), PNG_IMAGE_ROW_STRIDE(image), nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba = std::move(pixels);
    return true;
}

bool encodePng(const std::string& path, const Image& image, bool withAlpha) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * image.height * 4) {
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

    // Without alpha the colour channels are written as they stand.
    std::vector<uint8_t> rgb;
    const uint8_t* data = image.rgba.data();
    if (!withAlpha) {
        rgb.resize(size_t(image.width) * image.height * 3);
        for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i) {
            std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
        }
        data = rgb.data();
    }
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, data, 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

}  // namespace ox::render
