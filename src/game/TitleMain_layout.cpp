// TitleMain: the layout values, the heads-up display and hint sprites, GameInit and the tray centres.
#include "game/TitleMain.h"

#include <algorithm>

#include "puzzle/BoardGeometry.h"

namespace {

const ox::Color4B kTextColour(62, 77, 93, 255);

// A score value: TTF font, right-aligned at its bottom-right corner.
ox::Label* scoreValue(ox::Vec2 position) {
    ox::Label* label = ox::Label::createWithTTF("0", "ZawgyiOne2008.ttf", 23.f);
    label->setTextColor(kTextColour);
    label->setAnchorPoint(ox::Vec2(1.f, 0.f));
    label->setPosition(position);
    return label;
}

}  // namespace

// ---------------------------------------------------------------------------
// TitleMain::blinkForever
// ---------------------------------------------------------------------------
ox::Action* TitleMain::blinkForever() {
    return ox::RepeatForever::create(
        ox::Sequence::create({ox::FadeIn::create(0.5f), ox::FadeOut::create(0.5f)}));
}

// ---------------------------------------------------------------------------
// TitleMain::setObjectPostion
// ---------------------------------------------------------------------------
void TitleMain::setObjectPostion() {
    const float w = layout_.visibleSize.width;
    const float h = layout_.visibleSize.height;
    layout_.boardOriginX = geometry::boardOriginX(w);
    layout_.boardOriginY = geometry::boardOriginY(h);
    itemBaseX = 0.245982f * w;
    layout_.itemBarY = 0.061848f * h;
    itemPitch = 0.216316f * w;
    layout_.trayY = (0.138985f * h + 0.23002f * h) / 2.f;
    trayBandStep = 0.054204f * h / 2.f;
    layout_.slotSpacing = 209.56f;
    scoreBarY = 0.833217f * h;
}

// ---------------------------------------------------------------------------
// TitleMain::portraitFrame, placeInFrame, screenInLayer
// ---------------------------------------------------------------------------
ox::Size TitleMain::portraitFrame(ox::Size visible) {
    // Phones and tablets (3:4 and narrower) lay out on the whole screen as they always
    // did; a wider screen (a laptop, a landscape window or browser) gets a 3:4 frame in
    // its middle, so the buttons stay by the board rather than at the screen's far edges.
    return {geometry::frameWidth(visible.width, visible.height), visible.height};
}

void TitleMain::placeInFrame() {
    const ox::Size screen = ox::Director::getInstance()->getVisibleSize();
    setContentSize(layout_.visibleSize);
    setPosition((screen.width - layout_.visibleSize.width) / 2.f, 0.f);
}

ox::Rect TitleMain::screenInLayer() const {
    const ox::Size screen = ox::Director::getInstance()->getVisibleSize();
    return {-getPositionX(), 0.f, screen.width, screen.height};
}

// ---------------------------------------------------------------------------
// TitleMain::extendBackground, TitleMain::extendShade
// ---------------------------------------------------------------------------
void TitleMain::extendBackground(ox::Sprite* background) {
    // Beside the frame the background's sky carries on: strips of the same gradient and
    // faint blocks (no board plate), each the mirror of its neighbour, so no seam shows.
    const ox::Rect screen = screenInLayer();
    const ox::Size picture = background->getContentSize();
    const float left = background->getPositionX() - picture.width / 2.f;
    const float right = left + picture.width;
    for (const int side : {-1, 1}) {
        float edge = side < 0 ? left : right;
        bool flipped = true;
        while (side < 0 ? edge > screen.getMinX() : edge < screen.getMaxX()) {
            ox::Sprite* strip = ox::Sprite::create("BG_side.png");
            const float width = strip->getContentSize().width;
            if (!(width > 0.f)) return;
            strip->setFlippedX(flipped == (side > 0));
            strip->setPosition(edge + float(side) * width / 2.f, background->getPositionY());
            addChild(strip, 0);
            edge += float(side) * width;
            flipped = !flipped;
        }
    }
}

void TitleMain::extendShade(ox::Sprite* picture, ox::Color4B shade) {
    // The picture's own dim colour over the screen beside it, shown and hidden with it.
    const ox::Rect screen = screenInLayer();
    const ox::Size size = picture->getContentSize();
    const float left = picture->getPositionX() - size.width / 2.f;
    const float leftGap = left - screen.getMinX();
    const float rightGap = screen.getMaxX() - (left + size.width);
    if (leftGap > 0.f) {
        ox::LayerColor* veil = ox::LayerColor::create(shade, leftGap, size.height);
        veil->setPosition(-leftGap, 0.f);
        picture->addChild(veil, 0);
    }
    if (rightGap > 0.f) {
        ox::LayerColor* veil = ox::LayerColor::create(shade, rightGap, size.height);
        veil->setPosition(size.width, 0.f);
        picture->addChild(veil, 0);
    }
}

