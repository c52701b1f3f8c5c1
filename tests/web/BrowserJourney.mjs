// The web build played in headless Chromium against the reference server (corvel-server
// --web-app), driven through the page's corvel.automation as the native journeys drive
// `corvel --automation`: the guest sign-in through the real sign-in window the app opens, the
// preparation's download, the tutorial's free draw, the collection, home with its pictures, a coin
// draw and its reveal, then a reload that keeps the user signed in and the pictures cached (the
// server is asked for none again).
//
//   node tests/web/BrowserJourney.mjs --server corvel-server --app build/web/app
//        [--required] [--screenshots DIR]
//
// Without the web build, playwright-core or chromium it says what is missing and exits 77
// (skipped), or 1 with --required. --screenshots saves web-collection.png, web-home.png and
// web-reveal.png there as the journey passes those screens, drawn as on a phone (375 x 667
// points at 2 pixels a point, the 750 x 1334 of the native screenshots).
import { join } from "node:path";
import { driver, launchBrowser, missingPrerequisite, startServer, waitForApp } from "./WebSession.mjs";

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : undefined;
};
const required = args.includes("--required");
const screenshots = option("--screenshots");
const paths = { server: option("--server"), app: option("--app") };

const missing = missingPrerequisite(paths);
if (missing) {
  console.log(`browser journey ${required ? "cannot run" : "skipped"}: ${missing}`);
  process.exit(required ? 1 : 77);
}

const started = Date.now();
const say = (text) => console.log(`[${((Date.now() - started) / 1000).toFixed(1)}s] ${text}`);
function check(condition, what) {
  if (!condition) throw new Error(`check failed: ${what}`);
}

