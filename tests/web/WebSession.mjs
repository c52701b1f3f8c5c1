// What the browser tests and the browser benchmark share: the reference server with the web app
// (a real corvel-server process on a free loopback port, its own data directory, its access log
// kept), headless Chromium (Debian's, driven by playwright-core, no browser download) trusting
// that server's CA for this run only, and the page's automation entry point.
import { createRequire } from "node:module";
import { spawn, execFileSync } from "node:child_process";
import { createHash, X509Certificate } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const require = createRequire(import.meta.url);

// Why this machine cannot run a browser test, or "" when it can.
export function missingPrerequisite({ app, server }) {
  if (!app || !existsSync(join(app, "corvel.wasm"))) {
    return `no web build at ${app}: build it with scripts/web`;
  }
  if (!server || !existsSync(server)) return `no corvel-server at ${server}: build the release preset`;
  try {
    require.resolve("playwright-core");
  } catch {
    return "playwright-core is not found: install it from npm into a cache directory and put its " +
           "node_modules on NODE_PATH (scripts/web-deps does, under ~/.cache/corvel-web/node)";
  }
  try {
    chromiumPath();
  } catch {
    return "no chromium on PATH: install Debian's chromium (apt-get install chromium)";
  }
  return "";
}

function chromiumPath() {
  return execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
}

// The reference server with the app under /app/. `origin` is https://127.0.0.1:PORT; every
// line it logs is kept in `lines` (the access log among them). Always stop() it.
export async function startServer({ server, app, extraArgs = [], timeoutMs = 60000 }) {
  const dir = mkdtempSync(join(tmpdir(), "corvel-web-test-"));
  const child = spawn(server, ["--data", join(dir, "data"), "--bind", "127.0.0.1", "--port", "0",
                               "--web-app", app, ...extraArgs],
                      { stdio: ["ignore", "pipe", "pipe"] });
  const lines = [];
  let out = "";
  let err = "";
  child.stderr.on("data", (d) => {
    err += d.toString();
    const parts = err.split("\n");
    err = parts.pop();
    lines.push(...parts);
  });
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const addresses = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(
        `corvel-server printed no addresses within ${timeoutMs} ms; its log:\n${lines.join("\n")}`)),
        timeoutMs);
    child.stdout.on("data", (d) => {
      out += d.toString();
      const api = out.match(/--api-base (\S+)/);
      const ca = out.match(/--ca-file (\S+)/);
      if (api && ca) {
        clearTimeout(timer);
        resolve({ api: api[1], ca: ca[1] });
      }
    });
    exited.then(({ code }) => reject(new Error(
        `corvel-server exited (${code}) before serving; its log:\n${lines.join("\n")}${err}`)));
  });
  const origin = new URL(addresses.api).origin;
  return {
    origin,
    caFile: addresses.ca,
    lines,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Headless Chromium trusting the CA in `caFile` for this run only (its key's hash on the
// command line; no system or user store is changed), a fresh profile deleted by close().
// `scale` is the device's pixel ratio (a phone's is 2 or 3).
export async function launchBrowser({ caFile, viewport = { width: 375, height: 667 }, scale = 1 }) {
  const { chromium } = require("playwright-core");
  const spki = new X509Certificate(readFileSync(caFile)).publicKey.export({ type: "spki", format: "der" });
  const profile = mkdtempSync(join(tmpdir(), "corvel-chromium-"));
  // The network here is closed: without these flags Chromium keeps trying outside hosts.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    viewport,
    deviceScaleFactor: scale,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-quic", "--no-first-run", "--ignore-gpu-blocklist", "--use-angle=swiftshader",
           "--enable-unsafe-swiftshader",
           `--ignore-certificate-errors-spki-list=${createHash("sha256").update(spki).digest("base64")}`],
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page's automation entry point, with each answer checked: a command that does not answer
// "ok" throws, naming the command and the answer, so a journey that goes wrong says where.
export function driver(page) {
  const send = (command) => page.evaluate((c) => window.corvel.automation(c), command);
  const ok = async (command) => {
    const answer = await send(command);
    if (!answer.ok) throw new Error(`${JSON.stringify(command)} -> ${JSON.stringify(answer)}`);
    return answer;
  };
  return {
    send,
    ok,
    // Until the object is active (or not), bounded by real time: the page's frames run at the
    // display's rate whatever the test does.
    until: (key, name, active = true, seconds = 60) =>
      ok({ op: "until", [key]: name, active, timeout_s: seconds, max_frames: 100000000 }),
    tap: (key, name) => ok({ op: "tap", [key]: name }),
    get: (key, name) => ok({ op: "get", [key]: name }),
    shown: async (key, name) => {
      const got = await send({ op: "get", [key]: name });
      return got.ok && got.exists !== false && got.active === true;
    },
    scenes: async () => (await ok({ op: "scenes" })).scenes,
  };
}

// Waits until the page offers corvel.automation (the app has started), bounded by real time.
export async function waitForApp(page, seconds = 60) {
  await page.waitForFunction(() => window.corvel && window.corvel.automation, null,
                             { timeout: seconds * 1000 });
}
