/*
 * Builds a JSON snapshot of the game from three kinds of source: the model's values, the scene
 * nodes that display them, and the journals of sounds and outside calls. dumpState() sets the
 * top-level keys one by one and the helpers each build one section; ordered_json keeps insertion
 * order, so the order of the statements is the order of the output. Most of this only reads, but
 * the take calls empty their journals, so a dump also starts a new recording period. dumpText()
 * turns the same object into text and empties the journals too.
 */
#include "StateDump.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "GameAccess.h"
#include "SceneNodes.h"
#include "TextNumbers.h"
#include "data/SaveKeys.h"
#include "gpg/standin.h"
#include "ox/Director.h"
#include "ox/Settings.h"

namespace launcher {

namespace {

using Json = nlohmann::ordered_json;

// A missing label and an empty one both give an empty string, so the dump does not tell them
// apart.
std::string labelText(const ox::Label* label) {
    return label ? label->getString() : std::string();
}

// A node that does not exist reads as hidden.
bool visible(const ox::Node* node) {
    return node && node->isVisible();
}

// Empty when either the sprite or its texture is missing.
std::string textureOf(const ox::Sprite* sprite) {
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
}

Json boardRows(const TitleMain& game) {
    Json rows = Json::array();
    // Row 9 comes first so that the strings read from the top of the board down: square (x, y) is
    // character x of string 9 - y, which puts (2, 0) third in the last string.
    for (int y = 9; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 10; ++x) {
            row += kindChar(game.model().square(x, y).kind);
        }
        rows.push_back(row);
    }
    return rows;
}

// A cell's look: [scale, rotation, opacity, [r, g, b]].
Json cellLook(const C_Block* cell) {
    // Becomes JSON null, so an absent cell still holds its place in the row.
    if (!cell) return nullptr;
    const ox::Color3B c = cell->getColor();
    return {shortestDecimal(cell->getScale()),
            shortestDecimal(cell->getRotation()),
            cell->getOpacity(),
            {c.r, c.g, c.b}};
}

// The board square by square, row 9 first: where the landing preview shows ('o' in
// `shadow`), the wave order of each cell being cleared (0 for the others) and each
// square's look.
Json boardCells(const TitleMain& game) {
    // The three arrays share one indexing, [9 - y] and then x, so an entry in one can be matched
    // with the same square in the others.
    Json shadow = Json::array();
    Json orders = Json::array();
    Json looks = Json::array();
    for (int y = 9; y >= 0; --y) {
        std::string previewRow;
        Json orderRow = Json::array();
        Json lookRow = Json::array();
        for (int x = 0; x < 10; ++x) {
            const C_Block* preview = game.shadowCell(x, y);
            previewRow += preview && preview->isVisible() ? 'o' : '.';
            const puzzle::BoardSquare& square = game.model().square(x, y);
            // The order is written only while the square is scheduled; a value held by any other
            // square shows as 0.
            orderRow.push_back(square.scheduled ? square.clearOrder : 0);
            lookRow.push_back(cellLook(game.boardCell(x, y)));
        }
        shadow.push_back(previewRow);
        orders.push_back(orderRow);
        looks.push_back(lookRow);
    }
    return {{"shadow", shadow}, {"clearOrders", orders}, {"looks", looks}};
}

// The look of every occupied tray cell, slot by slot, matrix row 4 first (null where the
// matrix holds none).
Json trayLooks(const TitleMain& game) {
    Json slots = Json::array();
    for (int p = 0; p < 3; ++p) {
        Json rows = Json::array();
        for (int y = 4; y >= 0; --y) {
            Json row = Json::array();
            // Matrix cell (x, y) of slot p ends up at [p][4 - y][x], the same order as the `cells`
            // strings of trayPieces().
            for (int x = 0; x < 5; ++x) row.push_back(cellLook(occupiedPieceCell(game, p, x, y)));
            rows.push_back(row);
        }
        slots.push_back(rows);
    }
    return slots;
}

// Each entry joins two sources: availability, cell count and shape index come from the model's
// offer, while size, centre and cells come from the tray piece on the scene. A disagreement
// between the two therefore shows in the dump.
Json trayPieces(const TitleMain& game) {
    Json pieces = Json::array();
    for (int p = 0; p < 3; ++p) {
        const C_BlockManager& piece = game.trayPiece(p);
        Json cells = Json::array();
        for (int y = 4; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < 5; ++x) {
                const C_Block* cell = occupiedPieceCell(game, p, x, y);
                // A dot marks a matrix position without an occupied cell, so each string has five
                // characters whatever the size of the piece.
                row += cell ? kindChar(cell->kind) : '.';
            }
            cells.push_back(row);
        }
        const puzzle::Offer& offer = game.model().offer(p);
        pieces.push_back({{"available", offer.available},
                          {"cellCount", offer.cellCount},
                          {"shapeIndex", offer.shape},
                          {"columns", piece.columns},
                          {"rows", piece.rows},
                          {"centreX", shortestDecimal(piece.centreX)},
                          {"centreY", shortestDecimal(piece.centreY)},
                          {"cells", cells}});
    }
    return pieces;
}

