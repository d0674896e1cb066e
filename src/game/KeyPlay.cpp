// KeyPlay: keys and game-controller buttons turned into the touches a finger makes, and the
// focus ring over the buttons of the title and the windows.
#include "game/KeyPlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/TitleMain.h"
#include "puzzle/BoardGeometry.h"

namespace {

using ox::KeyCode;
using Action = KeyPlay::Action;

// The touch id of the keys' finger; a mouse or a real finger never uses it.
constexpr int kKeyFinger = 75;

const ox::Color4B kRingColour(246, 110, 96, 255);
constexpr float kRingGap = 6.f;    // Between a button's box and the ring
constexpr float kRingWidth = 5.f;  // Thickness of the ring's edges

bool isMove(Action a) {
    return a == Action::Left || a == Action::Right || a == Action::Up || a == Action::Down;
}

// The states in which a finger can take a piece, and those in which it can press an item.
bool piecesTakeable(puzzle::Phase state) {
    return state == STATE_PLAY || state == STATE_TITLE || state == STATE_TUTORIAL;
}
bool itemsPressable(puzzle::Phase state) {
    return state == STATE_PLAY || state == STATE_NO_MOVE || state == STATE_TUTORIAL;
}

std::string pictureOf(const ox::Node* node) {
    if (const auto* image = dynamic_cast<const ox::MenuItemImage*>(node)) node = image->getNormalImage();
    const auto* sprite = dynamic_cast<const ox::Sprite*>(node);
    const ox::Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    return texture ? texture->getPath() : std::string();
}

// The buttons a window's focus starts on: resume, the options' back, retry.
bool startsFocus(const ox::Node* node) {
    const std::string picture = pictureOf(node);
    return picture == "menu_UI/bt_re.png" || picture == "menu_UI/bt_back.png" ||
           picture == "menu_UI/bt_retry.png";
}

// The shown buttons of a window: the items of its shown menus.
void addMenuButtons(const ox::Node* window, std::vector<ox::Node*>& out) {
    for (ox::Node* child : window->getChildren()) {
        const auto* menu = dynamic_cast<const ox::Menu*>(child);
        if (!menu || !menu->isVisible()) continue;
        for (ox::Node* item : menu->getChildren()) {
            const auto* button = dynamic_cast<const ox::MenuItem*>(item);
            if (button && button->isVisible() && button->isEnabled()) out.push_back(item);
        }
    }
}

}  // namespace

// [SECTION] Bindings and help

const std::vector<KeyPlay::Binding>& KeyPlay::bindings() {
    static const std::vector<Binding> table = {
        {KeyCode::KEY_1, Action::Piece1},
        {KeyCode::KEY_2, Action::Piece2},
        {KeyCode::KEY_3, Action::Piece3},
        {KeyCode::TAB, Action::NextPiece},
        {KeyCode::LEFT, Action::Left},
        {KeyCode::RIGHT, Action::Right},
        {KeyCode::UP, Action::Up},
        {KeyCode::DOWN, Action::Down},
        {KeyCode::KEY_A, Action::Left},
        {KeyCode::KEY_D, Action::Right},
        {KeyCode::KEY_W, Action::Up},  // Item 2 where no piece is held and items can be pressed
        {KeyCode::KEY_S, Action::Down},
        {KeyCode::ENTER, Action::Drop},
        {KeyCode::SPACE, Action::Drop},
        {KeyCode::KEY_Q, Action::Item1},
        {KeyCode::KEY_W, Action::Item2},
        {KeyCode::KEY_E, Action::Item3},
        {KeyCode::KEY_P, Action::Pause},
        {KeyCode::PAD_LEFT_SHOULDER, Action::PreviousPiece},
        {KeyCode::PAD_RIGHT_SHOULDER, Action::NextPiece},
        {KeyCode::PAD_LEFT, Action::Left},
        {KeyCode::PAD_RIGHT, Action::Right},
        {KeyCode::PAD_UP, Action::Up},
        {KeyCode::PAD_DOWN, Action::Down},
        {KeyCode::PAD_A, Action::Drop},
        {KeyCode::PAD_X, Action::Item1},
        {KeyCode::PAD_Y, Action::Item2},
        {KeyCode::PAD_RIGHT_TRIGGER, Action::Item3},
        {KeyCode::PAD_START, Action::Pause},
    };
    return table;
}

