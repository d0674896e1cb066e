// What the browser tests share: a local server for the site in build-web/site/, Debian's chromium driven
// through the DevTools protocol, the page's state dump, design points turned into page
// pixels, mouse and touch drags, and a small PNG reader for screenshots.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { chromium } from "playwright-core";

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = process.env.OX_WEB_BUILD || path.join(repo, "build-web");
export const siteDir = path.join(buildDir, "site");
export const shotsDir = path.join(buildDir, "test-shots");
const chromiumPath = process.env.OX_CHROMIUM || "/usr/bin/chromium";

// Serves a site folder on 127.0.0.1 (port 0: a free one); resolves to {url, port, stop}.
// plain: Python's own static server (`python3 -m http.server`, no special headers) in
// place of tools/web-serve.py. stop() resolves once the server has ended.
export function startServer({ plain = false, dir = siteDir, port = 0 } = {}) {
  const command = plain
    ? ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", dir, String(port)]
    : [path.join(repo, "tools/web-serve.py"), "--port", String(port), "--quiet", dir];
  return new Promise((resolve, reject) => {
    const server = spawn("python3", command, { stdio: ["ignore", "pipe", plain ? "ignore" : "inherit"] });
    let text = "";
    let running = true;
    const ended = new Promise((r) => server.on("exit", r));
    server.on("error", reject);
    server.on("exit", (code) => {
      running = false;
      reject(new Error(`the server ended early (${code})`));
    });
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const match = /(?:at|port \d+ \() ?(http:\/\/127\.0\.0\.1:(\d+)\/)/.exec(text);
      if (match)
        resolve({
          url: match[1],
          port: Number(match[2]),
          stop: () => {
            if (running) server.kill();
            return ended;
          },
        });
    });
  });
}

