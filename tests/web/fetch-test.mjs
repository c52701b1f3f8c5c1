// The fetch backend (platform/web/FetchHttpClient.cpp) in headless Chromium, against a loopback
// HTTPS server that answers, fails, stalls and overflows on purpose: each case's outcome (status,
// error text, body) must be the native client's for the same server behaviour.
//   node tests/web/fetch-test.mjs <web build>/browser-tests
import { createServer as createTcp } from "node:net";
import { launchChromium, loadPlaywright, loopbackCertificate, requireFiles, serveFolder } from "./browser.mjs";

const pages = process.argv[2];
requireFiles(pages, ["fetch-case.html", "corvel-fetch-case.js", "corvel-fetch-case.wasm"],
             "build the web build's test pages (scripts/web --tests)");
const playwright = loadPlaywright();
const certificate = loopbackCertificate();

const held = new Set();  // responses left hanging on purpose, ended when the test ends
let firstAnswered = false;
const routes = {
  "/ok": (req, res) => res.writeHead(200, { "X-Reply": "yes" }).end("hello"),
  "/echo": (req, res) => {
    let body = "";
    req.on("data", (chunk) => { body += chunk; });
    req.on("end", () => res.writeHead(200).end(`${req.method} ${req.headers["x-case"]} ${body}`));
  },
  "/missing": (req, res) => res.writeHead(404).end("no such thing"),
  "/broken": (req, res) => res.writeHead(500).end(),
  "/big-announced": (req, res) => res.writeHead(200, { "Content-Length": 5000 }).end("x".repeat(5000)),
  "/big-chunked": (req, res) => {
    res.writeHead(200);
    for (let i = 0; i < 10; ++i) res.write("x".repeat(500));
    res.end();
  },
  // The sequence's first answer comes late; the second says whether it arrived after the first
  // had been answered.
  "/first": (req, res) => setTimeout(() => { firstAnswered = true; res.writeHead(200).end("first"); }, 200),
  "/second": (req, res) => res.writeHead(200).end(firstAnswered ? "after the first" : "while the first was out"),
  "/stall-after-headers": (req, res) => {
    res.writeHead(200, { "Content-Length": 100 }).flushHeaders();
    held.add(res);
  },
  "/stall-mid-body": (req, res) => {
    res.writeHead(200, { "Content-Length": 100 }).write("x".repeat(10));
    held.add(res);
  },
};
// Accepts connections and never says a word: a TLS handshake that never ends.
const silent = createTcp((socket) => held.add(socket));
// Bound and closed again: a port where nothing listens.
const closed = createTcp();
const listen = (s) => new Promise((resolve) => s.listen(0, "127.0.0.1", () => resolve(s.address().port)));
const { server, port, base } = await serveFolder(certificate, pages, routes);
const silentPort = await listen(silent);
const closedPort = await listen(closed);
await new Promise((resolve) => closed.close(resolve));

const quick = { connectMs: 5000, stallMs: 5000, cap: 1 << 20 };
const cases = [
  { name: "answer with a header", url: `${base}/ok`, expect: { status: 200, error: "", body: "hello", header: "yes" } },
  { name: "POST sends its body and headers", method: "POST", url: `${base}/echo`, body: "a=1",
    expect: { status: 200, error: "", body: "POST 1 a=1" } },
  { name: "404 keeps its body", url: `${base}/missing`,
    expect: { status: 404, error: "HTTP/1.1 404 Not Found", body: "no such thing" } },
  { name: "500", url: `${base}/broken`, expect: { status: 500, error: "HTTP/1.1 500 Internal Server Error", body: "" } },
  { name: "announced body over the cap", url: `${base}/big-announced`, cap: 1000,
    expect: { status: 0, error: "response body exceeds 1000 bytes", body: "" } },
  { name: "chunked body over the cap", url: `${base}/big-chunked`, cap: 1000,
    expect: { status: 0, error: "response body exceeds 1000 bytes", body: "" } },
  { name: "body at the cap", url: `${base}/big-announced`, cap: 5000,
    expect: { status: 200, error: "", body: "x".repeat(5000) } },
  { name: "no answer to the connection", url: `https://127.0.0.1:${silentPort}/`, connectMs: 300,
    expect: { status: 0, error: "Connection timed out after 300 milliseconds", body: "" } },
  { name: "stall after the headers", url: `${base}/stall-after-headers`, stallMs: 300,
    expect: { status: 0, error: "Operation timed out: no data from the server for 300 ms", body: "" } },
  { name: "stall in the body", url: `${base}/stall-mid-body`, stallMs: 300,
    expect: { status: 0, error: "Operation timed out: no data from the server for 300 ms", body: "" } },
  { name: "refused", url: `https://127.0.0.1:${closedPort}/`,
    expect: { status: 0, errorStarts: "the browser could not fetch the URL", body: "" } },
  { name: "a sequence keeps one request on the wire", url: `${base}/first`, then: `${base}/second`,
    expect: { status: 200, error: "", body: "after the first", bodies: ["first", "after the first"] } },
  { name: "plain http", url: `http://127.0.0.1:${port}/ok`,
    expect: { status: 0, error: "Protocol not supported: only https URLs are fetched", body: "" } },
];

const browser = await launchChromium(playwright, certificate.cert);
let failures = 0;
try {
  const page = await (await browser.newContext()).newPage();
  page.on("pageerror", (e) => console.log(`[page error] ${e.message}`));
  await page.goto(`${base}/fetch-case.html`);
  for (const c of cases) {
    const seen = await page.evaluate((c) => runCase(c), { ...quick, ...c });
    const { expect } = c;
    const wrong = [];
    if (seen.status !== expect.status) wrong.push(`status ${seen.status}, expected ${expect.status}`);
    if ("error" in expect && seen.error !== expect.error) wrong.push(`error "${seen.error}", expected "${expect.error}"`);
    if (expect.errorStarts && !seen.error.startsWith(expect.errorStarts))
      wrong.push(`error "${seen.error}", expected it to start "${expect.errorStarts}"`);
    if (seen.body !== expect.body) wrong.push(`body of ${seen.body.length} bytes "${seen.body.slice(0, 40)}", expected "${expect.body.slice(0, 40)}"`);
    if (expect.bodies && JSON.stringify(seen.bodies) !== JSON.stringify(expect.bodies))
      wrong.push(`bodies ${JSON.stringify(seen.bodies)}, expected ${JSON.stringify(expect.bodies)}`);
    if ("header" in expect && seen.header !== expect.header) wrong.push(`X-Reply "${seen.header}", expected "${expect.header}"`);
    if (seen.active !== 0) wrong.push(`${seen.active} requests still active`);
    console.log(`${wrong.length ? "FAIL" : "ok  "} ${c.name}${wrong.length ? ": " + wrong.join("; ") : ""}`);
    failures += wrong.length ? 1 : 0;
  }
} finally {
  await browser.close();
  for (const h of held) h.destroy();
  server.closeAllConnections();
  server.close();
  silent.close();
}
console.log(failures ? `${failures} of ${cases.length} cases failed` : `all ${cases.length} cases passed`);
process.exit(failures ? 1 : 0);
