#include "GameAccess.h"

#include <vector>

#include "game/KeyPlay.h"
#include "puzzle/Rules.h"

namespace launcher {

namespace {

constexpr int kNormalDealZOrder = 4;

}  // namespace

TitleMain* gameLayer() {
    ox::Scene* scene = ox::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<TitleMain*>(scene->getChildByTag(0)) : nullptr;
}

char kindChar(int kind) {
    if (rules::emptyByKind(kind)) return '.';
    if (rules::isColourKind(kind)) return static_cast<char>('0' + kind);
    if (rules::isPickupKind(kind)) return static_cast<char>('a' + kind - rules::FIRST_PICKUP_KIND);
    return '?';
}

std::optional<int> kindOfChar(char c) {
    if (c == '.') return rules::EMPTY_KIND;
    if (c >= '0' && c <= '8') return c - '0';
    if (c >= 'a' && c <= 'd') return rules::FIRST_PICKUP_KIND + (c - 'a');
    return std::nullopt;
}

C_Block* occupiedPieceCell(const TitleMain& game, int slot, int x, int y) {
    C_Block* cell = game.pieceCells[slot][x][y].get();
    return cell && !rules::emptyByKind(cell->kind) ? cell : nullptr;
}

std::optional<PieceDrag> pieceDragTo(const TitleMain& game, int slot, int column, int row) {
    const std::optional<KeyPlay::Aim> aim = KeyPlay::aim(game, slot, column, row);
    if (!aim) return std::nullopt;
    // Touches arrive in screen points; the aim is in the game layer's.
    return PieceDrag{game.convertToWorldSpace(aim->slotCentre), game.convertToWorldSpace(aim->finger)};
}

void setBoard(TitleMain& game, const std::array<std::string, 10>& rows) {
    for (int line = 0; line < 10; ++line) {
        const int y = 9 - line;
        for (int x = 0; x < 10; ++x) {
            C_Block* cell = game.boardCells[x][y];
            if (!cell) continue;
            const int kind = kindOfChar(rows[line][x]).value_or(rules::EMPTY_KIND);
            // At rest, as a recycled cell would be, then given its content.
            cell->stopAllActions();
            cell->removeAllChildren();
            cell->setScale(1.f);
            cell->setOpacity(255);
            cell->setVisible(true);
            cell->scheduled = false;
            cell->clearOrder = 1;
            cell->f_SetColor(kind);
            cell->vacant = rules::emptyByKind(kind);
            if (rules::emptyByKind(kind)) {
                cell->setTexture("Block/BasicBlock.png");
            } else if (rules::isColourKind(kind)) {
                cell->setTexture(TitleMain::blockImage(kind));
            } else {
                // A pickup lies on a plain block, its icon as attachItem leaves it.
                const int index = kind - rules::FIRST_PICKUP_KIND;
                cell->setTexture(TitleMain::blockImage(0));
                ox::Sprite* icon = ox::Sprite::create(TitleMain::itemImage("item/it%02dstage.png", index));
                icon->setPosition(31.f, 31.f);
                icon->setAnchorPoint({0.5f, 0.5f});
                cell->addChild(icon, 2, 50 + index);
            }
        }
    }
}

void setTray(TitleMain& game, const std::array<TraySlotShape, 3>& slots) {
    for (int p = 0; p < 3; ++p) {
        // As the first step of a deal.
        C_BlockManager& piece = *game.tray[p];
        piece.cellCount = piece.columns = piece.rows = 0;
        piece.left = piece.right = piece.bottom = piece.top = 0.f;
        if (slots[p].shape < 0) {
            for (int x = 0; x < 5; ++x) {
                for (int y = 0; y < 5; ++y)
                    game.setPieceCell(p, x, y, TitleMain::newCell("Block/BasicBlock.png"));
            }
            piece.available = false;
            continue;
        }
        game.buildNormalPiece(p, slots[p].shape, slots[p].turns % 4);
        game.placePieceInSlot(p, kNormalDealZOrder);
        // No slide in: the cells rest at home at once.
        for (C_Block* cell : game.shapeCells(p)) {
            cell->stopAllActions();
            cell->setPosition(cell->homePosition);
        }
    }
    game.SetInitMidPos();
}

void setStock(TitleMain& game, int item, int count) {
    C_Item* button = game.items[item];
    if (!button) return;
    button->stock = count;
    // As after a purchase, or as after using the last one.
    button->enabled = count > 0;
    button->setTexture(TitleMain::itemImage(count > 0 ? "item/it%02don.png" : "item/it%02d_t.png", item));
    game.updateItem();
}

void setJewels(TitleMain& game, int jewels) {
    game.jewels = jewels;
    game.UpdateUiCnt();
}

void setScore(TitleMain& game, int score) {
    game.score = score;
    game.UpdateScore();
}

}  // namespace launcher