const server = await startServer(paths);
const browser = await launchBrowser({ caFile: server.caFile, scale: screenshots ? 2 : 1 });
const pageLog = [];
let failed = false;
try {
  const page = browser.context.pages()[0] ?? await browser.context.newPage();
  page.on("console", (m) => pageLog.push(`[page] ${m.text()}`));
  page.on("pageerror", (e) => pageLog.push(`[page error] ${e.message}`));
  // The picture downloads the server has answered so far (its access log).
  const pictureRequests = () => server.lines.filter((l) => /\/cards\/(front|back)\//.test(l)).length;
  const shoot = async (name) => {
    if (screenshots) await page.screenshot({ path: join(screenshots, name) });
  };

  say("title screen");
  await page.goto(`${server.origin}/app/`);
  check(await page.evaluate(() => self.crossOriginIsolated), "the page is cross-origin isolated");
  await waitForApp(page);
  let app = driver(page);
  await app.until("ref", "LoginPresenterContext.loginWindow");

  say("guest sign-in through the sign-in window");
  const opened = browser.context.waitForEvent("page", { timeout: 30000 });
  await app.tap("label", "ゲストではじめる");
  const signIn = await opened;
  signIn.on("console", (m) => pageLog.push(`[sign-in] ${m.text()}`));
  const urls = (await app.ok({ op: "browser" })).urls;
  check(urls.length === 1 && urls[0].startsWith(`${server.origin}/auth/guest?access_token=`),
        `the app opened its sign-in page: ${JSON.stringify(urls)}`);
  await signIn.waitForSelector("#start", { timeout: 30000 });
  const closed = signIn.waitForEvent("close", { timeout: 30000 });
  await signIn.click("#start");
  // The finished page hands the link to the app and closes its window.
  await closed;
  await app.until("ref", "LoginPresenterContext.tapObject");

  say("preparation and its download");
  await app.ok({ op: "press", x: 375, y: 300 });
  await app.until("ref", "PreparationInitializer.modal");
  const beforeDownload = pictureRequests();
  await app.tap("label", "ダウンロード");
  await app.until("ref", "TutorialInitializer.t1", true, 180);
  const downloaded = pictureRequests() - beforeDownload;
  check(downloaded > 0, "preparation downloaded the pictures");
  say(`${downloaded} pictures downloaded`);

  say("the tutorial's free draw");
  for (let page = 1; page <= 3; ++page) await app.tap("label", "次へ");
  await app.until("ref", "TutorialInitializer.t4");
  await app.tap("label", "無料で7枚引く");
  const revealAll = async (shot) => {
    await app.until("ref", "GachaResultInitializer.startButton");
    await app.tap("ref", "GachaResultInitializer.startButton");
    let first = true;
    while (!(await app.shown("ref", "GachaResultInitializer.resultView"))) {
      await app.until("ref", "GachaResultInitializer.nextButton");
      if (first && shot) await shoot(shot);
      first = false;
      await app.tap("ref", "GachaResultInitializer.nextButton");
    }
  };
  await revealAll();
  const drawn = await app.get("ref", "GachaResultInitializer.container");
  check(drawn.children.length === 7, `the free draw shows 7 cards: ${drawn.children.length}`);

  say("the collection, then home with pictures");
  await app.tap("label", "コレクションへ");
  await app.until("ref", "CollectionsInitializer.container");
  await app.ok({ op: "step", frames: 60 });
  await shoot("web-collection.png");
  await app.tap("label", "ホーム");
  const bonus = "[ログインボーナス]\n10コルベルコインを手に入れました！";
  await app.until("label", bonus);
  await app.tap("label", "閉じる");
  await app.until("label", bonus, false);
  await app.until("ref", "HomeCardPresenter.cardObjectTransformList[0]");
  // Card pictures (654 x 910) on home's objects, waited for frame by frame.
  const homePictures = async () => {
    for (let i = 0; i < 100; ++i) {
      const tree = JSON.stringify((await app.ok({ op: "tree", scene: "home" })).scenes);
      const shown = (tree.match(/"texture":\{"h":910,"w":654\}/g) || []).length;
      if (shown > 0) return shown;
      await app.ok({ op: "step", frames: 5 });
    }
    return 0;
  };
  check(await homePictures() > 0, "home shows card pictures");
  await app.ok({ op: "step", frames: 60 });
  await shoot("web-home.png");

  say("a coin draw and its reveal");
  await app.tap("label", "ガチャ");
  await app.until("ref", "GachaInitializer.gacha1Window");
  await app.until("label", "1枚引く");
  await app.ok({ op: "step", frames: 30 });
  await app.tap("label", "1枚引く");
  await app.until("label", "購入する(10コイン)");
  await app.tap("path", "confirm/Canvas/Window/Options/Option1/Button");
  await revealAll("web-reveal.png");
  const coin = await app.get("ref", "GachaResultInitializer.container");
  check(coin.children.length === 1, `the coin draw shows 1 card: ${coin.children.length}`);
  const stats = await app.ok({ op: "stats" });
  say(`frames ${stats.frames}, longest ${stats.max_ms} ms, p99 ${stats.p99_ms} ms`);

  say("reload: still signed in, pictures from the cache");
  const beforeReload = pictureRequests();
  await page.reload();
  await waitForApp(page);
  app = driver(page);
  await app.until("ref", "LoginPresenterContext.tapObject");
  check(!(await app.shown("ref", "LoginPresenterContext.loginWindow")), "no sign-in after the reload");
  await app.ok({ op: "press", x: 375, y: 300 });
  await app.until("ref", "HomeCardPresenter.cardObjectTransformList[0]", true, 120);
  check(await homePictures() > 0, "home shows card pictures after the reload");
  check(pictureRequests() === beforeReload,
        `no picture downloaded again after the reload: ${pictureRequests() - beforeReload} were`);
  say("journey done");
} catch (e) {
  failed = true;
  console.log(`browser journey failed: ${e.stack || e}`);
  console.log(pageLog.slice(-40).join("\n"));
  console.log(server.lines.slice(-20).join("\n"));
} finally {
  await browser.close();
  await server.stop();
}
process.exit(failed ? 1 : 0);
