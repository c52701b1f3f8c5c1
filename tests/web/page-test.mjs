// Which build the app's page runs: the worker-thread one (corvel-mt.js, shared memory and its
// pool of threads) where the page is cross-origin isolated, the one without threads where it is
// not. The same folder is served twice, with and without the isolating headers that
// corvel-server --web-app sends; each page must draw its first frame.
//   node tests/web/page-test.mjs <web build>/browser-tests
import { join } from "node:path";
import { launchChromium, loadPlaywright, loopbackCertificate, requireFiles, serveFolder } from "./browser.mjs";

const app = join(process.argv[2], "..", "app");
requireFiles(app, ["index.html", "corvel.js", "corvel-mt.js", "corvel-mt.worker.js"],
             "build the page with its worker-thread build (scripts/web --threads)");
const playwright = loadPlaywright();
const certificate = loopbackCertificate();
const isolating = { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" };
const servers = [await serveFolder(certificate, app, {}, isolating), await serveFolder(certificate, app)];
const browser = await launchChromium(playwright, certificate.cert);

const failures = [];
try {
  for (const [i, { base }] of servers.entries()) {
    const isolated = i === 0;
    const page = await browser.newPage({ viewport: { width: 375, height: 667 } });
    const drawn = new Promise((resolve) => page.on("console", (m) => {
      if (m.text().startsWith("corvel: first frame drawn")) resolve(true);
    }));
    await page.goto(`${base}/index.html`);
    const first = await Promise.race([drawn, page.waitForTimeout(20000).then(() => false)]);
    const seen = await page.evaluate(() => ({
      isolated: self.crossOriginIsolated,
      script: [...document.scripts].map((s) => s.src.split("/").pop()).filter(Boolean),
      shared: typeof SharedArrayBuffer !== "undefined" && typeof wasmMemory !== "undefined" &&
        wasmMemory.buffer instanceof SharedArrayBuffer,
      threads: typeof PThread !== "undefined" ? PThread.unusedWorkers.length + PThread.runningWorkers.length : 0,
    }));
    const want = isolated ? { script: ["corvel-mt.js"], shared: true, threads: 3 } : { script: ["corvel.js"], shared: false, threads: 0 };
    const ok = first && seen.isolated === isolated && JSON.stringify(seen.script) === JSON.stringify(want.script) &&
      seen.shared === want.shared && seen.threads === want.threads;
    const what = isolated ? "an isolated page runs the worker-thread build" : "a page without isolation runs the build without threads";
    console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok ? "" : `: first frame ${first}, ${JSON.stringify(seen)}`}`);
    if (!ok) failures.push(what);
    await page.close();
  }
} finally {
  await browser.close();
  for (const { server } of servers) {
    server.closeAllConnections();
    server.close();
  }
}
console.log(failures.length ? `${failures.length} checks failed` : "all checks passed");
process.exit(failures.length ? 1 : 0);
