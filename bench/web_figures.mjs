// The browser build's figures, measured in headless chromium (Debian's, as the tests run
// it): the frame rate while a clearing wave animates at 450 x 800 (the page's
// requestAnimationFrame callbacks, and the game's own time per frame), the time from
// navigation to the first drawn frame, and what the browser downloads.
//
// Usage (after make web): node bench/web_figures.mjs   (NODE_PATH is not needed; it
// loads playwright-core from web/node_modules). Prints one JSON object.
import * as h from "../web/tests/harness.mjs";

const server = await h.startServer();
const s = await h.openBrowser({ width: 450, height: 800 });
const downloads = new Map();
s.page.on("response", async (response) => {
  try {
    downloads.set(response.url(), (await response.body()).length);
  } catch {
    // A response without a body (a redirect) downloads nothing.
  }
});

function filledCount(d) {
  return d.board.join("").replace(/\./g, "").length;
}

// Counts requestAnimationFrame callbacks and their longest gap until stopped.
async function startFrameCount() {
  await s.page.evaluate(() => {
    const count = { frames: 0, longestGapMs: 0, last: performance.now(), run: true };
    window.oxbowFrameCount = count;
    const tick = (now) => {
      count.frames++;
      count.longestGapMs = Math.max(count.longestGapMs, now - count.last);
      count.last = now;
      if (count.run) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

async function stopFrameCount() {
  return s.page.evaluate(() => {
    window.oxbowFrameCount.run = false;
    return window.oxbowFrameCount;
  });
}

try {
  let d = await h.loadGame(s, server.url);
  const firstFrameMs = (await s.page.evaluate(() => window.oxbowFrameStats())).firstFrameMs;
  const download = [...downloads.entries()].map(([url, bytes]) => ({ file: new URL(url).pathname, bytes }));

  // A new player's drop leads into the tutorial; after a reload the drop starts a game.
  await h.place(s, d, 1, 3, 3);
  await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial");
  await s.page.evaluate(() => window.oxbowFlush());
  d = await h.loadGame(s, server.url);
  await h.place(s, d, 1, 3, 3);
  d = await h.waitForDump(s.page, (x) => x.gameState === 2, "a game");

  // Moves at the first square that fits until one clears a line; the frames from that
  // drop until the game waits again are the wave's.
  let wave = null;
  for (let move = 0; move < 60 && !wave; move++) {
    const slot = [0, 1, 2].find((i) => h.firstFit(d, i));
    if (slot === undefined) break;
    const at = h.firstFit(d, slot);
    const before = filledCount(d);
    const cells = d.tray[slot].cellCount;
    const game0 = await s.page.evaluate(() => window.oxbowFrameStats());
    await startFrameCount();
    const start = Date.now();
    await h.place(s, d, slot, at.column, at.row);
    d = await h.waitForDump(s.page, (x) => x.gameState === 2 || x.gameState === 8, "the move's end");
    const count = await stopFrameCount();
    const seconds = (Date.now() - start) / 1000;
    const game1 = await s.page.evaluate(() => window.oxbowFrameStats());
    if (filledCount(d) < before + cells) {
      const frames = game1.frames - game0.frames;
      const gameMs = game1.meanFrameMs * game1.frames - game0.meanFrameMs * game0.frames;
      wave = {
        seconds,
        animationFrames: count.frames,
        framesPerSecond: count.frames / seconds,
        longestFrameGapMs: count.longestGapMs,
        gameFrames: frames,
        gameMeanFrameMs: gameMs / frames,
      };
    }
    if (d.gameState === 8) break;
  }
  const total = download.reduce((sum, f) => sum + f.bytes, 0);
  console.log(JSON.stringify({ firstFrameMs, downloadBytes: total, download, wave }, null, 2));
} finally {
  await s.close();
  server.stop();
}
