// The browser build on a game server: the page signs in through the browser's fetch, and its
// analytics and its best run reach a tetherdrift-server on 127.0.0.1 (CORS for the page's origin).
//   node tests/web/online_test.cjs BUILD_WEB_DIR SERVER_PROGRAM
// TD_WEB_ONLINE_MS changes the bound (60000 ms) on what must arrive.
// Needs puppeteer-core on NODE_PATH and chromium on PATH (tests/web/run.sh sets both up); the
// server re-simulates runs with the native game beside it. TD_WEB_VERBOSE=1 echoes the page's console.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { spawn, execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./server.cjs');

const dir = path.resolve(process.argv[2] || 'build-web');
const serverProgram = path.resolve(process.argv[3] || 'build/tetherdrift-server');
const boundMs = Number(process.env.TD_WEB_ONLINE_MS || 60000);

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function get(url) {
  return new Promise((resolve) => {
    const req = http.get(url, (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('error', () => resolve({ status: 0, body: '' }));
    req.setTimeout(3000, () => req.destroy());
  });
}
function metric(text, name) {
  const m = text.match(new RegExp(`^${name}(?:\\{[^}]*\\})? (\\d+)`, 'm'));
  return m ? Number(m[1]) : NaN;
}
// A free port on 127.0.0.1, given back at once for the server to take.
function freePort() {
  return new Promise((resolve) => {
    const s = http.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

(async () => {
  check(fs.existsSync(path.join(dir, 'tetherdrift.wasm')), 'the browser build is there');
  check(fs.existsSync(serverProgram), `${serverProgram} exists`);
  if (failures.length) process.exit(1);
  const web = await serve(dir);
  const origin = `http://127.0.0.1:${web.address().port}`;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'td-web-online-'));
  const port = await freePort();
  const game = `http://127.0.0.1:${port}`;
  const server = spawn(serverProgram, ['--listen', `127.0.0.1:${port}`, '--db', `sqlite:${path.join(tmp, 'server.sqlite3')}`,
                                       '--allow-origin', origin, '--verify-workers', '2', '--threads', '4'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  let serverLog = '';
  server.stdout.on('data', (c) => { serverLog += c; });
  server.stderr.on('data', (c) => { serverLog += c; });
  let up = false;
  for (let i = 0; i < 100 && !up; ++i) {
    up = (await get(`${game}/healthz`)).status === 200;
    if (!up) await sleep(100);
  }
  const chromium = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
  const profile = path.join(tmp, 'profile');
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-gpu', '--disable-quic',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-backgrounding-occluded-windows', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser = null;
  const problems = [], log = [];
  try {
    if (!check(up, `tetherdrift-server answers on ${game}`)) throw new Error('no server');
    browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
    const page = await browser.newPage();
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => {
      log.push(m.text());
      if (process.env.TD_WEB_VERBOSE) console.log('page: ' + m.text());
      if (/Aborted|RuntimeError|exception/i.test(m.text())) problems.push(m.text());
    });
    // The autopilot with a human's jitter crashes within seconds and declines the offers, so the
    // run ends and its best is written (and so submitted) soon.
    await page.goto(`${origin}/tetherdrift.html?server=${encodeURIComponent(game)}&autopilot=1&seed=5&mute=1` +
                    '&autopilot-noise=400&autopilot-decline=1', { waitUntil: 'load' });
    await page.waitForFunction('window.Module && Module.tdFrames >= 1', { timeout: 30000, polling: 100 });
    // Until events are stored and a run is on the board, or the bound (a minute).
    const end = Date.now() + boundMs;
    let events = 0, verified = 0, rejected = 0, entries = [];
    while (Date.now() < end) {
      const m = await get(`${game}/metrics`);
      events = metric(m.body, 'tetherdrift_events_stored_total');
      verified = metric(m.body, 'tetherdrift_runs_verified_total');
      rejected = metric(m.body, 'tetherdrift_runs_rejected_total');
      const b = await get(`${game}/v1/leaderboard?mode=endless&top=50`);
      try { entries = JSON.parse(b.body).entries || []; } catch (e) { entries = []; }
      if (events > 0 && entries.length > 0) break;
      await sleep(1000);
    }
    console.log(`on the server: ${events} events stored, ${verified} runs verified, ${rejected} refused, after ${((Date.now() - end + boundMs) / 1000).toFixed(0)} s, board ${JSON.stringify(entries)}`);
    check(log.some((l) => /online: signed in to/.test(l)), 'the page signed in through the browser\'s fetch');
    check(!log.some((l) => /has no HTTP client/.test(l)), 'the browser build has an HTTP client');
    check(events > 0, 'the page\'s analytics events are stored on the server');
    check(verified >= 1 && entries.length >= 1 && entries[0].score > 0,
          'the page\'s best run was re-simulated and is on the world board');
    check(problems.length === 0, `no page errors${problems.length ? ': ' + problems.join(' | ') : ''}`);
  } catch (e) {
    check(false, `the online browser test ran: ${e.message}`);
  } finally {
    if (browser) await browser.close();
    server.kill('SIGTERM');
    web.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log('the page\'s online lines:\n' + log.filter((l) => /online|EndGame|replay|run/i.test(l)).slice(-30).join('\n'));
    console.log('server log (tail):\n' + serverLog.split('\n').slice(-20).join('\n'));
    console.log(`${failures.length} failed`);
    process.exit(1);
  }
  console.log('online browser test passed');
})();