Json itemButtons(const TitleMain& game) {
    Json items = Json::array();
    for (int i = 0; i < 3; ++i) {
        const C_Item* item = game.itemButton(i);
        // A null entry keeps the later items at their own index.
        if (!item) {
            items.push_back(nullptr);
            continue;
        }
        // The stock is the model's number; the other fields describe the button as it is drawn.
        items.push_back({{"stock", game.model().stock(i)},
                         {"enabled", item->enabled},
                         {"image", textureOf(item)},
                         {"scale", shortestDecimal(item->getScale())}});
    }
    return items;
}

// Each value is the answer of the node itself, with false for one that does not exist. The keys
// are the same in every dump of the game scene, which keeps dumps comparable.
Json visibility(const TitleMain& game) {
    return {{"pauseWindow", visible(game.pause().nodes().window)},
            {"gameOverWindow", visible(game.gameOver().nodes().window)},
            {"optionWindow", visible(game.options().nodes().window)},
            {"storeWindow", visible(game.store().nodes().window)},
            {"reviewWindow", visible(game.review().nodes().window)},
            {"titleGuide", visible(game.nodes().titleGuide)},
            {"tileGuide", visible(game.nodes().tileGuide)},
            {"tutorialBlink", visible(game.tutorial().nodes().tutorialBlink)},
            {"tutorialGuide", visible(game.tutorial().nodes().tutorialGuide)},
            {"cafeMenu", visible(game.title().nodes().cafeMenu)},
            {"pauseSoundOnMenu", visible(game.pause().nodes().soundOnMenu)},
            {"pauseSoundOffMenu", visible(game.pause().nodes().soundOffMenu)},
            {"optionSoundOnMenu", visible(game.options().nodes().soundOnMenu)},
            {"optionSoundOffMenu", visible(game.options().nodes().soundOffMenu)}};
}

// The texts of every label in a window, in drawing order.
void collectTexts(const ox::Node* node, Json& texts) {
    // A missing window adds nothing and leaves its list empty.
    if (!node) return;
    // Depth first: a child's own text goes in before the texts beneath it. Visibility is not
    // checked, so hidden labels are listed as well.
    for (const ox::Node* child : node->getChildren()) {
        if (const auto* label = dynamic_cast<const ox::Label*>(child)) texts.push_back(label->getString());
        collectTexts(child, texts);
    }
}

Json windowCaptions(const TitleMain& game) {
    const std::pair<const char*, const ox::Node*> windows[] = {
        {"pauseWindow", game.pause().nodes().window},       {"optionWindow", game.options().nodes().window},
        {"gameOverWindow", game.gameOver().nodes().window}, {"storeWindow", game.store().nodes().window},
        {"reviewWindow", game.review().nodes().window},
    };
    Json out = Json::object();
    // Every window gets its key, hidden or missing ones included; whether it is showing has to be
    // read from the `visible` section.
    for (const auto& [name, window] : windows) {
        Json texts = Json::array();
        collectTexts(window, texts);
        out[name] = texts;
    }
    return out;
}

