// The player's data in headless chromium: a second tab waits while the first plays and
// saves, then starts with its progress; an entry IndexedDB holds that the file system
// cannot load is set aside and saving goes on; saves that keep failing are told once.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import * as h from "./harness.mjs";

let server;
before(async () => {
  server = await h.startServer();
});
after(() => server.stop());

const notice = (page) =>
  page.evaluate(() => {
    const box = document.getElementById("oxbow-notice");
    return box && box.style.display !== "none" ? box.textContent : null;
  });

async function waitFor(what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test("storage: a second tab neither plays nor saves while the first is open, then starts with its progress", async () => {
  const s = await h.openBrowser();
  try {
    let d = await h.loadGame(s, server.url);
    await h.place(s, d, 1, 3, 3);
    d = await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial");
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);

    const second = await s.context.newPage();
    await second.goto(server.url);
    assert.match(await waitFor("the second tab's notice", () => notice(second)), /already open in another tab/);
    assert.equal(await second.evaluate(() => window.oxbowDump()), "null", "the second tab has no game");
    assert.equal(await second.evaluate(() => !!Module.oxDataLoaded), false, "nor its data");
    assert.equal(await second.evaluate(() => window.oxbowFlush()), false, "so it saves nothing");

    // The first plays on and saves.
    await s.page.bringToFront();
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    const saved = await s.page.evaluate(() => window.oxbowDataFile("settings.json"));
    assert.match(saved, /"TUTORIAL": true/);

    // Closed, it lets the second start, on what it saved.
    await s.page.close();
    await second.bringToFront();
    await h.waitForDump(second, (x) => x.scene === "game", "the second tab's game", 30000);
    assert.equal(await notice(second), null);
    assert.equal(await second.evaluate(() => window.oxbowDataFile("settings.json")), saved);
  } finally {
    await s.close();
  }
});

test("storage: an entry that cannot be loaded is set aside as .bad and saving goes on", async () => {
  const s = await h.openBrowser();
  try {
    await h.loadGame(s, server.url);
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    // settings.json as IDBFS cannot load it (no mode), written from a page of the site
    // that is not the game, so that no game saves over it on leaving.
    await s.page.goto(server.url + "no-such-page");
    await s.page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const open = indexedDB.open("/data");
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const tx = open.result.transaction(["FILE_DATA"], "readwrite");
            tx.objectStore("FILE_DATA").put({ timestamp: new Date(), contents: new TextEncoder().encode("{\"Jewel\": 9}") },
              "/data/settings.json");
            tx.oncomplete = () => {
              open.result.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
        }),
    );
    s.logs.length = 0;
    await h.loadGame(s, server.url);
    assert.equal(await s.page.evaluate(() => !!Module.oxLoadFailed), false, s.logs.join("\n"));
    assert.equal(await s.page.evaluate(() => window.oxbowDataFile("settings.json.bad")), "{\"Jewel\": 9}");
    const said = s.logs.filter((line) => line.includes("cannot be loaded"));
    assert.equal(said.length, 1, s.logs.join("\n"));
    assert.match(said[0], /\/data\/settings\.json.*settings\.json\.bad/);
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true, "saving goes on");
    assert.equal(await notice(s.page), null);
  } finally {
    await s.close();
  }
});

test("storage: saves that keep failing are told to the player once", async () => {
  const s = await h.openBrowser();
  try {
    let d = await h.loadGame(s, server.url);
    await s.page.evaluate(() => {
      window.realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        throw new DOMException("the disk is full", "QuotaExceededError");
      };
    });
    // Each drop changes the store and so asks for a save.
    await h.place(s, d, 1, 3, 3);
    d = await h.waitForDump(s.page, (x) => x.gameState === 16, "the tutorial");
    for (let i = 0; i < 4; i++) assert.equal(await s.page.evaluate(() => window.oxbowFlush()), false);
    assert.match(await notice(s.page), /cannot be saved in this browser \(the disk is full\)/);
    assert.equal(await s.page.evaluate(() => document.querySelectorAll("#oxbow-notice").length), 1);

    await s.page.evaluate(() => {
      IDBObjectStore.prototype.put = window.realPut;
    });
    assert.equal(await s.page.evaluate(() => window.oxbowFlush()), true);
    assert.equal(await notice(s.page), null, "gone once a save succeeds");
  } finally {
    await s.close();
  }
});
