// The site as a publisher puts it up and as players meet it: from a plain static server
// (no special headers) it plays and keeps progress; a failure to start says why and
// keeps saying it; it is installable (manifest, icons) and, once visited, starts with
// no network; a rebuilt site is served fresh; and the game speaks the browser's language.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import * as h from "./harness.mjs";

let server;
before(async () => {
  server = await h.startServer({ plain: true });
});
after(() => server.stop());

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function withBrowser(options, body) {
  const s = await h.openBrowser(options);
  try {
    await body(s);
  } catch (error) {
    error.message += `\npage log:\n${s.logs.slice(-20).join("\n")}`;
    throw error;
  } finally {
    await s.close();
  }
}

// Plays the first fitting piece and waits for its points.
async function playMove(s, d) {
  const slot = [0, 1, 2].find((i) => h.firstFit(d, i));
  assert.notEqual(slot, undefined, "some offered piece fits");
  const at = h.firstFit(d, slot);
  await h.place(s, d, slot, at.column, at.row);
  return h.waitForDump(s.page, (x) => x.gameState === 2 && x.score > d.score, "the move's points");
}

test("plain static server: the page is not isolated, yet the game plays and keeps its progress over reloads", async () => {
  await withBrowser({}, async (s) => {
    let d = await h.loadGame(s, server.url);
    assert.equal(await s.page.evaluate(() => window.crossOriginIsolated), false);
    await h.place(s, d, 1, 3, 3);
    await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial");
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    d = await h.loadGame(s, server.url);
    assert.equal(d.tutorialDone, true, "the tutorial flag survived the reload");
    await h.place(s, d, 1, 3, 3);
    d = await h.waitForDump(s.page, (x) => x.gameState === 2, "a game");
    d = await playMove(s, d);
    d = await playMove(s, d);
    assert.ok(d.settings.HighScore > 0);
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    const saved = d.settings.HighScore;
    d = await h.loadGame(s, server.url);
    assert.equal(d.highScore, saved, "the high score survived the reload");
  });
});

// Each way of failing to start, made in the page before it loads.
const failures = [
  { what: "no WebAssembly", init: () => delete window.WebAssembly, says: /no WebAssembly/ },
  {
    what: "no IndexedDB",
    init: () => Object.defineProperty(window, "indexedDB", { get: () => undefined, configurable: true }),
    says: /IndexedDB is off/,
  },
  { what: "the data cut off", route: /\.data$/, says: /did not download \(index\.[0-9a-f]+\.data\)/ },
  { what: "the wasm cut off", route: /\.wasm$/, says: /did not download/ },
];

for (const failure of failures) {
  test(`a failed start says why and nothing overwrites it: ${failure.what}`, async () => {
    await withBrowser({}, async (s) => {
      if (failure.init) await s.page.addInitScript(failure.init);
      if (failure.route) await s.page.route(failure.route, (route) => route.abort("connectionreset"));
      await s.page.goto(server.url);
      const status = () => s.page.evaluate(() => document.getElementById("status").textContent);
      const end = Date.now() + 15000;
      while (!failure.says.test(await status()) && Date.now() < end) await pause(100);
      const said = await status();
      assert.match(said, failure.says);
      // Long past the time the loader would have said more, and the game would have started.
      await pause(4000);
      assert.equal(await status(), said);
      assert.equal(await s.page.evaluate(() => getComputedStyle(document.getElementById("status")).display), "block");
      assert.equal(await s.page.evaluate(() => Boolean(Module.oxStarted)), false);
    });
  });
}

test("installable: the manifest parses and names icons that exist, at their sizes", async () => {
  const html = await (await fetch(server.url)).text();
  const href = /<link rel="manifest" href="([^"]+)"/.exec(html)[1];
  const manifest = await (await fetch(new URL(href, server.url))).json();
  assert.equal(manifest.name, "Oxbow Blocks");
  assert.ok(manifest.short_name);
  assert.equal(manifest.orientation, "portrait");
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  const purposes = [];
  for (const icon of manifest.icons) {
    const response = await fetch(new URL(icon.src, server.url));
    assert.equal(response.status, 200, icon.src);
    const picture = h.decodePng(Buffer.from(await response.arrayBuffer()));
    assert.equal(`${picture.width}x${picture.height}`, icon.sizes, icon.src);
    purposes.push(`${icon.purpose} ${icon.sizes}`);
  }
  assert.deepEqual(purposes.sort(), ["any 192x192", "any 512x512", "maskable 512x512"]);
  const favicon = await fetch(new URL("favicon.ico", server.url));
  assert.equal(favicon.status, 200);
});

// The site build's program names, from a page.
function programOf(html) {
  return /src="(index\.[0-9a-f]+\.js)"/.exec(html)[1];
}

