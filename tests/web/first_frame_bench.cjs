// How long a player waits for the first frame over a 10 Mbit/s line (40 ms round trip), from a
// fresh browser (everything downloaded, compressed as web.sh's server sends it) and on a second
// visit (the service worker's copy). Prints the times and the bytes that crossed the line.
//   node tests/web/first_frame_bench.cjs BUILD_WEB_DIR [RUNS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./server.cjs');

const dir = path.resolve(process.argv[2] || 'build-web');
const runs = Number(process.argv[3] || 3);
const line = { offline: false, latency: 20, downloadThroughput: 10e6 / 8, uploadThroughput: 2e6 / 8 };

(async () => {
  const server = await serve(dir);
  const url = `http://127.0.0.1:${server.address().port}/tetherdrift.html?seed=1`;
  const chromium = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const cold = [], warm = [];
  let bytes = 0;
  for (let i = 0; i < runs; ++i) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'td-web-bench-'));
    const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
    try {
      for (const [times, label] of [[cold, 'first visit'], [warm, 'second visit']]) {
        const page = await browser.newPage();
        await page.setViewport({ width: 390, height: 844 });
        const cdp = await page.target().createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: label === 'first visit' });
        await cdp.send('Network.emulateNetworkConditions', line);
        let got = 0;
        cdp.on('Network.loadingFinished', (e) => { got += e.encodedDataLength; });
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction('window.Module && Module.tdFrames >= 1', { timeout: 60000, polling: 20 });
        const ms = await page.evaluate(() => Module.tdFirstFrameMs);
        times.push(ms);
        if (label === 'first visit') bytes = got;
        console.log(`${label}: first frame ${ms.toFixed(0)} ms, ${got} bytes over the line`);
        // The service worker fills its cache from the first visit; the second then needs no network.
        if (label === 'first visit')
          await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
        await page.close();
      }
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  console.log(`first frame at 10 Mbit/s: ${median(cold).toFixed(0)} ms on a first visit (${bytes} bytes), ` +
              `${median(warm).toFixed(0)} ms on a second (median of ${runs})`);
  server.close();
})();