std::vector<std::pair<std::string, std::string>> KeyPlay::helpRows() {
    return {
        {"1, 2, 3, Tab",
         "take the piece of tray slot 1, 2 or 3, or the next one (a game controller's shoulder "
         "buttons: the next one or the one before)"},
        {"arrows, W A S D",
         "move the held piece one square, its landing shadow shown; on the title and in a window, "
         "move the focus ring over the buttons (a game controller's d-pad or left stick)"},
        {"Return, Space", "drop the held piece, or press the button in the focus ring (a controller's A)"},
        {"Escape, Backspace",
         "put the held piece back; otherwise Back: pauses a game, closes a window, and on the title "
         "leaves the game (a controller's B)"},
        {"Q, W, E",
         "press item 1, 2 or 3 for as long as the key is held; W moves a held piece up (a controller's X, Y "
         "and "
         "the right trigger)"},
        {"P", "pause and resume (a controller's Start)"},
    };
}

Action KeyPlay::actionOf(KeyCode key) const {
    // W is both a direction and an item: an item where one can be pressed and no piece is
    // held, a direction everywhere else.
    if (key == KeyCode::KEY_W)
        return heldSlot_ < 0 && itemsPressable(game_.model().phase()) ? Action::Item2 : Action::Up;
    for (const Binding& binding : bindings()) {
        if (binding.key == key) return binding.action;
    }
    return Action::None;
}

// [SECTION] Aiming a piece

std::optional<KeyPlay::Aim> KeyPlay::aim(const TitleMain& game, int slot, int column, int row) {
    if (slot < 0 || slot > 2 || !game.model().offer(slot).available) return std::nullopt;
    const std::vector<C_Block*> cells = game.shapeCells(slot);
    if (cells.empty()) return std::nullopt;
    // The occupied cells' resting box.
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();
    for (const C_Block* cell : cells) {
        minX = std::min(minX, cell->homePosition.x);
        minY = std::min(minY, cell->homePosition.y);
        maxX = std::max(maxX, cell->homePosition.x);
        maxY = std::max(maxY, cell->homePosition.y);
    }
    // A held cell sits at (finger.x - centreX + k home.x, finger.y + h + 100 - centreY + k home.y);
    // solve for the finger that puts the box's corner on the square's centre.
    const C_BlockManager& piece = *game.tray[slot];
    const geometry::Point square =
        geometry::squareCentre(game.layout_.boardOriginX, game.layout_.boardOriginY, column, row);
    Aim out;
    out.slotCentre = {game.layout_.visibleSize.width / 2 + float(slot - 1) * game.layout_.slotSpacing,
                      game.layout_.trayY};
    out.finger = {square.x + piece.centreX - geometry::HELD_SPREAD * minX,
                  square.y - geometry::liftForRows(piece.rows) - geometry::HELD_RAISE + piece.centreY -
                      geometry::HELD_SPREAD * minY};
    out.columns = int(std::lround((maxX - minX) * geometry::HELD_SPREAD / geometry::PITCH_X)) + 1;
    out.rows = int(std::lround((maxY - minY) * geometry::HELD_SPREAD / geometry::PITCH_Y)) + 1;
    return out;
}

// [SECTION] Life

KeyPlay* KeyPlay::create(TitleMain& game) {
    auto* node = new KeyPlay(game);
    node->init();
    node->autorelease();
    return node;
}

KeyPlay::KeyPlay(TitleMain& game) : game_(game) {
    for (ox::LayerColor*& edge : edges_) {
        edge = ox::LayerColor::create(kRingColour, 0.f, 0.f);
        edge->setVisible(false);
        addChild(edge);
    }
}

