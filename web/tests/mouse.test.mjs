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
  fs.mkdirSync(h.shotsDir, { recursive: true });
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

// The same moment rendered by the launcher's scripted mode at the page's size.
function scriptedShot(lines, width, height) {
  const blocks = process.env.OX_DESKTOP_BLOCKS || path.join(h.repo, "build/blocks");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "oxbow-ref-"));
  const shot = path.join(dir, "ref.png");
  fs.writeFileSync(path.join(dir, "ref.txt"), [...lines, `screenshot ${shot}`].join("\n") + "\n");
  execFileSync(blocks, ["--headless", "--script", path.join(dir, "ref.txt"), "--screen", `${width}x${height}`,
    "--no-host", "--data-dir", path.join(dir, "data")]);
  const picture = h.decodePng(fs.readFileSync(shot));
  fs.rmSync(dir, { recursive: true, force: true });
  return picture;
}

test("mouse: the title drop starts play on the drawn board; Back pauses; saves survive reloads", async () => {
  const s = await h.openBrowser();
  try {
    // A new player: the drop into the centre leads into the tutorial, stored at once.
    let d = await h.loadGame(s, server.url);
    assert.equal(d.tutorialDone, false);
    assert.equal(d.settings.TUTORIAL, false);
    const title = h.decodePng(await s.page.screenshot());
    await h.place(s, d, 1, 3, 3);
    d = await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial's first step");
    assert.equal(d.settings.TUTORIAL, true);
    assert.equal(d.tutorialStep, 0);

    // The page shows the tutorial's board as the scripted mode draws it, and not the title's.
    await new Promise((r) => setTimeout(r, 500));
    const shotBytes = await s.page.screenshot({ path: path.join(h.shotsDir, "mouse-tutorial.png") });
    const shot = h.decodePng(shotBytes);
    const { width, height } = s.page.viewportSize();
    const reference = scriptedShot(["wait 3.4", "place 1 3 3", "until-state 16", "wait 0.5"], width, height);
    const rect = boardRect(s, d.layout);
    const toReference = h.meanDifference(shot, reference, rect);
    const titleToReference = h.meanDifference(title, reference, rect);
    assert.ok(toReference < 4, `the board differs from the scripted mode's by ${toReference.toFixed(2)} per channel`);
    assert.ok(titleToReference > 4 * Math.max(toReference, 1), `the title board is too close (${titleToReference})`);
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