test("offline and updates: once visited the game starts and plays with no server; a rebuilt site is served fresh", async () => {
  // A copy of the site that this test may stop serving and rebuild.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "oxbow-site-"));
  const site = path.join(work, "site");
  const page = path.join(work, "page");
  fs.cpSync(path.join(h.buildDir, "page"), page, { recursive: true });
  const build = () =>
    execFileSync("/usr/bin/python3", [
      path.join(h.repo, "tools/build-web-site.py"),
      page,
      site,
      path.join(h.repo, "assets"),
      path.join(h.repo, "web"),
    ]);
  build();
  let own = await h.startServer({ plain: true, dir: site });
  const port = own.port;
  try {
    await withBrowser({}, async (s) => {
      await h.loadGame(s, own.url);
      // The service worker has the whole site once it is active.
      await s.page.evaluate(() => navigator.serviceWorker.ready);
      await own.stop();
      let d = await h.loadGame(s, own.url);
      assert.equal(await s.page.evaluate(() => Boolean(navigator.serviceWorker.controller)), true, "served by the service worker");
      await h.place(s, d, 1, 3, 3);
      d = await h.waitForDump(s.page, (x) => x.gameState === 16, "the title drop played offline");

      // A new version: the program changed, so its name did.
      const before = programOf(fs.readFileSync(path.join(site, "index.html"), "utf8"));
      fs.appendFileSync(path.join(page, "index.js"), "\n// rebuilt\n");
      build();
      const after = programOf(fs.readFileSync(path.join(site, "index.html"), "utf8"));
      assert.notEqual(after, before);
      own = await h.startServer({ plain: true, dir: site, port });
      d = await h.loadGame(s, own.url);
      const program = () => s.page.evaluate(() => document.querySelector("script[src^='index.']").getAttribute("src"));
      assert.equal(await program(), after, "the next visit runs the new program");
      // And with no server again, the new version is the one kept.
      await own.stop();
      d = await h.loadGame(s, own.url);
      assert.equal(await program(), after, "the kept page is the new one");
      await h.place(s, d, 1, 3, 3);
      await h.waitForDump(s.page, (x) => x.gameState === 16 || x.gameState === 2, "the title drop of the new version, offline");
    });
  } finally {
    await own.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
});

// The browser's language, and the page address's choice over it.
const languages = [
  { locale: "ko-KR", query: "", code: "ko" },
  { locale: "ko-KR", query: "?lang=en", code: "en" },
  { locale: "en-US", query: "?lang=ko", code: "ko" },
  { locale: "fr-FR", query: "", code: "en" },
];

for (const { locale, query, code } of languages) {
  test(`language: a ${locale} browser at ${query || "the plain address"} gets the ${code} texts`, async () => {
    await withBrowser({ locale }, async (s) => {
      const d = await h.loadGame(s, server.url + query);
      assert.equal(d.texts[0], code);
      const table = fs.readFileSync(path.join(h.repo, `assets/DataSheet/data/${code}.data`), "utf8").split("\n");
      assert.deepEqual(d.texts.slice(1, 22), table.slice(0, 21));
    });
  });
}

// A text table that is not UTF-8 (here the first two bytes of each line of en.data, in
// the site's data file as served) is shown, and dumped, with U+FFFD in place of each bad
// byte: the dump's bytes are UTF-8 and parse as JSON.
test("a text table that is not UTF-8 is dumped with U+FFFD for its bad bytes", async () => {
  const loader = fs.readdirSync(h.siteDir).find((name) => /^index\.[0-9a-f]+\.js$/.test(name));
  const entry = /"filename":"\/assets\/DataSheet\/data\/en\.data","start":(\d+),"end":(\d+)/.exec(
    fs.readFileSync(path.join(h.siteDir, loader), "utf8"),
  );
  assert.ok(entry, "the loader lists en.data");
  const [start, end] = [Number(entry[1]), Number(entry[2])];
  const table = fs.readFileSync(path.join(h.repo, "assets/DataSheet/data/en.data"));
  assert.equal(end - start, table.length);
  const lines = table.toString("latin1").split("\n").slice(0, 21);
  await withBrowser({ locale: "en-US" }, async (s) => {
    await s.context.route(/\/index\.[0-9a-f]+\.data$/, async (route) => {
      const response = await route.fetch();
      const body = Buffer.from(await response.body());
      for (let at = start, i = 0; i < lines.length; at += lines[i].length + 1, ++i) body.set([0xff, 0xfe], at);
      await route.fulfill({ response, body });
    });
    const d = await h.loadGame(s, server.url);
    assert.equal(d.texts[0], "en");
    assert.deepEqual(d.texts.slice(1, 22), lines.map((line) => "\ufffd\ufffd" + line.slice(2)));
    const raw = await s.page.evaluate(() => {
      const ptr = Module._oxbowDumpJson();
      const bytes = Module.HEAPU8.slice(ptr, Module.HEAPU8.indexOf(0, ptr));
      Module._free(ptr);
      try {
        return { text: new TextDecoder("utf-8", { fatal: true }).decode(bytes) };
      } catch (error) {
        return { error: String(error) };
      }
    });
    assert.equal(raw.error, undefined, "the dump is UTF-8");
    assert.equal(JSON.parse(raw.text).texts[1], d.texts[1]);
  });
});
