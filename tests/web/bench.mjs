// The browser build's figures, in Debian's chromium (headless, software GL): load to the first
// frame, frame time at 720x1280 with the script's share of it, the .wasm's size, and a whole
// autoplay play-through in the page (virtual time, as fast as the tab allows) against the
// native headless one. Not a test: it prints what it measured.
// Usage: node bench.mjs [SITE_DIR] [NATIVE_CHRONOTAP]   (defaults: build/web/site, build/release)
import { stat } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, serveSite } from "./site.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const site = resolve(process.argv[2] ?? join(root, "build/web/site"));
const native = resolve(process.argv[3] ?? join(root, "build/release/app/chronotap"));
const server = await serveSite(site);
const origin = server.origin;
const browser = await launchChromium();
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function fresh(query) {
  const context = await browser.newContext({ viewport: { width: 720, height: 1280 } });
  const page = await context.newPage();
  await page.goto(`${origin}/index.html${query}`);
  await page.waitForFunction(() => window.chronotap?.startedAt !== undefined, null, { timeout: 120000 });
  return { context, page };
}

// Load to the first frame, five fresh profiles (the save and the cache empty each time).
const loads = [];
for (let i = 0; i < 5; ++i) {
  const { context, page } = await fresh("?frame-size=720x1280");
  await page.waitForFunction(() => window.chronotap.frameStats().frames > 0);
  loads.push(await page.evaluate(() => performance.now()));
  await context.close();
}

// Frame time in a level's play field at 720x1280 (characters walking, both bars, the
// introduction over it), over ten seconds after five of warming up.
const { context, page } = await fresh("?frame-size=720x1280&start=level:2012");
await page.waitForTimeout(5000);
const before = await page.evaluate(() => ({ ...window.chronotap.frameStats(), at: performance.now() }));
await page.waitForTimeout(10000);
const after = await page.evaluate(() => ({ ...window.chronotap.frameStats(), at: performance.now() }));
await context.close();
const callbacks = after.callbacks - before.callbacks;
const seconds = (after.at - before.at) / 1000;

// One whole play-through by the built-in player, in the page and natively, both headless.
const play = await fresh("?headless&autoplay&autoplay-turns=1");
await play.page.waitForFunction(() => window.chronotap.endedAt !== undefined, null, { timeout: 900000, polling: 1000 });
const pageSeconds = await play.page.evaluate(() => (window.chronotap.endedAt - window.chronotap.startedAt) / 1000);
const pageFrames = await play.page.evaluate(() => window.chronotap.frameStats().frames);
await play.context.close();
const store = join(mkdtempSync(join(tmpdir(), "chronotap-bench-")), "store.sqlite");
const started = performance.now();
execFileSync(native, ["--headless", "--autoplay", "--autoplay-turns", "1", "--res", join(root, "res"),
                      "--store", store], { env: { ...process.env, SDL_AUDIODRIVER: "dummy" }, stdio: "ignore" });
const nativeSeconds = (performance.now() - started) / 1000;

const wasm = (await stat(join(site, "chronotap.wasm"))).size;
const data = (await stat(join(site, "chronotap.data"))).size;
console.log(`load to first frame: median ${median(loads).toFixed(0)} ms (${loads.map((t) => t.toFixed(0)).join(", ")})`);
console.log(`frames at 720x1280: ${(callbacks / seconds).toFixed(1)} a second (goal 60), script ` +
            `${((after.script_ms - before.script_ms) / callbacks).toFixed(2)} ms a frame (goal <= 4), ` +
            `longest ${after.longest_ms.toFixed(1)} ms`);
console.log(`chronotap.wasm ${(wasm / 1e6).toFixed(2)} MB (goal <= 4), chronotap.data ${(data / 1e6).toFixed(2)} MB`);
console.log(`one autoplay play-through: page ${pageSeconds.toFixed(1)} s (${pageFrames} frames), ` +
            `native headless ${nativeSeconds.toFixed(1)} s (${(pageSeconds / nativeSeconds).toFixed(1)}x)`);
await browser.close();
server.close();
