// Progress kept across reloads: after every move the page is reloaded at once, with no
// save asked for. The best score the reloaded game shows is never lower than the one
// shown before, and the game comes back paused with the board and score of that move.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import * as h from "./harness.mjs";

let server;
before(async () => {
  server = await h.startServer();
});
after(() => server.stop());

// From the title: the title piece dropped into the centre starts a game.
async function startGame(s, d) {
  await h.place(s, d, 1, 3, 3);
  return h.waitForDump(s.page, (x) => x.gameState === 2, "a game waiting for a move");
}

test("progress: a reload right after a move keeps the best score and the game", async () => {
  const s = await h.openBrowser({ width: 360, height: 640 });
  try {
    // A new player's first drop goes into the tutorial; once that is stored, drops start games.
    let d = await h.loadGame(s, server.url);
    await h.place(s, d, 1, 3, 3);
    await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial");
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    d = await h.loadGame(s, server.url);

    let best = 0;
    d = await startGame(s, d);
    for (let round = 0; round < 4; round++) {
      const slot = [0, 1, 2].find((i) => h.firstFit(d, i));
      assert.notEqual(slot, undefined, "some offered piece fits");
      const at = h.firstFit(d, slot);
      const before = d.score;
      await h.place(s, d, slot, at.column, at.row);
      d = await h.waitForDump(s.page, (x) => x.score > before, `move ${round + 1} scored`);
      best = d.highScore;
      const shown = { board: d.board, score: d.score };
      assert.ok(best > 0);
      await s.page.reload();
      d = await h.waitForDump(s.page, (x) => x.scene === "game" && x.gameState !== undefined, "the game scene");
      assert.ok(d.highScore >= best, `round ${round + 1}: the best score went from ${best} to ${d.highScore}`);
      assert.ok(d.settings.HighScore >= best, `round ${round + 1}: the stored best score ${d.settings.HighScore}`);
      // The game comes back paused, as it was after the move; play goes on.
      assert.equal(d.gameState, 10, `round ${round + 1}: the game is back, paused`);
      assert.deepEqual({ board: d.board, score: d.score }, shown, `round ${round + 1}: the board and score`);
      await h.key(s, "Escape");
      d = await h.waitForDump(s.page, (x) => x.gameState === 2, "the game to play on");
    }
  } catch (error) {
    error.message += `\npage log:\n${s.logs.slice(-20).join("\n")}`;
    throw error;
  } finally {
    await s.close();
  }
});
