// The browser build in headless Chromium at a phone's size, as a player meets it: the first frame
// comes within a bound and shows a picture (not one colour), a tap starts a run, held fingers swing
// round pins and letting go drifts, a hidden page pauses, a minute under the autopilot runs at a
// measured frame rate, a reload finds the best score and the balance kept, a second tab waits
// while the first plays and takes over without losing a coin, a bad address option shows its
// message and the accepted options, a second visit starts without the network, and a new build's
// service worker replaces the cached copy.
//   node tests/web/browser_test.cjs BUILD_WEB_DIR [SCREENSHOT.png]
// Needs puppeteer-core on NODE_PATH and chromium on PATH (tests/web/run.sh sets both up).
// TD_WEB_VERBOSE=1 echoes the page's console; TD_WEB_FIRST_FRAME_MS and TD_WEB_AUTOPILOT_SECONDS
// change the bound (5000 ms) and the autopilot's minute.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./server.cjs');

const dir = path.resolve(process.argv[2] || 'build-web');
const shotPath = process.argv[3] || path.join(os.tmpdir(), 'tetherdrift-web-390x844.png');
const firstFrameBoundMs = Number(process.env.TD_WEB_FIRST_FRAME_MS || 5000);
const autopilotSeconds = Number(process.env.TD_WEB_AUTOPILOT_SECONDS || 60);

const net = { offline: false, encodings: new Set() };

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced) as [r, g, b] samples.
function pngSamples(buf, step) {
  const w = buf.readUInt32BE(16), h = buf.readUInt32BE(20), depth = buf[24], type = buf[25];
  if (depth !== 8 || (type !== 2 && type !== 6) || buf[28] !== 0) throw new Error(`unexpected PNG ${depth}/${type}`);
  const chunks = [];
  for (let i = 8; i < buf.length;) {
    const n = buf.readUInt32BE(i);
    if (buf.toString('latin1', i + 4, i + 8) === 'IDAT') chunks.push(buf.subarray(i + 8, i + 8 + n));
    i += 12 + n;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const bpp = type === 6 ? 4 : 3, stride = w * bpp;
  const rows = [];
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? line[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      line[x] = (line[x] + pred) & 255;
    }
    rows.push(line);
    prev = line;
  }
  const out = [];
  for (let y = 0; y < h; y += step)
    for (let x = 0; x < w; x += step) out.push([rows[y][x * bpp], rows[y][x * bpp + 1], rows[y][x * bpp + 2]]);
  return out;
}
// A picture: many colours, and no one colour over almost all of it.
function pictureStats(png) {
  const s = pngSamples(png, 4);
  const counts = new Map();
  for (const [r, g, b] of s) {
    const k = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  return { colours: counts.size, top: Math.max(...counts.values()) / s.length };
}

async function open(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction('window.Module && Module.tdFrames >= 1', { timeout: 30000, polling: 50 });
  return page.evaluate(() => Module.tdFirstFrameMs);
}
const saved = (page, key) => page.evaluate((k) => Module.ccall('td_saved_number', 'number', ['string'], [k]), key);
const frames = (page) => page.evaluate(() => Module.tdFrames);
const count = (page, what) => page.evaluate((w) => Module.ccall('td_run_count', 'number', ['string'], [w]), what);
const notice = (page) => page.evaluate(() => {
  const n = document.getElementById('notice');
  return n && getComputedStyle(n).display !== 'none' ? n.innerText : '';
});
async function waitFor(fn, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v || Date.now() > end) return v;
    await sleep(200);
  }
}

// Hides or shows the page as a phone does when the player switches away.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

