// The PNG reader: any bytes as a picture file, measured and decoded. A decoded picture
// must hold exactly width x height RGBA pixels of the size measured.
#include <cstdlib>

#include "FuzzSupport.h"
#include "render/Rasterizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = oxfuzz::scratchFolder() / "picture.png";
    oxfuzz::writeFile(path, data, size);
    int width = 0;
    int height = 0;
    const bool measured = ox::render::measurePng(path.string(), width, height);
    ox::Image image;
    if (ox::render::decodePng(path.string(), image)) {
        if (!measured || image.width != width || image.height != height ||
            image.rgba.size() != size_t(width) * size_t(height) * 4)
            std::abort();
    }
    return 0;
}
