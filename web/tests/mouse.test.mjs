// The game in headless chromium, played with the mouse: the title drop, the drawn board,
// the Back key, a hidden page as the app in the background, and saves (the settings
// store and the Play Games stand-in's) that survive reloading the page. And what the
// server gives out.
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

// Makes the page hidden or shown as the browser would (the event, and the state it
// reports), while it keeps getting frames: so a game that does not stop by itself shows.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// Counts the page's display frames for ms.
function pageFrames(page, ms) {
  return page.evaluate(
    (wait) =>
      new Promise((resolve) => {
        let frames = 0;
        const tick = () => {
          frames++;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        setTimeout(() => resolve(frames), wait);
      }),
    ms,
  );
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

test("mouse: the title drop starts play on the drawn board; Back pauses; a hidden page stops the game; saves survive reloads", async () => {
  const s = await h.openBrowser();
  // The Play Games stand-in signs the player in, so that it has something to store.
  const url = `${server.url}?signed-in`;
  try {
    // A new player: the drop into the centre leads into the tutorial, stored at once.
    let d = await h.loadGame(s, url);
    assert.equal(d.playGames.signedIn, true);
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
    d = await h.loadGame(s, url);
    assert.equal(d.tutorialDone, true);
    await h.place(s, d, 1, 3, 3);
    d = await h.waitForDump(s.page, (x) => x.gameState === 2, "a game waiting for a move");
    assert.equal(d.score, 0);

    // Two moves: the store holds the high score by the end of each move's frame.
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

    // A hidden page is the app in the background: the game's frames and clock stand
    // still (though the page still gets frames here) until it is shown again.
    await setHidden(s.page, true);
    const hidden = await h.dump(s.page);
    assert.ok((await pageFrames(s.page, 400)) > 3, "the page kept getting frames");
    const still = await h.dump(s.page);
    assert.deepEqual([still.frame, still.time], [hidden.frame, hidden.time], "the game stood still while hidden");
    await setHidden(s.page, false);
    d = await h.waitForDump(s.page, (x) => x.frame > still.frame && x.time > still.time, "the game to run again");

    // Escape is the Back key: it pauses the game, and Back again closes the pause window.
    await h.key(s, "Escape");
    d = await h.waitForDump(s.page, (x) => x.visible.pauseWindow, "the pause window");
    await h.key(s, "Backspace");
    d = await h.waitForDump(s.page, (x) => !x.visible.pauseWindow, "the pause window to close");

    // The stand-in is given the game's high score as it stands.
    const submitted = d.highScore;
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    d = await h.loadGame(s, url);
    assert.equal(d.highScore, saved);
    assert.equal(d.settings.HighScore, saved);
    // The stand-in's store, loaded from the browser's storage with the rest of /data: the
    // game start's achievement and the best score submitted before the reload.
    const storeText = await s.page.evaluate(() => window.oxbowDataFile("playgames.json"));
    assert.ok(storeText, "the Play Games store is there after the reload");
    const store = JSON.parse(storeText);
    assert.deepEqual(Object.values(store.leaderboards), [submitted], "the submitted best score");
    assert.ok(Object.values(store.achievements).some((a) => a.unlocked), "an unlocked achievement");
    assert.deepEqual(s.outside, [], "nothing outside the page was asked for");
  } catch (error) {
    error.message += `\npage log:\n${s.logs.slice(-20).join("\n")}`;
    throw error;
  } finally {
    await s.close();
  }
});

test("server: only the site, with the headers that isolate the page", async () => {
  const page = await fetch(server.url);
  assert.equal(page.status, 200);
  assert.equal(page.headers.get("cross-origin-opener-policy"), "same-origin");
  assert.equal(page.headers.get("cross-origin-embedder-policy"), "require-corp");
  assert.equal((await fetch(`${server.url}index.wasm`)).headers.get("content-type"), "application/wasm");
  // Nothing of the build folder around the site, and no listing of a folder.
  for (const outside of ["../CMakeCache.txt", "%2e%2e/CMakeCache.txt", "deps/", "CMakeCache.txt", "test-shots/"]) {
    const response = await fetch(`${server.url}${outside}`);
    assert.equal(response.status, 404, outside);
  }
});