// These are the strings on the labels, not the model's numbers, so a label that lags behind the
// model can be seen by comparing it with the top-level values.
Json labels(const TitleMain& game) {
    Json itemCounts = Json::array();
    Json storeCounts = Json::array();
    for (int i = 0; i < 3; ++i) {
        itemCounts.push_back(labelText(game.nodes().itemCountLabels[i]));
        storeCounts.push_back(labelText(game.store().nodes().countLabels[i]));
    }
    return {{"score", labelText(game.nodes().scoreLabel)},
            {"best", labelText(game.nodes().bestLabel)},
            {"jewel", labelText(game.nodes().jewelLabel)},
            {"gameOverScore", labelText(game.gameOver().nodes().scoreLabel)},
            {"gameOverBest", labelText(game.gameOver().nodes().bestLabel)},
            {"storeJewel", labelText(game.store().nodes().jewelLabel)},
            {"itemCounts", itemCounts},
            {"storeCounts", storeCounts},
            {"captions", windowCaptions(game)}};
}

// The colour of each store row ([r, g, b]): grey while the balance cannot pay for it.
Json storeRowColours(const TitleMain& game) {
    Json out = Json::array();
    for (const ox::Sprite* row : game.store().nodes().rows) {
        // A missing row gives the default colour instead of being skipped, so positions in the
        // list still match the rows.
        const ox::Color3B c = row ? row->getColor() : ox::Color3B();
        out.push_back({c.r, c.g, c.b});
    }
    return out;
}

// Every persistent key as read back from the store now (a key never written shows its default).
Json storedSettings() {
    // Reads the settings store and not the game's fields, so a value changed in play but not yet
    // stored shows its old state here.
    const auto* store = ox::Settings::getInstance();
    Json out = Json::object();
    // The two readers differ in type, and each key below must use the one that matches how it is
    // stored. The key's own text becomes the JSON name.
    const auto integer = [&](const char* key) { out[key] = store->getIntegerForKey(key); };
    const auto flag = [&](const char* key) { out[key] = store->getBoolForKey(key); };
    integer(savekeys::HIGH_SCORE);
    integer(savekeys::JEWEL);
    for (const char* key : savekeys::ITEM_COUNTS) integer(key);
    flag(savekeys::START);
    flag(savekeys::REVIEW);
    integer(savekeys::DELETE_JEWEL);
    flag(savekeys::SOUND);
    flag(savekeys::TUTORIAL);
    integer(savekeys::DIFFER_DAY);
    integer(savekeys::SHOW_VIDEO_VIEW);
    flag(savekeys::SHOPPING);
    return out;
}

Json colour(const ox::Color4F& c) {
    return {shortestDecimal(c.r), shortestDecimal(c.g), shortestDecimal(c.b), shortestDecimal(c.a)};
}

Json sounds(ox::RecordingAudio& audio) {
    // Starting from an explicit array makes an empty journal come out as [] and not as null.
    Json out = Json::array();
    // Taking the effects empties the recording, so a sound appears in one dump only, as path, gain
    // and loop flag.
    for (const auto& effect : audio.takeEffects())
        out.push_back({effect.path, shortestDecimal(effect.gain), effect.loop});
    return out;
}

Json hostCalls(CallJournal& journal) {
    Json out = Json::array();
    // Each call is a four-element list: class path, method, signature, arguments.
    for (const HostCall& call : journal.takeHostCalls())
        out.push_back({call.classPath, call.method, call.signature, call.arguments});
    return out;
}

Json cafeCalls(CallJournal& journal) {
    Json out = Json::array();
    // A two-element list that begins with a string would be read as a key and its value if `out`
    // were an object; as `out` is an array, it is appended as a pair.
    for (const HostCall& call : journal.takeCafeCalls()) out.push_back({call.method, call.arguments});
    return out;
}

Json playGames() {
    // Taken once and held, since the fields below all come from the same emptied journal. The
    // signed-in flag is asked for separately and tells the state now, not an event.
    const auto journal = gpg::standin::takeJournal();
    Json submitted = Json::array();
    // Each submission becomes a [leaderboard, score] pair, and repeated submissions to one
    // leaderboard stay separate entries.
    for (const auto& [leaderboard, score] : journal.submitted) submitted.push_back({leaderboard, score});
    return {{"signedIn", gpg::standin::isSignedIn()},
            {"unlocked", journal.unlocked},
            {"submitted", submitted},
            {"signInStarted", journal.signInStarted},
            {"shown", journal.shown}};
}

