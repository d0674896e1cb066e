// Where the board sits and how pieces are drawn on it, in layer units (y up from the bottom of
// the screen). The game lays itself out with these values and the launcher aims its touches
// with them, so both agree to the last float. No engine type: plain floats in and out.
#pragma once

namespace geometry {

inline constexpr float SQUARE_PICTURE = 62.f;    // Side of a square's picture
inline constexpr float SQUARE_HALF = 31.f;       // From a square's corner to its centre
inline constexpr float PITCH_X = 70.f;           // From one column's centre to the next
inline constexpr float PITCH_Y = 69.f;           // From one row's centre to the next
inline constexpr float BOARD_HALF_SPAN = 341.f;  // The board's left edge lies this far left of the middle
inline constexpr float BOARD_BOTTOM_SHARE = 0.284225f;  // The board's bottom edge, as a share of the height
inline constexpr float BOARD_LEFT_LIMIT_SHARE =
    0.072929f;  // Left of this share of the width is off the board

inline constexpr float TRAY_SCALE = 0.375f;  // A tray piece's cells, against their board size
inline constexpr float HELD_SPREAD =
    2.6666667f;                            // 1 / TRAY_SCALE: a held piece's cells spread to board pitch
inline constexpr float HELD_SCALE = 0.9f;  // A held piece's cells are drawn slightly smaller
inline constexpr float HELD_RAISE =
    100.f;  // A held piece's centre rides this far above the finger, plus its lift

struct Point {
    float x = 0.f;
    float y = 0.f;
};

// The width the game lays out in on a screen of the given visible size: the whole screen
// up to a portrait frame of 3:4, that frame (centred) on a wider screen.
constexpr float frameWidth(float width, float height) {
    constexpr float kWidestAspect = 3.f / 4.f;
    // Half a point of slack: a 3:4 tablet keeps its whole screen whatever the rounding.
    return width <= kWidestAspect * height + 0.5f ? width : kWidestAspect * height;
}

// The board's bottom-left corner on a layer of the given visible size.
constexpr float boardOriginX(float width) {
    return 0.5f * width - BOARD_HALF_SPAN;
}
constexpr float boardOriginY(float height) {
    return BOARD_BOTTOM_SHARE * height;
}

// The centre of square (column, row), row 0 at the bottom, from the board's corner.
constexpr Point squareCentre(float originX, float originY, int column, int row) {
    return {originX + SQUARE_HALF + PITCH_X * float(column), originY + SQUARE_HALF + PITCH_Y * float(row)};
}

// How much higher a held piece rides above the finger, by its height in rows, so that a
// tall piece is not hidden under the finger.
constexpr float liftForRows(int rows) {
    switch (rows) {
        case 1:
            return 0.f;
        case 4:
            return 90.f;
        case 5:
            return 110.f;
        default:
            return 70.f;
    }
}

}  // namespace geometry
