// The browser build in Debian's chromium, headless, served on loopback: the page loads to the
// home screen, a level is played by touches where the page's driver puts its nodes, the save
// survives a reload, the page starts with the network cut after one visit, a laptop-shaped
// window letterboxes, and nothing on the way is a page or console error.
// Usage: node --test page.test.mjs   (SITE=build/web/site, CHROMIUM=/usr/bin/chromium)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumPath as executablePath, launchChromium, serveSite } from "./site.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.SITE ?? join(here, "../../build/web/site"));
const shots = process.env.SCREENSHOTS;  // a folder for the page's pictures, when given

let server, origin, browser;

before(async () => {
  assert.ok(existsSync(join(site, "index.html")), `no site in ${site}`);
  server = await serveSite(site);
  origin = server.origin;
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page that records every page error and console error, with a fresh profile of its own.
async function open(context, query = "") {
  const page = await context.newPage();
  page.problems = [];
  page.on("pageerror", (error) => page.problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") page.problems.push(`console error: ${message.text()}`);
  });
  await page.goto(`${origin}/index.html${query}`);
  return page;
}

async function drive(page, command) {
  const answer = JSON.parse(await page.evaluate((line) => window.chronotap.drive(line),
                                                JSON.stringify(command)));
  return answer;
}

// Polls the page's driver until `check` holds of its answer (or time runs out).
async function until(page, command, check, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let answer;
  while (Date.now() < end) {
    answer = await drive(page, command).catch(() => null);
    if (answer?.ok && check(answer)) return answer;
    await page.waitForTimeout(100);
  }
  assert.fail(`${JSON.stringify(command)} never came right; last: ${JSON.stringify(answer)?.slice(0, 400)}`);
}

// A design point (origin bottom left) as a point on the page.
async function pagePoint(page, x, y) {
  const info = await drive(page, { cmd: "info" });
  const [left, top, width, height] = info.page_rect;
  const [vw, vh] = info.visible_size;
  return [left + (x / vw) * width, top + (1 - y / vh) * height];
}

async function touch(page, x, y) {
  const [px, py] = await pagePoint(page, x, y);
  await page.touchscreen.tap(px, py);
}

async function touchNode(page, name) {
  const { nodes } = await until(page, { cmd: "find", name }, (a) => a.nodes.some((n) => n.shown && n.touch));
  const [x, y, w, h] = nodes.filter((n) => n.shown && n.touch).at(-1).bbox;
  await touch(page, x + w / 2, y + h / 2);
}

const phone = { viewport: { width: 360, height: 800 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const laptop = { viewport: { width: 1280, height: 800 }, hasTouch: true };

test("the page loads to the home screen in the phone's shape", async () => {
  const context = await browser.newContext(phone);
  const page = await open(context);
  await until(page, { cmd: "info" }, (a) => a.scene === "FrontLayer", 60);
  const info = await drive(page, { cmd: "info" });
  assert.deepEqual(info.frame_size, [720, 1600], "a 360x800 phone's shape");
  assert.deepEqual(info.page_rect, [0, 0, 360, 800], "the frame fills the page");
  assert.equal((await drive(page, { cmd: "store" })).store.FiveSwitch, true, "the launch wrote the store");
  assert.deepEqual(page.problems, []);
  await context.close();
});

test("a level played by touches counts the point, and the save outlives a browser restart", async () => {
  const profile = await mkdtemp(join(tmpdir(), "chronotap-profile-"));
  const restartable = () => chromium.launchPersistentContext(profile, {
    ...phone, executablePath, headless: true, args: ["--no-sandbox"],
  });
  const context = await restartable();
  const page = await open(context, "?start=level:2012");
  await until(page, { cmd: "info" }, (a) => a.scene === "ZuGameScene", 60);
  // The introduction, page by page.
  for (let pages = 0; pages < 20; ++pages) {
    const { nodes } = await drive(page, { cmd: "find", type: "Introduce" });
    if (nodes.length === 0) break;
    await touchNode(page, "Button_Next");
    await page.waitForTimeout(400);
  }
  await until(page, { cmd: "find", type: "Introduce" }, (a) => a.nodes.length === 0);
  const collected = async () => (await drive(page, { cmd: "find", type: "ZuWorld" })).nodes[0].props.collectCount;
  const before = await collected();
  // A wandering character (status 2), then the punched one standing (3); the hero is the one
  // that takes no taps.
  const wandering = 2, standing = 3;
  for (let attempt = 0; attempt < 12 && (await collected()) === before; ++attempt) {
    const { nodes } = await until(page, { cmd: "find", type: "ZuTouchItem" },
                                  (a) => a.nodes.some((n) => n.shown && n.props.touchable));
    const targets = nodes.filter((n) => n.shown && n.props.touchable);
    const target = targets.find((n) => n.props.status === standing) ??
                   targets.find((n) => n.props.status === wandering);
    if (!target) {
      await page.waitForTimeout(300);
      continue;
    }
    await touch(page, target.props.x, target.props.y);
    await page.waitForTimeout(target.props.status === standing ? 1500 : 900);
  }
  assert.equal(await collected(), before + 1, "one character sent home");
  if (shots) await page.screenshot({ path: join(shots, "web_phone_level.png") });
  assert.equal((await drive(page, { cmd: "store" })).store["2012kDiveInfoKey"], true,
               "the introduction read is saved");
  const { calls } = await drive(page, { cmd: "java" });
  assert.ok(calls.some((call) => call.method === "showAdBanner" && call.args[0] === true),
            "the level asked the Java side for its banner");
  const audio = (await drive(page, { cmd: "audio" })).calls;
  assert.ok(audio.some((call) => call.op === "playEffect" && call.file === "se_punch.mp3"),
            "the punch was heard");
  const [frame, strip] = await page.evaluate(() => [canvas, banner].map((element) => {
    const box = element.getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, shown: getComputedStyle(element).display !== "none" };
  }));
  assert.ok(strip.shown, "the banner is shown in its strip");
  assert.ok(frame.bottom <= strip.top + 0.5, `the frame ends above the banner: ${frame.bottom} / ${strip.top}`);
  assert.deepEqual(page.problems, []);
  await page.waitForTimeout(500);  // the last write on its way to IndexedDB
  await context.close();

  // The browser closed and opened again on the same profile: the launch finds the save.
  const again = await restartable();
  const later = await open(again);
  await until(later, { cmd: "info" }, (a) => a.scene === "FrontLayer", 60);
  const store = (await drive(later, { cmd: "store" })).store;
  assert.equal(store["2012kDiveInfoKey"], true, "the introduction read, after the restart");
  await later.reload();
  await until(later, { cmd: "info" }, (a) => a.scene === "FrontLayer", 60);
  assert.equal((await drive(later, { cmd: "store" })).store["2012kDiveInfoKey"], true, "after a reload");
  assert.deepEqual(later.problems, []);
  await again.close();
  await rm(profile, { recursive: true, force: true });
});

test("after one visit the page starts with the network cut", async () => {
  const context = await browser.newContext(phone);
  const page = await open(context);
  await until(page, { cmd: "info" }, (a) => a.scene === "FrontLayer", 60);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(500);
  await context.setOffline(true);
  await page.reload();
  await until(page, { cmd: "info" }, (a) => a.scene === "FrontLayer", 60);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test("a laptop-shaped window letterboxes the frame, and a second tab is refused", async () => {
  const context = await browser.newContext(laptop);
  const page = await open(context);
  await until(page, { cmd: "info" }, (a) => a.scene === "FrontLayer", 60);
  const { page_rect: [left, top, width, height], frame_size: [fw, fh] } = await drive(page, { cmd: "info" });
  assert.ok(Math.abs(width / height - fw / fh) < 0.01, `the frame's shape: ${width}x${height}`);
  assert.ok(Math.abs(height - 800) < 1 && Math.abs(left - (1280 - width) / 2) < 1 && Math.abs(top) < 1,
            `centred, as high as the window: ${[left, top, width, height]}`);
  if (shots) await page.screenshot({ path: join(shots, "web_laptop_home.png") });

  const second = await context.newPage();
  await second.goto(`${origin}/index.html`);
  await second.waitForFunction(() => document.getElementById("message").style.display === "block");
  assert.match(await second.textContent("#message"), /already open in another tab/);
  assert.deepEqual(page.problems, []);
  await context.close();
});

// A browser whose storage cannot be read (a private window, storage blocked): the game does not
// start on a fresh save that would replace the one kept there.
test("a save the browser cannot read stops the page before the game starts", async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    indexedDB.open = () => { throw new DOMException("storage is blocked", "SecurityError"); };
  });
  const page = await open(context);
  await page.waitForFunction(() => document.getElementById("message").style.display === "block");
  assert.match(await page.textContent("#message"), /could not start: the save .* could not be read/);
  await page.waitForTimeout(1000);
  assert.equal(await page.evaluate(() => window.chronotap?.startedAt ?? null), null, "the game started");
  assert.deepEqual(page.problems, []);
  await context.close();
});
