#include "SceneNodes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TextNumbers.h"

namespace launcher {

namespace {

using Json = nlohmann::ordered_json;

// The node's content rectangle in the layer's coordinates (the layer sits at the origin,
// so these are design points on the screen).
ox::Rect screenRect(const ox::Node& node) {
    const ox::Size size = node.getContentSize();
    return node.nodeToWorldTransform().applyToRect(ox::Rect(0.f, 0.f, size.width, size.height));
}

ox::Rect hull(const ox::Rect& a, const ox::Rect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The opacity a player sees: the node's own with every parent's multiplied in.
int shownOpacity(const ox::Node& node) {
    float opacity = 1.f;
    for (const ox::Node* n = &node; n; n = n->getParent()) opacity *= float(n->getOpacity()) / 255.f;
    return static_cast<int>(opacity * 255.f + 0.5f);
}

// "menu_UI/bt_home.png" -> "bt_home".
std::string pictureName(const ox::Sprite& sprite) {
    const ox::Texture2D* texture = sprite.getTexture();
    std::string path = texture ? texture->getPath() : std::string();
    if (const size_t slash = path.rfind('/'); slash != std::string::npos) path.erase(0, slash + 1);
    if (const size_t dot = path.rfind('.'); dot != std::string::npos) path.erase(dot);
    return path.empty() ? "sprite" : path;
}

class NodeTable {
  public:
    // One node under its own name.
    void add(const std::string& name, const ox::Node* node) {
        if (node) put(name, *node, screenRect(*node));
    }

    // A panel or window: the node, then its parts under "name.part". A node with no
    // content of its own (a window) gets the hull of its parts other than the veil.
    void addTree(const std::string& name, const ox::Node* node) {
        if (!node) return;
        const size_t at = entries_.size();
        put(name, *node, screenRect(*node));
        std::map<std::string, int> repeats;
        std::optional<ox::Rect> parts;
        addParts(name, *node, repeats, parts, true);
        if (node->getContentSize().width == 0.f && node->getContentSize().height == 0.f && parts)
            entries_[at].second["rect"] = rectJson(*parts);
    }

    // Several nodes as one (the board, a tray piece): the hull of those shown, or of all
    // when none is; visible when any is.
    void addGroup(const std::string& name, const std::vector<const ox::Node*>& nodes) {
        std::optional<ox::Rect> shown, all;
        const ox::Node* first = nullptr;
        for (const ox::Node* node : nodes) {
            if (!node) continue;
            const ox::Rect rect = screenRect(*node);
            all = all ? hull(*all, rect) : rect;
            if (!node->isVisibleInTree()) continue;
            shown = shown ? hull(*shown, rect) : rect;
            if (!first) first = node;
        }
        if (!all) return;
        const ox::Node& look = first ? *first : *nodes.front();
        put(name, look, shown ? *shown : *all);
    }

    Json take() {
        Json out = Json::object();
        for (auto& [name, entry] : entries_) out[name] = std::move(entry);
        return out;
    }

  private:
    static Json rectJson(const ox::Rect& r) {
        return {shortestDecimal(r.origin.x), shortestDecimal(r.origin.y), shortestDecimal(r.size.width),
                shortestDecimal(r.size.height)};
    }

    void put(const std::string& name, const ox::Node& node, const ox::Rect& rect) {
        const ox::Color3B c = node.getColor();
        entries_.emplace_back(name, Json{{"rect", rectJson(rect)},
                                         {"visible", node.isVisibleInTree()},
                                         {"opacity", shownOpacity(node)},
                                         {"colour", {c.r, c.g, c.b}}});
    }

    // Walks the children in draw order. A menu is only a holder: its buttons count as
    // parts of the menu's parent. A button is one part (its pictures are not listed).
    // `parts` gathers the hull of the parts shown while the tree's root is.
    void addParts(const std::string& parent, const ox::Node& node, std::map<std::string, int>& repeats,
                  std::optional<ox::Rect>& parts, bool shown) {
        for (const ox::Node* child : node.getChildren()) {
            const bool childShown = shown && child->isVisible();
            if (dynamic_cast<const ox::Menu*>(child)) {
                addParts(parent, *child, repeats, parts, childShown);
                continue;
            }
            std::string part = "node";
            bool descend = true;
            bool veil = false;
            if (const auto* button = dynamic_cast<const ox::MenuItemImage*>(child)) {
                part = button->getNormalImage() ? pictureName(*button->getNormalImage()) : "button";
                descend = false;
            } else if (const auto* sprite = dynamic_cast<const ox::Sprite*>(child)) {
                part = pictureName(*sprite);
            } else if (dynamic_cast<const ox::Label*>(child)) {
                part = "label";
                descend = false;
            } else if (dynamic_cast<const ox::LayerColor*>(child)) {
                part = "veil";
                descend = false;
                veil = true;
            }
            const int seen = ++repeats[parent + "." + part];
            // Appended rather than "#" + text, which GCC 12 warns about falsely (-Wrestrict) when optimising.
            std::string name = parent + "." + part;
            if (seen > 1) name.append("#").append(std::to_string(seen));
            const ox::Rect rect = screenRect(*child);
            put(name, *child, rect);
            if (childShown && !veil) parts = parts ? hull(*parts, rect) : rect;
            if (descend) addParts(name, *child, repeats, parts, childShown);
        }
    }

    std::vector<std::pair<std::string, Json>> entries_;
};

}  // namespace

nlohmann::ordered_json sceneNodes(const TitleMain& game) {
    NodeTable table;
    // Heads-up display.
    table.addTree("topScorePanel", game.nodes().topScorePanel);
    table.add("scoreLabel", game.nodes().scoreLabel);
    table.add("bestLabel", game.nodes().bestLabel);
    table.add("jewelLabel", game.nodes().jewelLabel);
    table.add("pauseButton", game.nodes().pauseButton);
    // Title.
    table.addTree("titleLogo", game.title().nodes().titleLogo);
    table.add("titleGuide", game.nodes().titleGuide);
    table.add("cafeButton", game.title().nodes().cafeButton);
    table.add("rankingButton", game.title().nodes().rankingButton);
    table.add("achievementsButton", game.title().nodes().achievementsButton);
    table.add("storeButton", game.title().nodes().storeButton);
    table.add("optionButton", game.title().nodes().optionButton);
    table.add("tutorialButton", game.title().nodes().tutorialButton);
    // Board and tray.
    std::vector<const ox::Node*> squares;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) squares.push_back(game.boardCell(x, y));
    table.addGroup("board", squares);
    for (int p = 0; p < 3; ++p) {
        std::vector<const ox::Node*> cells;
        for (const C_Block* cell : game.occupiedCells(p)) cells.push_back(cell);
        if (!cells.empty()) table.addGroup("tray" + std::to_string(p), cells);
    }
    // Item row.
    for (int i = 0; i < 3; ++i) {
        table.add("item" + std::to_string(i), game.itemButton(i));
        table.add("itemCount" + std::to_string(i), game.nodes().itemCountLabels[i]);
    }
    // Hints and the tutorial.
    table.add("tileGuide", game.nodes().tileGuide);
    table.add("tutorialGuide", game.tutorial().nodes().tutorialGuide);
    table.add("tutorialBlink", game.tutorial().nodes().tutorialBlink);
    table.addTree("guideBrick2", game.tutorial().nodes().guideBrick2);
    table.addTree("guideBrick3", game.tutorial().nodes().guideBrick3);
    table.addTree("guideBrick4", game.tutorial().nodes().guideBrick4);
    // Windows.
    table.addTree("pauseWindow", game.pause().nodes().window);
    table.addTree("optionWindow", game.options().nodes().window);
    table.addTree("gameOverWindow", game.gameOver().nodes().window);
    table.addTree("storeWindow", game.store().nodes().window);
    table.addTree("reviewWindow", game.review().nodes().window);
    return table.take();
}

}  // namespace launcher