// ---------------------------------------------------------------------------
// TitleMain::fullScreenPicturePosition
// ---------------------------------------------------------------------------
ox::Vec2 TitleMain::fullScreenPicturePosition() const {
    // The full-screen pictures (the background, the tutorial's) line their board plate and
    // holes up with the board at the design height, centred. On a screen taller than the
    // design's aspect the board rises with boardOriginY (a fixed share of H), so these pictures,
    // made taller for it, rise by the same amount; at the design height they sit at the
    // centre as before.
    const float plateShift = geometry::BOARD_BOTTOM_SHARE * (layout_.visibleSize.height - DESIGN_HEIGHT);
    return {0.5f * layout_.visibleSize.width, 0.5f * DESIGN_HEIGHT + plateShift};
}

// ---------------------------------------------------------------------------
// TitleMain::GameInit
// ---------------------------------------------------------------------------
void TitleMain::GameInit() {
    // Per-game values
    bestPulsed = false;
    game_.setScore(0);
    game_.setPhase(STATE_TITLE);
    game_.setPickupPending(false);
    // The title deal (titleDealDone is still false)
    CreateNewBlock();
    bombClear = false;

    // The heads-up display, just above the top edge, and the hints
    const float h = layout_.visibleSize.height;
    nodes_.topScorePanel = ox::Sprite::create("ui/top_score.png");
    const ox::Size panel = nodes_.topScorePanel->getContentSize();
    nodes_.topScorePanel->setPosition(layout_.boardOriginX + panel.width / 2.f, h + panel.height / 2.f);
    const float captionY = panel.height - 15.5f;
    const float captionX[3] = {15.5f, panel.width / 2.f - 15.5f, panel.width / 2.f + 195.3f};
    for (int i = 0; i < 3; ++i) {
        ox::Label* caption = ox::Label::createWithSystemFont(text(3 + i), "", 24.f);
        caption->setTextColor(kTextColour);
        caption->setAnchorPoint(ox::Vec2(0.f, 0.5f));
        caption->setPosition(captionX[i], captionY);
        nodes_.topScorePanel->addChild(caption, 1);
    }

    nodes_.pauseButton = ox::MenuItemImage::create("ui/pause_d.png", "ui/pause_t.png",
                                                   [this](ox::Ref*) { pause_.gamePause(); });
    nodes_.pauseMenu = ox::Menu::create(nodes_.pauseButton);
    nodes_.pauseMenu->setPosition(X(9), nodes_.topScorePanel->getPositionY());

    nodes_.tileGuide = ox::Sprite::create("ui/tile_guide.png");
    nodes_.tileGuide->setPosition(squareCentre(4, 4));
    nodes_.tileGuide->setVisible(false);

    nodes_.titleGuide = ox::Sprite::create("title/guide.png");
    nodes_.titleGuide->setPosition((X(4) + X(5)) / 2.f, Y(0) - 124.f);
    nodes_.titleGuide->runAction(blinkForever());

    ox::Director::getInstance()->setClearColor(ox::Color4F(1.f, 1.f, 1.f, 1.f));
    addChild(nodes_.topScorePanel, 2);
    addChild(nodes_.pauseMenu, 2);
    addChild(nodes_.tileGuide, 3);
    addChild(nodes_.titleGuide, 6);
    tutorial_.build();

    const float valueY = nodes_.topScorePanel->getPositionY();
    nodes_.scoreLabel = scoreValue(ox::Vec2(X(6) + 18.6f, valueY));
    nodes_.bestLabel = scoreValue(ox::Vec2(X(3) + 18.6f, valueY));
    nodes_.jewelLabel = scoreValue(ox::Vec2(X(8) + 18.6f, valueY));
    addChild(nodes_.scoreLabel, 3);
    addChild(nodes_.bestLabel, 3);
    addChild(nodes_.jewelLabel, 3);

    // The windows, in drawing order
    pause_.PauseInit();
    gameOver_.GameOverInit();
    options_.optionInit();
    store_.storeInit();
    review_.reviewInit();
}

// ---------------------------------------------------------------------------
// TitleMain::SetInitMidPos: each available piece's centre in full-size units
// ---------------------------------------------------------------------------
void TitleMain::SetInitMidPos() {
    for (int p = 0; p < 3; ++p) {
        if (!game_.offer(p).available) continue;
        C_BlockManager& piece = *tray[p];
        piece.left = piece.bottom = 10000.f;
        piece.right = piece.top = -10000.f;
        for (const C_Block* cell : shapeCells(p)) {
            const ox::Vec2 full = cell->getPosition() * geometry::HELD_SPREAD;  // Undoes the tray scale
            piece.left = std::min(piece.left, full.x);
            piece.right = std::max(piece.right, full.x);
            piece.bottom = std::min(piece.bottom, full.y);
            piece.top = std::max(piece.top, full.y);
        }
        piece.centreX = (piece.left + piece.right) / 2.f;
        piece.centreY = (piece.bottom + piece.top) / 2.f;
    }
}

// ---------------------------------------------------------------------------
// TitleMain::bottomUIChange: the title's bottom row gives way to the item row
// ---------------------------------------------------------------------------
void TitleMain::bottomUIChange() {
    for (ox::Label* count : nodes_.itemCountLabels) count->setVisible(false);
    runAction(
        ox::Sequence::create({ox::CallFunc::create([this] { title_.outActionUI(); }),
                              ox::DelayTime::create(0.2f), ox::CallFunc::create([this] { MoveItem(); })}));
}
