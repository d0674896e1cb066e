// Off-screen render target and PNG saving.
#include "ox/RenderTarget.h"

#include "Internal.h"
#include "ox/Director.h"
#include "ox/FileUtils.h"

namespace ox {

// Nodes are recorded into a draw list after begin(), end() has the backend render that list into
// image_, and saveToFile() writes those pixels as a PNG. Nothing is rendered before end(), and
// begin() clears only the list, so the last image stays until the next end().
RenderTarget* RenderTarget::create(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) return nullptr;
    RenderTarget* target = detail::autoreleased(new RenderTarget());
    target->width_ = widthPixels;
    target->height_ = heightPixels;
    target->setContentSize({float(widthPixels), float(heightPixels)});
    return target;
}

void RenderTarget::begin() {
    list_.clear();
}

void RenderTarget::drawNode(Node* node) {
    if (!node) return;
    // Placed and faded as in the scene: the ancestors' transform and opacity apply.
    Node* parent = node->getParent();
    float opacity = 1.f;
    // The node's own opacity is left out because visit() multiplies it in: two ancestors at 128
    // pass on about 0.25. Only opacity is gathered here, so a hidden ancestor does not hide the
    // node.
    for (Node* n = parent; n; n = n->getParent()) opacity *= float(n->getOpacity()) / 255.f;
    node->visit(list_, parent ? parent->nodeToWorldTransform() : Affine(), opacity);
}

void RenderTarget::end() {
    Director* director = Director::getInstance();
    const Size design = director->getVisibleSize();
    Backend* backend = director->getBackend();
    image_ = Image();
    // The backend renders; without one, or when the render fails, there are no pixels to save.
    if (!backend ||
        !backend->renderOffscreen(list_, director->getClearColor(), design, width_, height_, image_))
        image_ = Image();
}

bool RenderTarget::saveToFile(const std::string& name, bool withAlpha,
                              const std::function<void(RenderTarget*, const std::string&)>& done) {
    if (name.empty() || image_.rgba.empty()) return false;
    std::string path;
    if (name.front() == '/') {
        path = name;
    } else {
        if (detail::escapesRoot(name)) return false;
        path = FileUtils::getInstance()->getWritablePath() + name;
    }
    if (!savePng(path, image_, withAlpha)) return false;
    // The call-back may drop the last outside reference to this target.
    RefPtr<RenderTarget> hold(this);
    if (done) done(this, path);
    return true;
}

bool savePng(const std::string& path, const Image& image, bool withAlpha) {
    // Four bytes per pixel: a 2 by 3 image needs exactly 24. Widening to size_t first keeps 30000
    // by 30000 by 4 from overflowing an int.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return false;
    Director* director = detail::directorIfAny();
    Backend* backend = director ? director->getBackend() : nullptr;
    return backend && backend->saveImage(path, image, withAlpha);
}

}  // namespace ox
