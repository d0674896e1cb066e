// The scripted mode with its screenshots drawn through the window's GPU path (a hidden
// SDL window) instead of the shared rasterizer: for holding the two drawing paths
// together. Everything else stays the headless runtime's.
#pragma once

#include <memory>

#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlBackend.h"

namespace launcher {

class GpuScreenshotBackend : public ox::HeadlessBackend {
  public:
    explicit GpuScreenshotBackend(ox::Size framePixels);
    [[nodiscard]] bool isOpen() const { return window_.isOpen(); }
    [[nodiscard]] const std::string& error() const { return window_.error(); }
    [[nodiscard]] const std::string& rendererName() const { return window_.rendererName(); }
    bool renderOffscreen(const ox::DrawList& list, const ox::Color4F& clear, const ox::Size& designSize,
                         int width, int height, ox::Image& out) override;

  private:
    ox::SdlBackend window_;
};

}  // namespace launcher