void KeyPlay::onEnter() {
    ox::Node::onEnter();
    auto* dispatcher = ox::Director::getInstance()->getEventDispatcher();
    keys_ = ox::EventListenerKeyboard::create();
    keys_->onKeyPressed = [this](KeyCode key, ox::Event*) { pressed(key); };
    keys_->onKeyReleased = [this](KeyCode key, ox::Event*) { released(key); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys_, this);
    // Sees every touch first and claims none: a real finger puts the ring away.
    fingers_ = ox::EventListenerTouchOneByOne::create();
    fingers_->onTouchBegan = [this](ox::Touch* touch, ox::Event*) {
        if (touch->getId() != kKeyFinger) ringWanted_ = false;
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(fingers_, this);
    scheduleUpdate();
}

void KeyPlay::onExit() {
    if (auto* dispatcher = ox::Director::getInstance()->getEventDispatcher()) {
        dispatcher->removeEventListener(keys_);
        dispatcher->removeEventListener(fingers_);
    }
    keys_ = nullptr;
    fingers_ = nullptr;
    ox::Node::onExit();
}

void KeyPlay::update(float) {
    // A piece the game let go of by itself (an interruption) is no longer the keys'.
    if (heldSlot_ >= 0 && !holdsPiece()) fingerCancel();
    if (!ringWanted_) {
        if (edges_[0]->isVisible())
            for (ox::LayerColor* edge : edges_) edge->setVisible(false);
        return;
    }
    refreshTargets();
    drawRing();
}

// [SECTION] Keys

void KeyPlay::pressed(KeyCode key) {
    const bool repeat = !down_.insert(int(key)).second;
    const Action action = actionOf(key);
    if (action == Action::None) return;
    // Keys are in use from now on, until a finger touches the screen.
    ringWanted_ = true;
    refreshTargets();
    // A held key repeats only its moves.
    if (repeat && !isMove(action)) return;
    // While a finger is on the screen the keys wait.
    if (game_.touchLock == 1 && !fingerIsDown_) return;
    const bool focusing = heldSlot_ < 0 && !targets_.empty();
    const bool inWindow = focusing && game_.model().phase() != STATE_TITLE;
    switch (action) {
        case Action::Piece1:
        case Action::Piece2:
        case Action::Piece3:
            takePiece(int(action) - int(Action::Piece1));
            break;
        case Action::NextPiece:
        case Action::PreviousPiece: {
            const int step = action == Action::NextPiece ? 1 : -1;
            if (inWindow)
                stepFocus(step);
            else
                cyclePiece(step);
            break;
        }
        case Action::Left:
        case Action::Right:
        case Action::Up:
        case Action::Down: {
            const int dx = action == Action::Left ? -1 : action == Action::Right ? 1 : 0;
            const int dy = action == Action::Down ? -1 : action == Action::Up ? 1 : 0;
            if (heldSlot_ >= 0)
                movePiece(dx, dy);
            else if (focusing)
                moveFocus(dx, dy);
            break;
        }
        case Action::Drop:
            if (heldSlot_ >= 0)
                dropPiece();
            else if (focusing)
                pressFocus(key);
            break;
        case Action::Item1:
        case Action::Item2:
        case Action::Item3:
            pressItem(int(action) - int(Action::Item1), key);
            break;
        case Action::Pause:
            pause();
            break;
        case Action::None:
            break;
    }
}

void KeyPlay::released(KeyCode key) {
    down_.erase(int(key));
    // A button or an item is let go with the key that pressed it.
    if (fingerIsDown_ && heldSlot_ < 0 && key == fingerKey_) fingerUp();
}

bool KeyPlay::backKeyPutsBack() {
    if (heldSlot_ >= 0 && holdsPiece()) {
        fingerCancel();
        return true;
    }
    // A button held with a key is let go without pressing it; Back then acts as ever.
    if (fingerIsDown_) fingerCancel();
    return false;
}

// [SECTION] The keys' finger

void KeyPlay::fingerDown(ox::Vec2 layerPoint) {
    fingerIsDown_ = true;
    fingerAt_ = layerPoint;
    ox::Director::getInstance()->touchBegan(kKeyFinger, game_.convertToWorldSpace(layerPoint));
}

void KeyPlay::fingerMove(ox::Vec2 layerPoint) {
    fingerAt_ = layerPoint;
    ox::Director::getInstance()->touchMoved(kKeyFinger, game_.convertToWorldSpace(layerPoint));
}

void KeyPlay::fingerUp() {
    if (!fingerIsDown_) return;
    fingerIsDown_ = false;
    heldSlot_ = -1;
    fingerKey_ = KeyCode::NONE;
    ox::Director::getInstance()->touchEnded(kKeyFinger, game_.convertToWorldSpace(fingerAt_));
}

void KeyPlay::fingerCancel() {
    const bool wasDown = fingerIsDown_;
    fingerIsDown_ = false;
    heldSlot_ = -1;
    fingerKey_ = KeyCode::NONE;
    if (wasDown) ox::Director::getInstance()->touchCancelled(kKeyFinger);
}

// [SECTION] Pieces and items

bool KeyPlay::holdsPiece() const {
    const puzzle::Phase state = game_.model().phase();
    return heldSlot_ >= 0 && fingerIsDown_ && game_.selectedPiece == heldSlot_ &&
           (state == STATE_DRAG || state == STATE_TITLE || state == STATE_TUTORIAL);
}

void KeyPlay::takePiece(int slot) {
    if (!piecesTakeable(game_.model().phase()) && heldSlot_ < 0) return;
    if (slot == heldSlot_) return;
    if (heldSlot_ >= 0) fingerCancel();  // The piece held goes back first
    if (fingerIsDown_ || game_.touchLock == 1) return;
    const std::optional<Aim> start = aim(game_, slot, 0, 0);
    if (!start) return;
    // Down on the slot, as a finger takes it; where the game does not give the piece
    // (a slot not open yet, a wrong tutorial step), the finger lifts again: a tap.
    fingerDown(start->slotCentre);
    heldSlot_ = slot;
    if (!holdsPiece()) {
        heldSlot_ = -1;
        fingerUp();
        return;
    }
    // The piece starts over the middle of the board.
    columns_ = start->columns;
    rows_ = start->rows;
    column_ = (10 - columns_) / 2;
    row_ = (10 - rows_) / 2;
    movePiece(0, 0);
}

void KeyPlay::cyclePiece(int step) {
    const puzzle::Phase state = game_.model().phase();  // STATE_DRAG while a piece of play is held
    if (!piecesTakeable(state) && heldSlot_ < 0) return;
    const int from = heldSlot_ >= 0 ? heldSlot_ : (step > 0 ? 2 : 0);
    for (int k = 1; k <= 3; ++k) {
        const int slot = ((from + step * k) % 3 + 3) % 3;
        if (!game_.model().offer(slot).available) continue;
        // Only the middle slot opens on the title and before the first fitting drop; the
        // tutorial says itself which piece its step wants.
        const bool open =
            state == STATE_TUTORIAL || slot == 1 || (game_.allSlotsOpen && state != STATE_TITLE);
        if (!open) continue;
        if (slot != heldSlot_) takePiece(slot);
        return;
    }
}

void KeyPlay::movePiece(int dx, int dy) {
    column_ = std::clamp(column_ + dx, 0, 10 - columns_);
    row_ = std::clamp(row_ + dy, 0, 10 - rows_);
    if (const std::optional<Aim> to = aim(game_, heldSlot_, column_, row_)) fingerMove(to->finger);
}

void KeyPlay::dropPiece() {
    fingerUp();
}

void KeyPlay::pressItem(int item, KeyCode key) {
    if (!itemsPressable(game_.model().phase()) || heldSlot_ >= 0 || fingerIsDown_) return;
    fingerDown(game_.items[item]->getPosition());
    fingerKey_ = key;
}

void KeyPlay::pause() {
    if (heldSlot_ >= 0) fingerCancel();
    if (fingerIsDown_) fingerCancel();
    // The pause window closes as the Back key closes it; elsewhere the pause button's own
    // handler decides (it pauses only where a game or the tutorial runs).
    if (game_.model().phase() == STATE_PAUSE)
        ox::Director::getInstance()->keyReleased(int(KeyCode::BACK));
    else
        game_.nodes().pauseButton->activate();
}

// [SECTION] The focus ring

int KeyPlay::screen() const {
    switch (game_.model().phase()) {
        case STATE_TITLE:
            return heldSlot_ >= 0 ? -1 : int(STATE_TITLE);
        case STATE_PAUSE:
        case STATE_OPTION:
        case STATE_GAME_OVER:
        case STATE_STORE:
        case STATE_REVIEW:
            return int(game_.model().phase());
        default:
            return -1;
    }
}

std::vector<KeyPlay::Target> KeyPlay::targets() const {
    std::vector<ox::Node*> buttons;
    std::vector<Target> out;
    const int shown = screen();
    if (shown < 0) return out;
    switch (puzzle::Phase(shown)) {
        case STATE_TITLE: {
            if (game_.model().offer(1).available) out.push_back({nullptr, 1});
            const TitleScreen::Nodes& title = game_.title().nodes();
            if (title.cafeMenu->isVisible()) buttons.push_back(title.cafeButton);
            for (ox::Node* button : {title.rankingButton, title.achievementsButton, title.storeButton,
                                     title.optionButton, title.tutorialButton})
                buttons.push_back(button);
            break;
        }
        case STATE_PAUSE:
            addMenuButtons(game_.pause().nodes().window, buttons);
            break;
        case STATE_OPTION:
            addMenuButtons(game_.options().nodes().window, buttons);
            break;
        case STATE_GAME_OVER:
            addMenuButtons(game_.gameOver().nodes().window, buttons);
            break;
        case STATE_STORE:
            buttons.assign(std::begin(game_.store().nodes().rows), std::end(game_.store().nodes().rows));
            buttons.push_back(game_.store().nodes().closeRow);
            break;
        case STATE_REVIEW:
            buttons = {game_.review().nodes().closeButton, game_.review().nodes().reviewButton};
            break;
        default:
            break;
    }
    // Reading order: rows from the top (a row is 20 points deep), then from the left.
    std::vector<std::pair<ox::Rect, ox::Node*>> placed;
    for (ox::Node* button : buttons) placed.emplace_back(targetRect({button, -1}), button);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        const float ya = a.first.getMidY(), yb = b.first.getMidY();
        if (std::fabs(ya - yb) > 20.f) return ya > yb;
        return a.first.getMidX() < b.first.getMidX();
    });
    for (const auto& [rect, button] : placed) out.push_back({button, -1});
    return out;
}

