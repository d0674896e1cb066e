// An off-screen render target that draws nodes into pixels and saves a PNG.
#pragma once

#include <functional>
#include <string>

#include "ox/Backend.h"
#include "ox/Node.h"

namespace ox {

class RenderTarget : public Node {
  public:
    static RenderTarget* create(int widthPixels, int heightPixels);  // Autoreleased
    void begin();               // Start collecting (clears to the director's clear colour)
    void drawNode(Node* node);  // Add node's visible subtree, as the scene would draw it
    void end();                 // Render what was collected into pixels
    [[nodiscard]] const Image& image() const { return image_; }
    // Saves the pixels as a PNG (with alpha) in the writable folder under name, or at
    // name when it is absolute; then calls done with the full path. False on failure
    // (done is not called): nothing rendered yet, a relative name with a ".." part, or
    // a file that cannot be written.
    bool saveToFile(const std::string& name, bool withAlpha,
                    const std::function<void(RenderTarget*, const std::string&)>& done = {});

  protected:
    RenderTarget() = default;

  private:
    DrawList list_;
    Image image_;
    int width_ = 0;
    int height_ = 0;
};

// Writes RGBA pixels to a PNG file through the director's backend, through a temporary
// file renamed into place (a link at path is replaced, never followed); false on failure
// or without a backend.
bool savePng(const std::string& path, const Image& image, bool withAlpha);

}  // namespace ox