Json layout(const TitleMain& game) {
    // In screen points, as a script's touches are: the game lays out in a frame that is
    // the whole screen up to 3:4, centred on a wider one.
    const TitleMain::Layout values = game.layout();
    const ox::Size screen = ox::Director::getInstance()->getVisibleSize();
    // Only boardOriginX is converted, because centring the frame moves it sideways; the other
    // values are written as the layout holds them.
    return {{"visibleWidth", shortestDecimal(screen.width)},
            {"visibleHeight", shortestDecimal(screen.height)},
            {"boardOriginX", shortestDecimal(game.convertToWorldSpace({values.boardOriginX, 0.f}).x)},
            {"boardOriginY", shortestDecimal(values.boardOriginY)},
            {"trayY", shortestDecimal(values.trayY)},
            {"slotSpacing", shortestDecimal(values.slotSpacing)},
            {"itemBarY", shortestDecimal(values.itemBarY)}};
}

}  // namespace

nlohmann::ordered_json dumpState(DumpSources& sources) {
    const auto* director = ox::Director::getInstance();
    TitleMain* game = gameLayer();
    Json out = Json::object();
    out["frame"] = director->getTotalFrames();
    // Rounded to six decimals, so 1.23456789 is written as 1.234568 and tiny floating-point
    // differences do not show.
    out["time"] = std::round(director->getTotalTime() * 1e6) / 1e6;
    out["scene"] = game ? "game" : "splash";
    // Has to stay ahead of the take calls further down; reaching them during the splash would
    // throw away what was recorded so far.
    if (!game) return out;

    const puzzle::Game& model = game->model();
    // Phases are written as their enum numbers, so reordering the enum changes the meaning of
    // existing dumps.
    out["gameState"] = static_cast<int>(model.phase());
    out["savedState"] = static_cast<int>(model.savedPhase());
    out["score"] = model.score();
    out["highScore"] = model.highScore();
    out["jewels"] = model.jewels();
    out["collectedJewels"] = model.collectedJewels();
    out["tutorialDone"] = game->flags().tutorialDone;
    out["tutorialStep"] = game->flags().tutorialStep;
    out["selectedPiece"] = game->flags().selectedPiece;
    out["allSlotsOpen"] = game->flags().allSlotsOpen;
    out["touchLock"] = game->flags().touchLock;
    out["pickupPending"] = model.pickupPending();
    out["titleDealDone"] = model.titleDealDone();
    out["dealCount"] = model.dealCount();
    out["retryCount"] = game->flags().retryCount;
    out["reviewCounter"] = game->flags().reviewCounter;
    out["reviewed"] = game->flags().reviewed;
    out["soundOff"] = game->flags().soundOff;
    out["bombClear"] = game->flags().bombClear;
    out["bestPulsed"] = game->flags().bestPulsed;
    // The cast writes the generator's state as an unsigned 32-bit number: a state of -1 would
    // appear as 4294967295.
    out["randState"] = static_cast<uint32_t>(model.generator().state());
    out["blockRates"] = model.rates();
    out["board"] = boardRows(*game);
    out["tray"] = trayPieces(*game);
    out["cells"] = boardCells(*game);
    out["trayLooks"] = trayLooks(*game);
    out["items"] = itemButtons(*game);
    out["visible"] = visibility(*game);
    out["labels"] = labels(*game);
    out["storeRowColours"] = storeRowColours(*game);
    out["tutorialBlinkImage"] = textureOf(game->tutorial().nodes().tutorialBlink);
    out["clearColour"] = colour(director->getClearColor());
    out["texts"] = game->texts();
    out["settings"] = storedSettings();
    // From here on the journals are emptied: a second dump in the same frame repeats the state
    // above but has empty lists for sounds, host calls, cafe calls and addresses opened.
    out["sounds"] = sounds(sources.audio);
    out["host"] = hostCalls(sources.journal);
    out["playGames"] = playGames();
    // Host calls, cafe calls and URLs are taken from one journal by separate calls, so the order
    // between the three kinds is not visible in the dump.
    out["cafe"] = cafeCalls(sources.journal);
    out["urls"] = sources.journal.takeUrls();
    out["running"] = game->runningActionsOn(true, true, true, true);
    out["layout"] = layout(*game);
    out["nodes"] = sceneNodes(*game);
    return out;
}

std::string dumpText(DumpSources& sources) {
    // An indent of -1 keeps the object on one line, and line breaks inside texts are escaped. With
    // ASCII escaping off, other characters stay as UTF-8. The replace handler matters because the
    // default one throws on invalid UTF-8, which would lose the dump after its journals were
    // emptied.
    return dumpState(sources).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace launcher