ox::Rect KeyPlay::targetRect(const Target& target) const {
    ox::Rect world;
    bool any = false;
    const auto add = [&](const ox::Node* node) {
        const ox::Size size = node->getContentSize();
        const ox::Rect r =
            node->nodeToWorldTransform().applyToRect(ox::Rect(0.f, 0.f, size.width, size.height));
        if (!any) {
            world = r;
            any = true;
            return;
        }
        const float x0 = std::min(world.getMinX(), r.getMinX()), y0 = std::min(world.getMinY(), r.getMinY());
        const float x1 = std::max(world.getMaxX(), r.getMaxX()), y1 = std::max(world.getMaxY(), r.getMaxY());
        world = ox::Rect(x0, y0, x1 - x0, y1 - y0);
    };
    if (target.slot >= 0) {
        for (const C_Block* cell : game_.occupiedCells(target.slot)) add(cell);
    } else if (target.node) {
        add(target.node);
    }
    // Into the layer's coordinates (the layer is only ever moved, never scaled).
    const ox::Vec2 corner = game_.convertToNodeSpace(ox::Vec2(world.getMinX(), world.getMinY()));
    return {corner.x, corner.y, world.size.width, world.size.height};
}

void KeyPlay::refreshTargets() {
    const int now = screen();
    const bool sameScreen = now == ringScreen_ && focus_ < targets_.size();
    const Target was = sameScreen ? targets_[focus_] : Target{};
    const ox::Rect wasAt = sameScreen ? targetRect(was) : ox::Rect();
    targets_ = targets();
    ringScreen_ = now;
    if (targets_.empty()) return;
    // The focus stays on the button it marked; where that one gave way to another in its
    // place (the sound switch), on the nearest.
    if (sameScreen) {
        float nearest = std::numeric_limits<float>::max();
        for (size_t i = 0; i < targets_.size(); ++i) {
            if ((was.node && targets_[i].node == was.node) ||
                (was.slot >= 0 && targets_[i].slot == was.slot)) {
                focus_ = i;
                return;
            }
            const ox::Rect at = targetRect(targets_[i]);
            const float d = std::hypot(at.getMidX() - wasAt.getMidX(), at.getMidY() - wasAt.getMidY());
            if (d < nearest) {
                nearest = d;
                focus_ = i;
            }
        }
        return;
    }
    focus_ = 0;
    for (size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i].slot >= 0 || startsFocus(targets_[i].node)) {
            focus_ = i;
            break;
        }
    }
}

