// What the browser tests share: headless Chromium (Debian's, through playwright-core from npm; no
// browser is downloaded) trusting one certificate key for this run only, a loopback HTTPS server
// with a fresh self-signed certificate, and the skip code CTest knows (77) when something the
// test needs is not on this machine.
import { execFileSync } from "node:child_process";
import { createHash, X509Certificate } from "node:crypto";
import { createServer } from "node:https";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { homedir, tmpdir } from "node:os";
import { join } from "node:path";

export const SKIP = 77;

export function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(SKIP);
}

// playwright-core from NODE_PATH, or from the npm folder of the web cache.
export function loadPlaywright() {
  const cache = process.env.CORVEL_WEB_CACHE || join(homedir(), ".cache", "corvel-web");
  const require = createRequire(join(cache, "node", "package.json"));
  for (const load of [() => createRequire(import.meta.url)("playwright-core"),
                      () => require("playwright-core")]) {
    try {
      return load();
    } catch {}
  }
  skip(`playwright-core is not installed: npm install --prefix ${join(cache, "node")} playwright-core`);
}

export function chromiumPath() {
  try {
    return execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
  } catch {
    skip("no chromium on PATH (Debian: apt-get install chromium)");
  }
}

// A key and self-signed certificate for 127.0.0.1, made by openssl in a temporary folder.
export function loopbackCertificate() {
  const dir = mkdtempSync(join(tmpdir(), "corvel-browser-test-"));
  try {
    execFileSync("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
      "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
      "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem")], { stdio: "ignore" });
    return { key: readFileSync(join(dir, "key.pem")), cert: readFileSync(join(dir, "cert.pem")) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The Chromium flag that trusts the key of this PEM certificate (a CA's or a self-signed one's).
export function trustFlag(pem) {
  const spki = new X509Certificate(pem).publicKey.export({ type: "spki", format: "der" });
  return `--ignore-certificate-errors-spki-list=${createHash("sha256").update(spki).digest("base64")}`;
}

export async function launchChromium(playwright, trustedPem) {
  // The network here is closed: without these flags Chromium keeps trying outside hosts.
  return playwright.chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-quic", "--no-first-run", "--ignore-gpu-blocklist", "--use-angle=swiftshader",
           "--enable-unsafe-swiftshader", trustFlag(trustedPem)],
  });
}

export function requireFiles(dir, names, howToBuild) {
  for (const name of names) {
    if (!existsSync(join(dir, name))) skip(`${join(dir, name)} is missing: ${howToBuild}`);
  }
}

const types = { html: "text/html", js: "text/javascript", wasm: "application/wasm" };

// An HTTPS server on 127.0.0.1 (a free port) serving the files of `dir` with `headers`, and
// `routes` (path -> handler(req, res)) before them. Resolves to { server, port, base }.
export async function serveFolder(certificate, dir, routes = {}, headers = {}) {
  const server = createServer(certificate, (req, res) => {
    const path = new URL(req.url, "https://127.0.0.1").pathname;
    if (routes[path]) return routes[path](req, res);
    try {
      const file = readFileSync(join(dir, path.slice(1)));
      res.writeHead(200, { ...headers, "Content-Type": types[path.split(".").pop()] || "application/octet-stream" });
      res.end(file);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { server, port, base: `https://127.0.0.1:${port}` };
}
