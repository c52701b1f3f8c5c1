// The web build's figures, measured in headless Chromium against corvel-server --web-app:
// - navigation to the first drawn frame (the page logs it, in performance.now() milliseconds
//   since the navigation began), on a fresh browser profile (nothing cached);
// - the preparation's picture download as the native `corvel_cards_bench 3 paced` measures it:
//   a new guest, its preparation's "ダウンロード" tapped, timed until the tutorial shows, on a
//   server whose catalogue makes 300 pictures (fronts and backs), with the longest frame of the
//   download (the automation "stats" over those frames).
// Each round is a fresh browser (a first visit); the median and the extremes are printed.
//
//   NODE_PATH=~/.cache/corvel-web/node/node_modules node bench/web/page-figures.mjs \
//       --server build/release/server/corvel-server --app build/web/app [--rounds 3] [--cards 215]
//
// The catalogue's size is given in cards; the server gives about one card in two a back picture,
// and the script prints how many pictures the preparation fetched (read from the access log).
import { driver, launchBrowser, missingPrerequisite, startServer, waitForApp } from "../../tests/web/WebSession.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const paths = { server: option("--server"), app: option("--app") };
const rounds = Number(option("--rounds", "3"));
const cards = option("--cards", "215");
const missing = missingPrerequisite(paths);
if (missing) {
  console.error(`cannot measure: ${missing}`);
  process.exit(1);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = (name, values, unit) =>
  console.log(`${name}: median ${median(values).toFixed(0)} ${unit} ` +
              `(min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}, ` +
              `${values.length} rounds)`);

const server = await startServer({ ...paths, extraArgs: ["--cards", cards] });
const firstFrame = [];
const preparation = [];
const longest = [];
let pictures = 0;
try {
  for (let round = 0; round < rounds; ++round) {
    const browser = await launchBrowser({ caFile: server.caFile });
    try {
      const page = browser.context.pages()[0] ?? await browser.context.newPage();
      const drawn = new Promise((resolve) => page.on("console", (m) => {
        const at = m.text().match(/first frame drawn at (\d+) ms/);
        if (at) resolve(Number(at[1]));
      }));
      await page.goto(`${server.origin}/app/`);
      firstFrame.push(await drawn);
      await waitForApp(page);
      const app = driver(page);
      await app.until("ref", "LoginPresenterContext.loginWindow");
      const opened = browser.context.waitForEvent("page");
      await app.tap("label", "ゲストではじめる");
      const signIn = await opened;
      await signIn.waitForSelector("#start");
      const closed = signIn.waitForEvent("close");
      await signIn.click("#start");
      await closed;
      await app.until("ref", "LoginPresenterContext.tapObject");
      await app.ok({ op: "press", x: 375, y: 300 });
      await app.until("ref", "PreparationInitializer.modal");
      const count = () => server.lines.filter((l) => /\/cards\/(front|back)\//.test(l)).length;
      const before = count();
      await app.ok({ op: "stats" });
      const start = Date.now();
      await app.tap("label", "ダウンロード");
      await app.until("ref", "TutorialInitializer.t1", true, 300);
      preparation.push(Date.now() - start);
      longest.push((await app.ok({ op: "stats" })).max_ms);
      pictures = count() - before;
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop();
}
summary("navigation to the first drawn frame", firstFrame, "ms");
summary(`preparation of ${pictures} pictures (tap to tutorial)`, preparation, "ms");
summary("its longest frame", longest, "ms");
