// The playground page's speed beside native vxi's, in headless Chromium:
// the start-up of an empty run, the counting loop (a million rounds of
// CALCVAR and IF ... GOTO) and the output's throughput (lines printed to the
// page's terminal). Runs are 400 ms apart, as a person clicks Run: the page
// has its next worker ready by then. Each job runs in the page as first
// loaded (the bundle whose waits give the worker back to the browser) and
// as its service worker serves it, cross-origin isolated (the bundle whose
// waits block the worker). Prints figures; asserts nothing.
//
//   NODE_PATH=build-web/browser-test/node_modules node bench/web_bench.js SITE_DIR BIN_DIR [CHROMIUM]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../tests/web/serve.js');

const [siteDir, binArg, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
const binDir = binArg && path.resolve(binArg);
if (!binDir) {
  console.error('usage: node bench/web_bench.js SITE_DIR BIN_DIR [CHROMIUM]');
  process.exit(2);
}
const loop = (n, body = '') => `DEC [i]\nCALCVAR [i]='0'+'0'\n%loop\n${body}CALCVAR [i]=[i]+'1'\nIF NOT [i]=' ${n}' GOTO loop\nEND\n`;
const kJobs = [
  ['empty run', 'END\n', 9],
  ['counting loop, 1,000,000 rounds', loop(1000000), 5],
  ['20,000 lines of output', loop(20000, 'ECHOLN A line of output, forty characters\n'), 3],
];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// One run of native vxi on `script` in `dir`, in milliseconds.
function nativeMs(dir, script) {
  fs.writeFileSync(path.join(dir, 'job.vx'), script);
  const start = process.hrtime.bigint();
  execFileSync(path.join(binDir, 'vxi'), ['job.vx'], { cwd: dir, stdio: ['ignore', 'ignore', 'ignore'] });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

(async () => {
  const site = await serve(siteDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vx-bench-profile-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, ignoreDefaultArgs: true, args });
  const page = await browser.newPage();
  await page.goto(site.url);
  await page.evaluate(() => window.vorlix.ready);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vx-bench-'));
  for (const isolated of [false, true]) {
    if (isolated) {
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        while (!navigator.serviceWorker.controller) await new Promise((resolve) => setTimeout(resolve, 20));
      });
      await page.reload();
      await page.evaluate(() => window.vorlix.ready);
      if (!(await page.evaluate(() => self.crossOriginIsolated))) console.log('(the page did not come cross-origin isolated)');
    }
    await page.evaluate(() => window.vorlix.run('END\n', 'warm.vx'));
    console.log(isolated ? '\nserved by its service worker, isolated (blocking waits)' : 'as first loaded (Asyncify waits)');
    console.log('job                                   page ms   native ms  page/native');
    for (const [name, script, runs] of kJobs) {
      // The page's runs and native ones alternate: a load on the machine
      // weighs on both alike.
      const times = [], nativeTimes = [];
      for (let i = 0; i < runs; i++) {
        nativeTimes.push(nativeMs(dir, script));
        await new Promise((resolve) => setTimeout(resolve, 400));
        times.push(await page.evaluate(async (s) => {
          const start = performance.now();
          await window.vorlix.run(s, 'job.vx');
          return performance.now() - start;
        }, script));
      }
      const web = median(times), native = median(nativeTimes);
      const rate = name.includes('lines') ? `  (${(20000 * 43 / web / 1000).toFixed(1)} MB/s into the terminal)` : '';
      console.log(`${name.padEnd(36)} ${web.toFixed(1).padStart(8)} ${native.toFixed(1).padStart(11)} ${(web / native).toFixed(1).padStart(12)}x${rate}`);
    }
  }
  fs.rmSync(dir, { recursive: true, force: true });
  await browser.close();
  site.server.close();
  fs.rmSync(profile, { recursive: true, force: true });
})();
