// The game in headless chromium, played with the mouse: the title drop, the drawn board,
// the Back key, and saves that survive reloading the page.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import * as h from "./harness.mjs";

let server;
before(async () => {
  server = await h.startServer();
});
after(() => server.stop());

// The board's rectangle in page pixels, from the dump's layout (the board is square and
// centred across the width).
function boardRect(session, layout) {
  const { width, height } = session.page.viewportSize();
  const sx = width / layout.visibleWidth;
  const sy = height / layout.visibleHeight;
  const left = Math.round(layout.boardOriginX * sx);
  const right = Math.round((layout.visibleWidth - layout.boardOriginX) * sx);
  const bottom = Math.round((layout.visibleHeight - layout.boardOriginY) * sy);
  return { x: left, y: bottom - (right - left), width: right - left, height: right - left };
}

// The keys of a dump in their order, nested: what the scripted mode's `dump` promises.
function keysOf(value) {
  if (Array.isArray(value)) return value.length ? [keysOf(value[0])] : [];
  if (value && typeof value === "object") return Object.entries(value).map(([k, v]) => [k, keysOf(v)]);
  return typeof value;
}

// The launcher's scripted mode's first dump of the game scene.
function scriptedDump() {
  const blocks = process.env.OX_DESKTOP_BLOCKS || path.join(h.repo, "build/blocks");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "oxbow-dump-"));
  try {
    fs.writeFileSync(path.join(dir, "dump.txt"), "wait 3.4\ndump\n");
    const out = execFileSync(blocks, ["--headless", "--no-host", "--script", path.join(dir, "dump.txt"),
      "--data-dir", path.join(dir, "data")]);
    return JSON.parse(out.toString());
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Takes screenshots until one shows the board the dump describes (blocks grow in and
// move for a while); fails with the last pair after timeoutMs. Returns that picture.
async function expectBoardShown(s, rect, file, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const shot = h.decodePng(await s.page.screenshot({ path: path.join(h.shotsDir, file) }));
    const { board } = await h.dump(s.page);
    const expected = h.filledSquares(board);
    const shown = h.shownAs(h.boardInPicture(shot, rect), expected);
    if (JSON.stringify(shown) === JSON.stringify(expected) || Date.now() > end) {
      assert.deepEqual(shown, expected, `the screenshot ${file} shows another board than ${JSON.stringify(board)}`);
      return shot;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

test("mouse: the title drop starts play on the drawn board; Back pauses; saves survive reloads", async () => {
  const s = await h.openBrowser();
  try {
    // A new player: the drop into the centre leads into the tutorial, stored at once.
    let d = await h.loadGame(s, server.url);
    assert.equal(d.tutorialDone, false);
    assert.equal(d.settings.TUTORIAL, false);
    assert.deepEqual(keysOf(d), keysOf(scriptedDump()), "the page's dump has the scripted mode's fields");
    const rect = boardRect(s, d.layout);
    // The title's board, drawn as the game holds it.
    const titleShown = h.boardInPicture(await expectBoardShown(s, rect, "mouse-title.png"), rect);
    await h.place(s, d, 1, 3, 3);
    d = await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial's first step");
    assert.equal(d.settings.TUTORIAL, true);
    assert.equal(d.tutorialStep, 0);

    await s.page.screenshot({ path: path.join(h.shotsDir, "mouse-tutorial.png") });
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);

    // After a reload the stored tutorial flag makes the same drop start a game.
    d = await h.loadGame(s, server.url);
    assert.equal(d.tutorialDone, true);
    await h.place(s, d, 1, 3, 3);
    d = await h.waitForDump(s.page, (x) => x.gameState === 2, "a game waiting for a move");
    assert.equal(d.score, 0);

    // Two moves: the second one's commit stores the first one's points as the high score.
    for (let move = 0; move < 2; move++) {
      const slot = [0, 1, 2].find((i) => h.firstFit(d, i));
      const at = h.firstFit(d, slot);
      const before = d.score;
      await h.place(s, d, slot, at.column, at.row);
      d = await h.waitForDump(s.page, (x) => x.gameState === 2 && x.score > before, `move ${move + 1} scored`);
    }
    assert.ok(d.highScore > 0);
    // The page shows the game's board, which is not the title's.
    assert.notDeepEqual(h.filledSquares(d.board), titleShown);
    await expectBoardShown(s, rect, "mouse-game.png");
    assert.ok(d.settings.HighScore > 0, "the high score was stored");
    const saved = d.settings.HighScore;

    // Escape is the Back key: it pauses the game, and Back again closes the pause window.
    await h.key(s, "Escape");
    d = await h.waitForDump(s.page, (x) => x.visible.pauseWindow, "the pause window");
    await h.key(s, "Backspace");
    d = await h.waitForDump(s.page, (x) => !x.visible.pauseWindow, "the pause window to close");

    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    d = await h.loadGame(s, server.url);
    assert.equal(d.highScore, saved);
    assert.equal(d.settings.HighScore, saved);
    assert.deepEqual(s.outside, [], "nothing outside the page was asked for");
  } catch (error) {
    error.message += `\npage log:\n${s.logs.slice(-20).join("\n")}`;
    throw error;
  } finally {
    await s.close();
  }
});
