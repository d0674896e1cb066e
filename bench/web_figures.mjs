// The browser build's figures, measured in headless chromium (Debian's, as the tests run
// it) from a server on 127.0.0.1:
// - what the browser downloads for the game, raw, with brotli and with gzip (each file
//   compressed at the best level, as the site's own .br and .gz copies are);
// - the time from navigation to the first drawn frame: the game's first visit (a fresh
//   profile), its next visit (the same profile), and, in the same run and the same way, a
//   blank page's (its first requestAnimationFrame): the anchor;
// - the frame rate while a clearing wave animates at 450 x 800 (the page's
//   requestAnimationFrame callbacks, and the game's own time per frame).
//
// Usage (after make web): node bench/web_figures.mjs [--site DIR] [--isolating] [--runs N]
//   --site DIR   the site to measure (default build-web/site)
//   --isolating  serve it with tools/web-serve.py (the isolation headers, which a threaded
//                build needs) in place of Python's plain static server
//   --runs N     first-frame runs of each kind, alternated (default 7)
// NODE_PATH is not needed; it loads playwright-core from web/node_modules. Prints one JSON
// object; the first-frame figures as their median, lowest and highest.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import * as h from "../web/tests/harness.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const siteDir = path.resolve(option("--site", h.siteDir));
const runs = Number(option("--runs", 7));

// The site with a blank page beside it, served from a copy.
const served = fs.mkdtempSync(path.join(os.tmpdir(), "oxbow-figures-"));
fs.cpSync(siteDir, served, { recursive: true });
fs.writeFileSync(
  path.join(served, "blank.html"),
  "<!doctype html><html><head><meta charset=\"utf-8\"><title>blank</title></head><body>" +
    "<script>requestAnimationFrame(function () { window.firstFrameMs = performance.now(); });</script></body></html>\n",
);
const server = await h.startServer({ plain: !args.includes("--isolating"), dir: served });

async function waitFor(page, expression) {
  const end = Date.now() + 30000;
  for (;;) {
    const value = await page.evaluate(expression).catch(() => undefined);
    if (value !== undefined && value !== null) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

const gameFirstFrame = (page) => waitFor(page, "window.Module && Module.oxFirstFrameMs");

// Navigation to the first drawn frame: the game's first and next visit, and a blank page's.
async function firstFrames() {
  const game = [];
  const gameAgain = [];
  const blank = [];
  for (let run = 0; run < runs; run++) {
    let current = await h.openBrowser({ width: 450, height: 800 });
    try {
      await current.page.goto(`${server.url}blank.html`);
      blank.push(await waitFor(current.page, "window.firstFrameMs"));
    } finally {
      await current.close();
    }
    current = await h.openBrowser({ width: 450, height: 800 });
    try {
      await current.page.goto(server.url);
      game.push(await gameFirstFrame(current.page));
      // Let the page finish what follows its start (the service worker's copy of the
      // site; a site without one waits 3 s).
      await current.page.evaluate(() =>
        Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 3000))]),
      );
      await current.page.goto(server.url);
      gameAgain.push(await gameFirstFrame(current.page));
    } finally {
      await current.close();
    }
  }
  const summary = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return { medianMs: sorted[Math.floor(sorted.length / 2)], lowestMs: sorted[0], highestMs: sorted.at(-1) };
  };
  return { gameFirstVisit: summary(game), gameNextVisit: summary(gameAgain), blankPage: summary(blank) };
}

function filledCount(d) {
  return d.board.join("").replace(/\./g, "").length;
}

// Counts requestAnimationFrame callbacks and their longest gap until stopped.
async function startFrameCount(s) {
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

async function stopFrameCount(s) {
  return s.page.evaluate(() => {
    window.oxbowFrameCount.run = false;
    return window.oxbowFrameCount;
  });
}

// What one visit downloads, and the wave's frames.
async function downloadAndWave() {
  const s = await h.openBrowser({ width: 450, height: 800 });
  const downloads = new Map();
  s.page.on("response", async (response) => {
    try {
      downloads.set(new URL(response.url()).pathname, await response.body());
    } catch {
      // A response without a body (a redirect) downloads nothing.
    }
  });
  try {
    let d = await h.loadGame(s, server.url);
    const files = [...downloads.entries()].map(([file, body]) => ({
      file,
      bytes: body.length,
      brotli: zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
      gzip: zlib.gzipSync(body, { level: 9 }).length,
    }));
    const sum = (key) => files.reduce((total, f) => total + f[key], 0);
    const download = { files, bytes: sum("bytes"), brotliBytes: sum("brotli"), gzipBytes: sum("gzip") };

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
      await startFrameCount(s);
      const start = Date.now();
      await h.place(s, d, slot, at.column, at.row);
      d = await h.waitForDump(s.page, (x) => x.gameState === 2 || x.gameState === 8, "the move's end");
      const count = await stopFrameCount(s);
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
    return { download, wave };
  } finally {
    await s.close();
  }
}

try {
  const firstFrame = await firstFrames();
  const { download, wave } = await downloadAndWave();
  console.log(JSON.stringify({ site: siteDir, firstFrame, download, wave }, null, 2));
} finally {
  await server.stop();
  fs.rmSync(served, { recursive: true, force: true });
}