void KeyPlay::moveFocus(int dx, int dy) {
    if (targets_.empty()) return;
    // The nearest button that way, across counting twice as far as along.
    const ox::Rect from = targetRect(targets_[focus_]);
    size_t best = focus_;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < targets_.size(); ++i) {
        const ox::Rect to = targetRect(targets_[i]);
        const float ax = to.getMidX() - from.getMidX(), ay = to.getMidY() - from.getMidY();
        const float along = ax * float(dx) + ay * float(dy);
        const float across = std::fabs(ax * float(dy) - ay * float(dx));
        if (along <= 1.f) continue;
        const float score = along + 2.f * across;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    focus_ = best;
    drawRing();
}

void KeyPlay::stepFocus(int step) {
    if (targets_.empty()) return;
    const auto n = static_cast<long>(targets_.size());
    focus_ = size_t(((static_cast<long>(focus_) + step) % n + n) % n);
    drawRing();
}

void KeyPlay::pressFocus(KeyCode key) {
    if (targets_.empty() || fingerIsDown_) return;
    const Target target = targets_[focus_];
    if (target.slot >= 0) {
        takePiece(target.slot);
        return;
    }
    // A tap on the button's middle, held for as long as the key is.
    const ox::Rect box = targetRect(target);
    fingerDown({box.getMidX(), box.getMidY()});
    fingerKey_ = key;
}

void KeyPlay::drawRing() {
    const bool shown = ringWanted_ && !targets_.empty() && focus_ < targets_.size();
    for (ox::LayerColor* edge : edges_) edge->setVisible(shown);
    if (!shown) return;
    const ox::Rect box = targetRect(targets_[focus_]);
    const float x0 = box.getMinX() - kRingGap - kRingWidth, y0 = box.getMinY() - kRingGap - kRingWidth;
    const float w = box.size.width + 2.f * (kRingGap + kRingWidth);
    const float h = box.size.height + 2.f * (kRingGap + kRingWidth);
    const ox::Rect edges[4] = {{x0, y0, w, kRingWidth},
                               {x0, y0 + h - kRingWidth, w, kRingWidth},
                               {x0, y0, kRingWidth, h},
                               {x0 + w - kRingWidth, y0, kRingWidth, h}};
    for (int i = 0; i < 4; ++i) {
        edges_[i]->setPosition(edges[i].origin);
        edges_[i]->setContentSize(edges[i].size);
    }
}
