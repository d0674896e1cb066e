// The game in headless chromium on a touch screen: the first touch starts the sound, a
// link opens in a new tab, and a few moves are played with touch events; the page
// neither scrolls nor zooms meanwhile.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";

import * as h from "./harness.mjs";

let server;
before(async () => {
  server = await h.startServer();
});
after(() => server.stop());

async function tap(s, layout, point) {
  await h.drag(s, layout, point, point, { touch: true, steps: 1 });
}

test("touch: the first tap starts the sound; a link opens in a new tab; moves played with a finger score", async () => {
  // A 360 x 640 phone: the design's shape, so the buttons are where the scenarios tap.
  const s = await h.openBrowser({ width: 360, height: 640, touch: true });
  try {
    let d = await h.loadGame(s, server.url);

    // Sound waits for the first touch: the page's audio, held suspended as a browser for
    // people holds it until then (headless chromium lets it play at once), runs again
    // after the first tap.
    const audioState = () => s.page.evaluate(() => Module.SDL2.audioContext.state);
    await s.page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await audioState(), "suspended");

    // The options window's company bar opens the more-games page in a new tab (which
    // the harness keeps from leaving the machine).
    await tap(s, d.layout, [524, 120]);
    d = await h.waitForDump(s.page, (x) => x.visible.optionWindow, "the options window");
    assert.equal(await audioState(), "running", "the first touch started the sound");
    await tap(s, d.layout, [410, 424]);
    d = await h.waitForDump(s.page, (x) => x.urls.length > 0, "a link");
    assert.deepEqual(d.urls, ["https://www.tolvane.com/games"]);
    const deadline = Date.now() + 5000;
    while (s.popups.length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    assert.equal(s.popups.length, 1, "one new tab");
    assert.equal(s.page.url(), server.url, "the game's tab stayed on the game");
    // The new tab hides the game's (a hidden page gets no frames): back to the game.
    await s.popups[0].close();
    await s.page.bringToFront();
    await tap(s, d.layout, [304, 578]);
    d = await h.waitForDump(s.page, (x) => !x.visible.optionWindow, "the options window to close");

    // The title drop with a finger: a new player goes into the tutorial; a reload later
    // the same drop starts a game.
    await h.place(s, d, 1, 3, 3, { touch: true });
    d = await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial");
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    d = await h.loadGame(s, server.url);
    await h.place(s, d, 1, 3, 3, { touch: true });
    d = await h.waitForDump(s.page, (x) => x.gameState === 2, "a game waiting for a move");

    for (let move = 0; move < 3; move++) {
      const slot = [0, 1, 2].find((i) => h.firstFit(d, i));
      assert.notEqual(slot, undefined, "some offered piece fits");
      const at = h.firstFit(d, slot);
      const before = d.score;
      await h.place(s, d, slot, at.column, at.row, { touch: true });
      d = await h.waitForDump(s.page, (x) => x.gameState === 2 && x.score > before, `move ${move + 1} scored`);
    }
    await s.page.screenshot({ path: path.join(h.shotsDir, "touch-after-moves.png") });
    const view = await s.page.evaluate(() => ({ scrollX, scrollY, scale: visualViewport.scale }));
    assert.deepEqual(view, { scrollX: 0, scrollY: 0, scale: 1 });
  } catch (error) {
    error.message += `\npage log:\n${s.logs.slice(-20).join("\n")}`;
    throw error;
  } finally {
    await s.close();
  }
});
