// Opens the web app in headless Chromium (Debian's, driven by playwright-core) and saves a
// screenshot of the page once its first frames are drawn.
// Usage: node scripts/web-screenshot.mjs URL OUT.png [SECONDS] [CA.pem]
// With CA.pem (the reference server's --ca-file), this browser run trusts that CA's key, and only
// this run: Chromium is told the key's hash, nothing is added to a system or user store.
// playwright-core comes from npm (NODE_PATH or a node_modules beside the script); no browser is
// downloaded: the chromium on PATH is used.
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { createHash, X509Certificate } from "node:crypto";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const [url, out, seconds = "8", caFile] = process.argv.slice(2);
if (!url || !out) {
  console.error("usage: node scripts/web-screenshot.mjs URL OUT.png [SECONDS]");
  process.exit(2);
}
const executablePath = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const userDataDir = mkdtempSync(join(tmpdir(), "corvel-chromium-"));
const trust = [];
if (caFile) {
  const spki = new X509Certificate(readFileSync(caFile)).publicKey.export({ type: "spki", format: "der" });
  trust.push(`--ignore-certificate-errors-spki-list=${createHash("sha256").update(spki).digest("base64")}`);
}
// The network here is closed: without these flags Chromium keeps trying outside hosts.
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath,
  headless: true,
  viewport: { width: 375, height: 667 },
  args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-quic", "--no-first-run", "--ignore-gpu-blocklist", "--use-angle=swiftshader",
         "--enable-unsafe-swiftshader", ...trust],
});
const page = context.pages()[0] ?? await context.newPage();
const started = Date.now();
page.on("console", (m) => console.log(`[page ${((Date.now() - started) / 1000).toFixed(2)}s] ${m.text()}`));
page.on("pageerror", (e) => console.log(`[page error] ${e.message}\n${e.stack}`));
await page.goto(url);
const isolated = await page.evaluate(() => self.crossOriginIsolated);
console.log(`cross-origin isolated: ${isolated}`);
await page.waitForTimeout(Number(seconds) * 1000);
await page.screenshot({ path: out });
await context.close();
console.log(`saved ${out}`);