// A fresh headless chromium (its own profile folder) with one page of the given size.
// Every request that leaves 127.0.0.1 is refused and listed in `outside`, so no test
// reaches anything beyond the page; new tabs are listed in `popups`.
export async function openBrowser({ width = 450, height = 800, touch = false, locale = undefined } = {}) {
  const args = [
    "--headless=new",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  fs.mkdirSync(shotsDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "oxbow-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args,
    viewport: { width, height },
    hasTouch: touch,
    isMobile: false,
    locale,
  });
  const outside = [];
  const popups = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (/^http:\/\/127\.0\.0\.1[:/]/.test(url)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  context.on("page", (p) => popups.push(p));
  const page = context.pages()[0] || (await context.newPage());
  const logs = [];
  page.on("console", (m) => logs.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => logs.push(`pageerror: ${e.message}`));
  const cdp = await context.newCDPSession(page);
  return {
    context,
    page,
    cdp,
    outside,
    popups,
    logs,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function dump(page) {
  return JSON.parse(await page.evaluate(() => window.oxbowDump()));
}

// Polls the dump until test(dump) holds; fails after timeoutMs with the last dump's gist.
export async function waitForDump(page, test, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  for (;;) {
    // The page may be between documents (a reload) or not started yet.
    last = await page
      .evaluate(() => (window.oxbowDump ? window.oxbowDump() : "null"))
      .then(JSON.parse)
      .catch(() => null);
    if (last && test(last)) return last;
    if (Date.now() > end) {
      const gist = last ? { scene: last.scene, gameState: last.gameState, frame: last.frame } : null;
      throw new Error(`timed out waiting for ${what}; last dump: ${JSON.stringify(gist)}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Loads the page and waits for the game scene (the splash takes 3.35 s).
export async function loadGame(session, url) {
  await session.page.goto(url);
  return waitForDump(session.page, (d) => d.scene === "game" && d.gameState !== undefined, "the game scene");
}

// A design point (origin bottom left, y up) in page pixels: the visible design area
// fills the canvas, which fills the page.
export function toPage(session, layout, [x, y]) {
  const { width, height } = session.page.viewportSize();
  return { x: (x * width) / layout.visibleWidth, y: ((layout.visibleHeight - y) * height) / layout.visibleHeight };
}

const frame = () => new Promise((r) => setTimeout(r, 20));

// Drags from one design point to another in `steps` moves, with the mouse or a finger,
// through the DevTools protocol's input events.
export async function drag(session, layout, from, to, { touch = false, steps = 8 } = {}) {
  const a = toPage(session, layout, from);
  const b = toPage(session, layout, to);
  const points = [];
  for (let i = 1; i <= steps; i++) points.push({ x: a.x + ((b.x - a.x) * i) / steps, y: a.y + ((b.y - a.y) * i) / steps });
  if (touch) {
    const touchAt = (type, p) =>
      session.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
    await touchAt("touchStart", a);
    await frame();
    for (const p of points) {
      await touchAt("touchMove", p);
      await frame();
    }
    await touchAt("touchEnd", null);
  } else {
    const mouse = (type, p, buttons) =>
      session.cdp.send("Input.dispatchMouseEvent", { type, x: p.x, y: p.y, button: "left", buttons, clickCount: 1 });
    await mouse("mouseMoved", a, 0);
    await mouse("mousePressed", a, 1);
    await frame();
    for (const p of points) {
      await session.cdp.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: p.x, y: p.y, button: "left", buttons: 1 });
      await frame();
    }
    await mouse("mouseReleased", b, 0);
  }
}

export async function key(session, name) {
  const codes = { Escape: 27, Backspace: 8 };
  for (const type of ["keyDown", "keyUp"]) {
    await session.cdp.send("Input.dispatchKeyEvent", {
      type,
      key: name,
      code: name,
      windowsVirtualKeyCode: codes[name],
      nativeVirtualKeyCode: codes[name],
    });
  }
}

// The first board square (row by row from the bottom left) where the piece of `slot`
// fits, from the dump's board and tray texts; null when it fits nowhere.
export function firstFit(d, slot) {
  const piece = d.tray[slot];
  if (!piece || !piece.available) return null;
  const cells = [];
  piece.cells.forEach((line, i) => {
    [...line].forEach((c, x) => {
      if (c !== ".") cells.push([x, 4 - i]);
    });
  });
  if (cells.length === 0) return null;
  const minX = Math.min(...cells.map((c) => c[0]));
  const minY = Math.min(...cells.map((c) => c[1]));
  const empty = (col, row) => col < 10 && row < 10 && d.board[9 - row][col] === ".";
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 10; col++) {
      if (cells.every(([x, y]) => empty(col + x - minX, row + y - minY))) return { column: col, row };
    }
  }
  return null;
}

// Drags the piece of `slot` onto (column, row) as the scripted mode's `place` does.
export async function place(session, d, slot, column, row, options = {}) {
  const geometry = await session.page.evaluate(([s, c, r]) => window.oxbowPieceDrag(s, c, r), [slot, column, row]);
  if (!geometry) throw new Error(`slot ${slot} holds no piece`);
  await drag(session, d.layout, geometry.start, geometry.finger, { steps: 3, ...options });
}

// Reads an 8-bit RGB or RGBA PNG without interlacing (what chromium's screenshots are).
export function decodePng(buffer) {
  let pos = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString("latin1", pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("only 8-bit PNGs without interlacing");
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error(`PNG colour type ${data[9]} is not read here`);
    } else if (type === "IDAT") {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  const line = Buffer.alloc(stride);
  const prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = prev[i];
      const upLeft = i >= channels ? prev[i - channels] : 0;
      let value = src[i];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = value & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let c = 0; c < 4; c++) rgba[(y * width + x) * 4 + c] = c < channels ? line[x * channels + c] : 255;
    }
    line.copy(prev);
  }
  return { width, height, rgba };
}

// Which board squares a picture shows filled, read from the colour of each square's
// outer ring: an empty square is grey, a block strongly coloured (its centre carries a
// white icon, so it is left out). Ten strings, row 9 first, '#' filled and '.' empty.
// For a board in plain view (the tutorial's shade and hints would change the colours).
export function boardInPicture(picture, rect) {
  const rows = [];
  const pitch = rect.width / 10;
  for (let row = 9; row >= 0; row--) {
    let line = "";
    for (let col = 0; col < 10; col++) {
      const x0 = rect.x + col * pitch;
      const y0 = rect.y + (9 - row) * pitch;
      let sum = 0;
      let count = 0;
      for (let y = Math.ceil(y0 + pitch * 0.15); y < y0 + pitch * 0.85; y++) {
        for (let x = Math.ceil(x0 + pitch * 0.15); x < x0 + pitch * 0.85; x++) {
          if (Math.abs(x - (x0 + pitch / 2)) < pitch * 0.25 && Math.abs(y - (y0 + pitch / 2)) < pitch * 0.25) continue;
          const i = (y * picture.width + x) * 4;
          const [r, g, b] = [picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]];
          const max = Math.max(r, g, b);
          sum += max === 0 ? 0 : (max - Math.min(r, g, b)) / max;
          count++;
        }
      }
      line += sum / count > 0.25 ? "#" : ".";
    }
    rows.push(line);
  }
  return rows;
}

// The dump's board as boardInPicture reads it: '#' a coloured block, '.' empty, '?' a
// pickup ('a'..'d': a grey block under its icon, which the colour test cannot tell from
// an empty square).
export function filledSquares(board) {
  return board.map((line) => line.replace(/[a-d]/g, "?").replace(/[^.?]/g, "#"));
}

// The picture's squares with the dump's '?' squares taken as the dump has them.
export function shownAs(shown, expected) {
  return shown.map((line, r) => [...line].map((c, i) => (expected[r][i] === "?" ? "?" : c)).join(""));
}