(async () => {
  const wasm = path.join(dir, 'tetherdrift.wasm');
  check(fs.existsSync(wasm), `${wasm} exists`);
  if (failures.length) process.exit(1);
  const server = await serve(dir, net);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const base = `${origin}/tetherdrift.html`;
  const chromium = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'td-web-profile-'));
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=user-gesture-required',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-backgrounding-occluded-windows', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  const problems = [], missing = [], infoAsWarning = [];
  async function newPage() {
    const page = await browser.newPage();
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => {
      if (process.env.TD_WEB_VERBOSE) console.log('page: ' + m.text());
      if (/Aborted|RuntimeError|exception/i.test(m.text())) problems.push(m.text());
      if (m.type() === 'warning' && /^\[info\]/.test(m.text())) infoAsWarning.push(m.text());
    });
    page.on('response', (r) => { if (r.status() >= 400) missing.push(`${r.status()} ${r.url()}`); });
    await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
                         userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                                    'Chrome/120 Mobile Safari/537.36' });
    return page;
  }
  let code = 0;
  try {
    const page = await newPage();
    const firstMs = await open(page, `${base}?seed=1`);
    console.log(`first frame: ${firstMs.toFixed(0)} ms after navigation`);
    check(firstMs < firstFrameBoundMs, `first frame within ${firstFrameBoundMs} ms`);
    check(Number.isNaN(await saved(page, 'HighScore')), 'a fresh browser profile has no best score');
    await sleep(1500);
    const png = await page.screenshot({ path: shotPath });
    console.log(`screenshot: ${shotPath}`);
    const pic = pictureStats(png);
    console.log(`the menu's picture: ${pic.colours} colours, the commonest covers ${(100 * pic.top).toFixed(0)}%`);
    check(pic.colours >= 24 && pic.top < 0.8, 'the page shows a picture, not (almost) one colour');
    check([...net.encodings].some((e) => e.startsWith('tetherdrift.wasm')), 'the wasm is sent compressed');

    // A tap starts the run; a held finger holds the rope round a pin, and letting go is a drift.
    // A fresh profile's first two curves are the lesson (the game waits for the hold, then for
    // the release), so the finger holds and lets go a few times.
    const runsBefore = await count(page, 'runs');
    await page.touchscreen.tap(195, 600);
    const runsAfter = await waitFor(async () => (await count(page, 'runs')) > runsBefore && count(page, 'runs'), 3000);
    console.log(`runs after a tap: ${runsBefore} -> ${await count(page, 'runs')}`);
    check(runsAfter > runsBefore, 'a tap starts a run');
    const driftsBefore = await count(page, 'drifts');
    for (let i = 0; i < 8 && (await count(page, 'drifts')) === driftsBefore; ++i) {
      await page.touchscreen.touchStart(195, 600);
      await sleep(900);
      await page.touchscreen.touchEnd();
      await sleep(700);
    }
    console.log(`drifts after held fingers: ${driftsBefore} -> ${await count(page, 'drifts')}`);
    check((await count(page, 'drifts')) > driftsBefore, 'holding and letting go drifts');
    const f1 = await frames(page);
    await sleep(300);
    check((await frames(page)) > f1, 'the game runs on after the taps, the holds and the releases');

    // Hidden: the game stops counting frames; shown again: it goes on.
    await setHidden(page, true);
    await sleep(300);
    const hiddenAt = await frames(page);
    await sleep(700);
    check((await frames(page)) === hiddenAt, 'a hidden page pauses the game');
    await setHidden(page, false);
    await sleep(500);
    check((await frames(page)) > hiddenAt, 'the game goes on when the page is shown again');

    // A minute under the autopilot, with enough noise in its timing to crash now and then.
    await open(page, `${base}?autopilot=1&autopilot-noise=400&seed=1`);
    const f0 = await frames(page);
    const t0 = Date.now();
    await sleep(autopilotSeconds * 1000);
    const fps = ((await frames(page)) - f0) / ((Date.now() - t0) / 1000);
    console.log(`frames per second under the autopilot: ${fps.toFixed(1)}`);
    check(fps >= 15, 'the autopilot plays at 15 frames per second or more (goal 60; swiftshader on a shared machine)');
    await setHidden(page, true); // the game pauses, so nothing is written while we read and reload
    await page.waitForFunction('!Module.tdSyncing', { timeout: 10000 });
    await sleep(500);
    const best = await saved(page, 'HighScore');
    const balance = await saved(page, 'CurrencyKey');
    console.log(`after the autopilot: best score ${best}, balance ${balance}`);
    // A fresh store would answer NaN: numbers after the reload come from IndexedDB.
    check(!Number.isNaN(balance), 'a balance is saved');

    await open(page, base);
    const bestAfter = await saved(page, 'HighScore');
    const balanceAfter = await saved(page, 'CurrencyKey');
    console.log(`after the reload: best score ${bestAfter}, balance ${balanceAfter}`);
    check(Object.is(bestAfter, best), 'the reload keeps the best score (or its absence)');
    check(Object.is(balanceAfter, balance), 'the reload keeps the balance');

    // Two tabs: the first plays on (the autopilot earns coins); the second waits with a button;
    // pressing it makes the first save and stop, and the second starts with every coin.
    await open(page, `${base}?autopilot=1&seed=2`);
    const second = await newPage();
    await second.goto(base, { waitUntil: 'load' });
    const waiting = await waitFor(() => notice(second), 8000);
    check(/Tether Drift is open in another tab/.test(waiting), 'a second tab says "Tether Drift is open in another tab"');
    check((await second.evaluate(() => Module.tdFrames)) === 0, 'the second tab does not play while the first does');
    // Only the tab in front plays (a tab behind it is hidden and pauses): the player goes back to
    // the first, which earns on, then comes to the second to play there.
    await page.bringToFront();
    const earnedFrom = await saved(page, 'CurrencyKey');
    const earned = await waitFor(async () => (await saved(page, 'CurrencyKey')) > earnedFrom, 45000);
    const firstBalance = await saved(page, 'CurrencyKey');
    console.log(`the first tab earns while the second waits: ${earnedFrom} -> ${firstBalance}`);
    check(earned, 'the first tab earns coins meanwhile');
    await second.bringToFront();
    const button = await second.$('#notice-button');
    if (check(button !== null, 'the second tab has a button to play there')) await button.click();
    else await second.touchscreen.tap(195, 600); // a player with no button taps the page
    await waitFor(async () => (await second.evaluate(() => Module.tdFrames)) > 0, 20000);
    const stoppedAt = await frames(page);
    const lastFirst = await saved(page, 'CurrencyKey');
    await sleep(1500);
    check((await frames(page)) === stoppedAt, 'the first tab stops when the second takes over');
    check(/open in another tab/.test(await notice(page)), 'the first tab then says the game is open in another tab');
    const taken = await saved(second, 'CurrencyKey');
    console.log(`coins: the first tab had ${lastFirst}, the second starts with ${taken}`);
    check(taken >= lastFirst && taken >= firstBalance, 'the second tab starts with every coin the first earned');
    // The second tab plays a run to its crash (which writes the saves); then a fresh visit still
    // has the coins.
    const crashesBefore = await count(second, 'crashes');
    await second.touchscreen.tap(195, 600);
    await waitFor(async () => (await count(second, 'crashes')) > crashesBefore, 20000);
    await sleep(1000);
    await setHidden(second, true);
    await second.waitForFunction('!Module.tdSyncing', { timeout: 10000 });
    await sleep(500);
    await second.close();
    await page.close();
    const third = await newPage();
    await open(third, base);
    const kept = await saved(third, 'CurrencyKey');
    console.log(`coins after both tabs closed: ${kept}`);
    check(kept >= lastFirst && kept >= firstBalance, 'no tab wrote over the coins another earned');

    // A bad address option: the page says what is wrong and which options the address takes.
    for (const [query, says] of [['level=99', /level=99/], ['seed=abc', /seed/], ['open=bogus', /bogus/],
                                 ['bogus=1', /Unknown address option "bogus"/], ['mute=2', /mute=1/]]) {
      await third.goto(`${base}?${query}`, { waitUntil: 'load' });
      const text = await waitFor(() => notice(third), 15000);
      check(says.test(text) && /\?level=N/.test(text), `?${query} shows its message and the accepted options`);
    }

    // Installable: the manifest with its icons, and a second visit without the network.
    const manifest = await third.evaluate(async () => (await fetch('tetherdrift.webmanifest')).json());
    check(['192x192', '512x512'].every((s) => manifest.icons.some((i) => i.sizes === s)) &&
          manifest.display && manifest.start_url, 'the manifest names the app, its start and its icons');
    await open(third, base);
    const controlled = await waitFor(() => third.evaluate(async () => {
      await navigator.serviceWorker.ready;
      return !!navigator.serviceWorker.controller;
    }), 15000);
    check(controlled, 'the service worker controls the page');
    net.offline = true;
    let offlineOk = false;
    try {
      await open(third, `${base}?seed=3`);
      offlineOk = (await frames(third)) >= 1;
    } catch (e) {
      console.log(`offline: ${e.message}`);
    }
    net.offline = false;
    check(offlineOk, 'a second visit starts without the network');
    // A new build: its worker fills its own cache and drops the old one.
    net.swVersion = 'next-build';
    const replaced = await waitFor(() => third.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      if (r) await r.update().catch(() => {});
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] === 'tetherdrift-next-build' && keys;
    }), 20000);
    net.swVersion = '';
    check(replaced, `a new build's worker replaces the cache${replaced ? '' : ': ' + JSON.stringify(await third.evaluate(() => caches.keys()))}`);

    check(missing.length === 0, `every file the page asks for is there${missing.length ? ': ' + missing.join(' | ') : ''}`);
    check(infoAsWarning.length === 0, `the game's info lines are not warnings${infoAsWarning.length ? ': ' + infoAsWarning[0] : ''}`);
    check(problems.length === 0, `no errors on the page${problems.length ? ': ' + problems.join(' | ') : ''}`);
    const wasmBytes = fs.statSync(wasm).size;
    const dataBytes = fs.statSync(path.join(dir, 'tetherdrift.data')).size;
    console.log(`wasm ${wasmBytes} bytes, data ${dataBytes} bytes`);
  } catch (e) {
    console.log(`FAIL ${e.stack || e}`);
    code = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures.length) code = 1;
  console.log(code ? `browser test: ${failures.length || 1} failed` : 'browser test: all passed');
  process.exit(code);
})();
