/*
 * Behaves as the headless backend except for offscreen rendering, which goes to a window it owns.
 */
#include "GpuScreenshots.h"

namespace launcher {

GpuScreenshotBackend::GpuScreenshotBackend(ox::Size framePixels)
    : HeadlessBackend(framePixels), window_("Oxbow Blocks (screenshots)", 64, 64, ox::WindowRenderer::Gpu) {
    // Hidden from the start, as only its renderer is wanted; the headless base supplies the rest.
    window_.hide();
}

bool GpuScreenshotBackend::renderOffscreen(const ox::DrawList& list, const ox::Color4F& clear,
                                           const ox::Size& designSize, int width, int height,
                                           ox::Image& out) {
    return window_.renderOnGpu(list, clear, designSize, width, height, out);
}

}  // namespace launcher
