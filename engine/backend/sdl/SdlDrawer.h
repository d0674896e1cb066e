// Draws a draw list through an SDL_Renderer: one texture per picture, uploaded once;
// affine quads through SDL_RenderGeometry with tint and opacity as vertex colour; labels
// as cached textures rebuilt only when their text, font or size changes. It remembers
// what the last frame drew, so that an unchanged frame is not drawn at all and a frame
// that changes a small part redraws only that part.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "backend/sdl/FrameDiff.h"
#include "ox/Backend.h"

namespace ox {

class SdlDrawer {
  public:
    // What a call to draw did.
    enum class Outcome {
        Unchanged,  // The same as the last frame: nothing drawn, nothing to present
        Partial,    // Only the changed region was redrawn (then copied to the output)
        Full,       // The whole frame was drawn
    };

    explicit SdlDrawer(SDL_Renderer* renderer);
    ~SdlDrawer();
    SdlDrawer(const SdlDrawer&) = delete;
    SdlDrawer& operator=(const SdlDrawer&) = delete;

    // Draws the list into the box of the current output, the rest of the output in the
    // clear colour. Does not present.
    Outcome draw(const DrawList& list, const Color4F& clear, const Size& designSize, const Letterbox& box);
    // Forgets the last frame, so that the next draw is whole (after the output was lost).
    void invalidate();
    // The list drawn whole into the current target of outputW x outputH pixels, with no
    // memory of frames (benchmarks and off-screen renders).
    void drawWhole(const DrawList& list, const Color4F& clear, const Size& designSize, const Letterbox& box,
                   int outputW, int outputH);

  private:
    struct Quad {
        SDL_Vertex v[4];
    };
    struct Label {
        SDL_Texture* texture = nullptr;
        uint64_t lastUse = 0;
    };
    using LabelKey = std::tuple<std::string, int, std::string>;

    SDL_Texture* pictureTexture(const DrawCommand& cmd);
    SDL_Texture* labelTexture(const DrawCommand& cmd, float pixelScale);
    void buildQuads(const DrawList& list, const Affine& toPixels);
    // Clears area (whole: the entire target) and draws the quads that reach it.
    void drawQuads(const DrawList& list, const Color4F& clear, const SDL_Rect& area, bool whole);
    bool ensureCanvas(int width, int height);
    void dropUnusedLabels();

    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, SDL_Texture*> pictures_;  // By Texture2D serial
    std::map<LabelKey, Label> labels_;
    SDL_Texture* canvas_ = nullptr;  // The last whole frame, for partial redraws
    int canvasW_ = 0;
    int canvasH_ = 0;
    bool canvasValid_ = false;
    uint64_t frame_ = 0;
    FrameDiff diff_;
    // This frame's quads: their corners, textures, and whether each draws at all.
    std::vector<Quad> quads_;
    std::vector<SDL_Texture*> quadTextures_;
    std::vector<bool> quadDrawn_;
};

}  // namespace ox
