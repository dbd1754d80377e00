// The playground page's speed beside native vxi's, in headless Chromium:
// the start-up of an empty run, the counting loop (a million rounds of
// CALCVAR and IF ... GOTO) and the output's throughput (lines printed to the
// page's terminal). Runs are 400 ms apart, as a person clicks Run: the page
// has its next worker ready by then. Prints figures; asserts nothing.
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
  ['counting loop, 1,000,000 rounds', loop(1000000), 3],
  ['20,000 lines of output', loop(20000, 'ECHOLN A line of output, forty characters\n'), 3],
];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function nativeMs(script, runs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vx-bench-'));
  try {
    fs.writeFileSync(path.join(dir, 'job.vx'), script);
    const times = [];
    for (let i = 0; i < runs; i++) {
      const start = process.hrtime.bigint();
      execFileSync(path.join(binDir, 'vxi'), ['job.vx'], { cwd: dir, stdio: ['ignore', 'ignore', 'ignore'] });
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return median(times);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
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
  await page.evaluate(() => window.vorlix.run('END\n', 'warm.vx'));
  console.log('job                                   page ms   native ms  page/native');
  for (const [name, script, runs] of kJobs) {
    const times = [];
    for (let i = 0; i < runs; i++) {
      await new Promise((resolve) => setTimeout(resolve, 400));
      times.push(await page.evaluate(async (s) => {
        const start = performance.now();
        await window.vorlix.run(s, 'job.vx');
        return performance.now() - start;
      }, script));
    }
    const web = median(times), native = nativeMs(script, runs);
    const rate = name.includes('lines') ? `  (${(20000 * 43 / web / 1000).toFixed(1)} MB/s into the terminal)` : '';
    console.log(`${name.padEnd(36)} ${web.toFixed(1).padStart(8)} ${native.toFixed(1).padStart(11)} ${(web / native).toFixed(1).padStart(12)}x${rate}`);
  }
  await browser.close();
  site.server.close();
  fs.rmSync(profile, { recursive: true, force: true });
})();
