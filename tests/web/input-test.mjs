// Touch and mouse input in headless Chromium: the app's page (its canvas scaled to the window
// with bars, here a landscape window at a phone's pixel ratio of 2) runs the engine's window loop
// on a horizontal ScrollRect whose first cell is a button. A tap and a click must press it once each (the browser's mouse
// events made up from a touch must not press it again), a finger's drag and a mouse drag must
// move the content by the distance dragged, in canvas units.
//   node tests/web/input-test.mjs <web build>/browser-tests
import { launchChromium, loadPlaywright, loopbackCertificate, requireFiles, serveFolder } from "./browser.mjs";

const pages = process.argv[2];
requireFiles(pages, ["input-case.html", "corvel-input-case.js", "corvel-input-case.wasm", "corvel-input-case.data"],
             "build the web build's test pages (scripts/web --tests)");
const playwright = loadPlaywright();
const certificate = loopbackCertificate();
const { server, base } = await serveFolder(certificate, pages);
const browser = await launchChromium(playwright, certificate.cert);

const failures = [];
function check(what, ok, detail) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok ? "" : ": " + detail}`);
  if (!ok) failures.push(what);
}

try {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 2, hasTouch: true });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log(`[page error] ${e.message}`));
  await page.goto(`${base}/input-case.html`);
  const state = () => page.evaluate(() => JSON.parse(Module.ccall("corvel_input_state", "string", [], [])));
  // Frames drawn by the page: input reaches the app in the frame after it arrives.
  const frames = (n) => page.evaluate((n) => new Promise((resolve) => {
    const next = () => (n-- > 0 ? requestAnimationFrame(next) : resolve());
    next();
  }), n);
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun &&
    JSON.parse(Module.ccall("corvel_input_state", "string", [], [])).loaded, null, { timeout: 20000 });

  // Canvas units to page pixels, from where the page put the canvas.
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const scale = box.width / 750;
  check("the canvas keeps the app's shape, centred between bars",
        Math.abs(box.height / box.width - 1334 / 750) < 0.01 && box.left > 100 && box.top === 0,
        JSON.stringify(box));
  const onPage = (x, y) => ({ x: box.left + x * scale, y: box.top + y * scale });
  const cellCentre = (s) => onPage(s.cell[0] + s.cell[2] / 2, s.cell[1] + s.cell[3] / 2);
  const waitFor = (test) => page.waitForFunction(test, null, { timeout: 5000 }).catch(() => {});
  const clicksReach = (n) => waitFor(`JSON.parse(Module.ccall("corvel_input_state", "string", [], [])).clicks >= ${n}`);

  let s = await state();
  const button = cellCentre(s);
  await page.touchscreen.tap(button.x, button.y);
  await clicksReach(1);
  await frames(5);  // a click the browser made up from the touch would have come by now
  s = await state();
  check("a tap presses the button once", s.clicks === 1, `${s.clicks} clicks`);
  await page.mouse.click(button.x, button.y);
  await clicksReach(2);
  await frames(5);
  s = await state();
  check("a mouse click presses the button once", s.clicks === 2, `${s.clicks} clicks`);

  // A finger's drag to the left from the viewport's right part, one move per frame, through the
  // browser's touch events; it stays on the canvas.
  const cdp = await context.newCDPSession(page);
  const touch = (type, at) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [{ x: at.x, y: at.y }] : [] });
  const from = onPage(550, 350);
  const drag = 120;
  await touch("touchStart", from);
  await frames(1);
  for (let i = 1; i <= 6; ++i) {
    await touch("touchMove", { x: from.x - (drag * i) / 6, y: from.y });
    await frames(1);
  }
  await touch("touchEnd", null);
  await frames(3);
  s = await state();
  check("a finger's drag scrolls the content by the distance dragged",
        Math.abs(s.contentX + drag / scale) < 2, `content at ${s.contentX}, expected ${-drag / scale}`);
  check("a drag is not a tap", s.clicks === 2, `${s.clicks} clicks`);

  // A mouse drag back to the right.
  const before = s.contentX;
  const grab = onPage(300, 350);
  await page.mouse.move(grab.x, grab.y);
  await page.mouse.down();
  await frames(1);
  for (let i = 1; i <= 4; ++i) {
    await page.mouse.move(grab.x + (60 * i) / 4, grab.y);
    await frames(1);
  }
  await page.mouse.up();
  await frames(3);
  s = await state();
  check("a mouse drag scrolls the content back", Math.abs(s.contentX - (before + 60 / scale)) < 2,
        `content at ${s.contentX}, expected ${before + 60 / scale}`);
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
}
console.log(failures.length ? `${failures.length} checks failed` : "all checks passed");
process.exit(failures.length ? 1 : 0);
