// Opens the web app in headless Chromium (Debian's, driven by playwright-core) and saves a
// screenshot of the page once its first frames are drawn.
// Usage: node scripts/web-screenshot.mjs URL OUT.png [SECONDS]
// playwright-core comes from npm (NODE_PATH or a node_modules beside the script); no browser is
// downloaded: the chromium on PATH is used.
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const [url, out, seconds = "8"] = process.argv.slice(2);
if (!url || !out) {
  console.error("usage: node scripts/web-screenshot.mjs URL OUT.png [SECONDS]");
  process.exit(2);
}
const executablePath = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const userDataDir = mkdtempSync(join(tmpdir(), "corvel-chromium-"));
// The network here is closed: without these flags Chromium keeps trying outside hosts.
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath,
  headless: true,
  viewport: { width: 375, height: 667 },
  args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-quic", "--no-first-run", "--ignore-gpu-blocklist", "--use-angle=swiftshader",
         "--enable-unsafe-swiftshader"],
});
const page = context.pages()[0] ?? await context.newPage();
const started = Date.now();
page.on("console", (m) => console.log(`[page ${((Date.now() - started) / 1000).toFixed(2)}s] ${m.text()}`));
page.on("pageerror", (e) => console.log(`[page error] ${e.message}\n${e.stack}`));
await page.goto(url);
await page.waitForTimeout(Number(seconds) * 1000);
await page.screenshot({ path: out });
await context.close();
console.log(`saved ${out}`);
