// Tests of the playground page in a real browser: headless Chromium driven
// by puppeteer-core, the page served on 127.0.0.1 by serve.js. Scripts run
// in the page with keys typed into its terminal; the terminal's cells and
// colours, read back through its buffer, and the console's own screen model
// are compared with the screen file of the native vxi, run in a real
// terminal (tmux) on the same script with the same keys.
//
//   node browser_test.js SITE_DIR BIN_DIR [CHROMIUM]
//
// VX_WEB_ONLY=REGEX runs only the cases whose names match.
// Ends with the line "N passed, N failed"; exit status 1 when any failed.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

if (process.argv.length < 4) {
  console.error('usage: node browser_test.js SITE_DIR BIN_DIR [CHROMIUM]');
  process.exit(2);
}
const siteDir = path.resolve(process.argv[2]), binDir = path.resolve(process.argv[3]);
const chromium = process.argv[4] || '/usr/bin/chromium';
const examplesDir = path.join(__dirname, '..', '..', 'examples');
// Every wait polls for what it waits for, up to this deadline (a busy
// machine makes a test slower, not failed).
const kPatience = 60000;
// "Download for Windows" links with the module the page serves; until the
// build puts a Windows module beside the page, the server offers a stand-in
// file under its name, and the download is checked against it all the same.
// The stand-in is sealed as the build seals a module (core/module_seal.h:
// the code start slot holds the file's length plus one, then the maker's
// line), or the linker would refuse it.
function sealedStandIn(text) {
  const trailer = Buffer.from('\r\nVorlix PL runtime module 1.0, by the Vorlix PL developers\r\n');
  const head = Buffer.from(`${text}VX.CODE.START.AT`);
  const slot = Buffer.alloc(8);
  slot.writeBigUInt64LE(BigInt(head.length + slot.length + trailer.length + 1));
  return Buffer.concat([head, slot, trailer]);
}
const kWindowsModule = 'runtime/windows/vxrun10.lib';
const windowsModule = fs.existsSync(path.join(siteDir, kWindowsModule))
  ? fs.readFileSync(path.join(siteDir, kWindowsModule))
  : sealedStandIn('A stand-in for the Windows runtime module\r\n');
const kServed = fs.existsSync(path.join(siteDir, kWindowsModule)) ? {} : { [`/${kWindowsModule}`]: windowsModule };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(what, check) {
  const deadline = Date.now() + kPatience;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`never ${what}`);
    await sleep(20);
  }
}
// The promise's value, or a failure when it takes longer than the patience.
function within(what, promise) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`never ${what}`)), kPatience);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
function scratch() { return fs.mkdtempSync(path.join(os.tmpdir(), 'vx-web-')); }

// Keys of a step: text typed as it is, or a named key.
const Enter = { key: 'Enter', tmux: 'Enter' };
const Backspace = { key: 'Backspace', tmux: 'BSpace' };

// ---- the native side: vxi in an 80x25 tmux window ----

let tmuxRuns = 0;
async function nativeRun(script, name, steps) {
  const dir = scratch();
  fs.writeFileSync(path.join(dir, name), script);
  const socket = `vx-web-${process.pid}-${++tmuxRuns}`;
  const tmux = (...args) => execFileSync('tmux', ['-L', socket, ...args], { encoding: 'utf8' });
  const screenFile = path.join(dir, '.screen');
  tmux('-f', '/dev/null', 'new-session', '-d', '-x', '80', '-y', '25', '-s', 'vx',
    `cd '${dir}' && VX_SCREEN='${screenFile}' '${binDir}/vxi' '${name}'; echo "EXIT=$?"; exec sleep infinity`);
  try {
    tmux('set-option', '-t', 'vx', 'status', 'off');
    const screen = () => tmux('capture-pane', '-p', '-t', 'vx');
    const tty = tmux('display', '-p', '-t', 'vx', '#{pane_tty}').trim();
    const keyMode = () => /(^|\s)-icanon(\s|$)/.test(execFileSync('stty', ['-F', tty, '-a'], { encoding: 'utf8' }));
    for (const step of steps) {
      await until(`showed ${step.after} natively`, () => screen().includes(step.after));
      await until('went to key mode natively', keyMode);
      for (const key of step.keys) {
        if (typeof key === 'string') tmux('send-keys', '-t', 'vx', '-l', key);
        else tmux('send-keys', '-t', 'vx', key.tmux);
      }
    }
    const end = await until('ended natively', () => screen().match(/EXIT=(\d+)/));
    return { status: Number(end[1]), dump: fs.readFileSync(screenFile, 'utf8') };
  } finally {
    try { tmux('kill-server'); } catch (e) { /* gone already */ }
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// ---- the page ----

let browser, site;
// A page of its own browser context: its own kept draft. `dialogs`, where
// given, collects the questions the page asks; `answer` says yes or no.
// `isolated`: the page as its service worker serves it, cross-origin
// isolated, with the bundle whose waits block its worker (loaded again once
// the service worker has taken over).
async function openPage(url = site.url, { dialogs = null, answer = true, isolated = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => {
    page.errors.push(e.message);
    console.log(`  page error: ${e.message}`);
  });
  page.on('dialog', (dialog) => {
    if (dialogs) dialogs.push(dialog.message());
    (answer ? dialog.accept() : dialog.dismiss()).catch(() => {});
  });
  page.on('close', () => context.close().catch(() => {}));
  await page.goto(url);
  await page.evaluate(() => window.vorlix.ready);
  if (isolated) {
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 20));
    });
    await page.reload();
    await page.evaluate(() => window.vorlix.ready);
    if (!(await page.evaluate(() => self.crossOriginIsolated))) throw new Error('the page is not cross-origin isolated');
  }
  return page;
}

// The page's two bundles: as first loaded (waits give the worker back to the
// browser) and served by its service worker (waits block the worker).
const kBundles = [['', {}], [' (isolated page, blocking waits)', { isolated: true }]];

const terminalShows = (page, text) => page.evaluate((t) => window.vorlix.terminalScreen().includes(t), text);
// A wait for the person: INPUT, PAUSE (not the short waits within a key
// sequence or for the cursor report).
const waitsForPerson = (page) => page.evaluate(() => {
  const wait = window.vorlix.waiting();
  return wait === -1 || wait >= 1000;
});

async function typeKeys(page, keys) {
  for (const key of keys) {
    if (typeof key === 'string') await page.keyboard.type(key);
    else await page.keyboard.press(key.key);
  }
}

// Runs the script in the page, typing each step's keys once the terminal
// shows its text and the program waits for the person.
async function pageRun(page, script, name, steps) {
  const ended = page.evaluate((s, n) => window.vorlix.run(s, n), script, name);
  ended.catch(() => {});  // a failed step closes the page first
  for (const step of steps) {
    await until(`showed ${step.after} in the page`, () => terminalShows(page, step.after));
    await until('waited for a key in the page', () => waitsForPerson(page));
    await typeKeys(page, step.keys);
  }
  const result = await within('ended in the page', ended);
  const [model, terminal] = await page.evaluate(() => [window.vorlix.screen(), window.vorlix.terminalScreen()]);
  return { result, model, terminal };
}

// The terminal's dump against the native screen file: characters, the
// background of every cell and the cursor exactly; the foreground where a
// character shows it (a blank's foreground is not seen, and the terminal
// fills cleared cells with its default one).
function compareTerminal(native, terminal) {
  const want = native.split('\n'), got = terminal.split('\n');
  const problems = [];
  for (let row = 0; row < 25; row++) {
    if (want[row] !== got[row]) problems.push(`row ${row + 1}: ${JSON.stringify(got[row])} instead of ${JSON.stringify(want[row])}`);
    const cells = [...want[row]];
    for (let col = 0; col < 80; col++) {
      if (cells[col] !== ' ' && want[25 + row][col] !== got[25 + row][col])
        problems.push(`row ${row + 1} column ${col + 1}: colour ${got[25 + row][col]} instead of ${want[25 + row][col]}`);
    }
    if (want[50 + row] !== got[50 + row]) problems.push(`row ${row + 1}: backgrounds ${got[50 + row]} instead of ${want[50 + row]}`);
  }
  if (want[75] !== got[75]) problems.push(`${got[75]} instead of ${want[75]}`);
  if (problems.length) throw new Error(`the terminal differs from native vxi:\n    ${problems.slice(0, 8).join('\n    ')}`);
}

// The same run in the page and natively: same exit status, the page's
// screen model equal to the native one byte for byte, the terminal showing it.
async function samePageAndNative(script, name, steps = [], pageOptions = {}) {
  const native = await nativeRun(script, name, steps);
  const page = await openPage(site.url, pageOptions);
  try {
    const run = await pageRun(page, script, name, steps);
    if (run.result.status !== native.status) throw new Error(`exit status ${run.result.status}, natively ${native.status}`);
    if (run.model !== native.dump) {
      const want = native.dump.split('\n'), got = run.model.split('\n');
      const row = want.findIndex((line, i) => line !== got[i]);
      throw new Error(`the screen model differs from native vxi at line ${row + 1}:\n    ${got[row]}\n    ${want[row]}`);
    }
    compareTerminal(native.dump, run.terminal);
    return run;
  } finally {
    await page.close();
  }
}

const example = (name) => fs.readFileSync(path.join(examplesDir, name), 'utf8');

// ---- the cases ----

const tests = [];
const test = (name, body) => tests.push({ name, body });

// Every example with the keys it waits for. menu.vx: a choice, a name typed
// with a backspace, a wrong choice, the end.
const kExampleKeys = {
  'colors.vx': [{ after: 'Press any key to finish.', keys: ['x'] }],
  'menu.vx': [
    { after: 'Your choice:', keys: ['1', Enter] },
    { after: 'What is your name?', keys: ['Bobx', Backspace, Enter] },
    { after: 'Hello, Bob', keys: ['9', Enter] },
    { after: 'Please type 1, 2 or 3.', keys: ['3', Enter] },
  ],
};
for (const name of fs.readdirSync(examplesDir).filter((n) => n.endsWith('.vx')).sort()) {
  for (const [bundle, pageOptions] of kBundles) {
    test(`example ${name} as natively${bundle}`, () => samePageAndNative(example(name), name, kExampleKeys[name] || [], pageOptions));
  }
}

for (const [bundle, pageOptions] of kBundles) {
  test(`INPUT typed with a backspace keeps the corrected line${bundle}`, async () => {
    const script = 'DEC [a]\nECHO Name:\nECHO.\nINPUT [a]\nLINKVAR [a]=\'<\'+[a]+\'>\'\nECHOLN [a]\nEND\n';
    const run = await samePageAndNative(script, 'input.vx',
      [{ after: 'Name:', keys: ['Anne', Backspace, Backspace, 'dy', Enter] }], pageOptions);
    if (!run.terminal.includes('<Andy>')) throw new Error('the value is not "Andy"');
  });

  // Lines pasted ahead, more than the page hands over at once: every one
  // comes to INPUT, in order.
  test(`79 KB of lines pasted ahead all reach INPUT${bundle}`, async () => {
    const page = await openPage(site.url, pageOptions);
    try {
      const script = "DEC [a],[n]\nCALCVAR [n]='0'+'0'\n%next\nINPUT [a]\nCALCVAR [n]=[n]+'1'\nIF NOT [a]='14999' GOTO next\nECHOLN [n]\nEND\n";
      const ended = page.evaluate((s) => window.vorlix.run(s, 'ahead.vx'), script);
      ended.catch(() => {});
      await until('waited for the first line', () => waitsForPerson(page));
      // Pasted into the terminal, as a person pastes them.
      await page.evaluate(() => {
        const pasted = new DataTransfer();
        pasted.setData('text/plain', Array.from({ length: 15000 }, (_, i) => `${i}\n`).join(''));
        document.querySelector('#terminal textarea').dispatchEvent(
          new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true }));
      });
      const result = await within('ended after the last line', ended);
      if (result.status !== 0) throw new Error(`exit status ${result.status}`);
      const transcript = await page.evaluate(() => window.vorlix.transcript());
      if (!/\n14999\n *15000$/.test(transcript)) throw new Error(`the run ended with ${JSON.stringify(transcript.slice(-60))}`);
    } finally {
      await page.close();
    }
  });
}

test('numbers print as natively', () => samePageAndNative([
  'DEC [a],[b],[c]',
  "CALCVAR [a]='1'/'3'", 'ECHOLN [a]',
  "CALCVAR [b]='123456789'*'1000'", 'ECHOLN [b]',
  "CALCVAR [c]='2'/'3'*'1E-30'", 'ECHOLN [c]',
  "CALCVAR [a]='&HFF'+'.5'", 'ECHOLN [a]',
  "CALCVAR [b]='3.4E38'*'10'", 'ECHOLN [b]',
  "CALCVAR [c]='1E-44'/'7'", 'ECHOLN [c]',
  "CALCVAR [a]='0.1'+'0.2'", 'ECHOLN [a]',
  "CALCVAR [b]='-9999999'-'1'", 'ECHOLN [b]',
  "CALCVAR [c]='1.5E-3'*'1'", 'ECHOLN [c]',
  'END', ''].join('\n'), 'numbers.vx'));

for (const [bundle, pageOptions] of kBundles) test(`a key during PAUSE 5 ends the pause and waits on for the next PAUSE${bundle}`, async () => {
  const script = 'ECHOLN before\nPAUSE 5\nECHOLN between\nPAUSE\nECHOLN after\nEND\n';
  const steps = [{ after: 'before', keys: ['k'] }];
  await samePageAndNative(script, 'pause.vx', steps, pageOptions);
  // The key ends the pause before its time; it stays queued, so the PAUSE
  // behind it returns at once: one key ends the run.
  const page = await openPage(site.url, pageOptions);
  try {
    const ended = page.evaluate(() => window.vorlix.run('ECHOLN before\nPAUSE 5\nECHOLN between\nPAUSE\nECHOLN after\nEND\n', 'pause.vx'));
    ended.catch(() => {});
    await until('showed before', () => terminalShows(page, 'before'));
    await until('paused', () => page.evaluate(() => window.vorlix.waiting() > 0));
    const paused = Date.now();
    await typeKeys(page, ['k']);
    await within('ended after the key', ended);
    const took = Date.now() - paused;
    // Measured from when the page saw the pause begin: well before its end.
    if (took >= 4000) throw new Error(`the pause lasted ${took} ms in spite of the key`);
    if (!(await terminalShows(page, 'after'))) throw new Error('the run did not end after its last line');
  } finally {
    await page.close();
  }
});

// Stop, and Ctrl-C typed into the terminal, end an endless loop at once.
const kStops = [
  ['the Stop button', (page) => page.click('#stop')],
  ['Ctrl-C in the terminal', async (page) => {
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
  }],
];
for (const [how, press] of kStops) for (const [bundle, pageOptions] of kBundles) {
  test(`${how} ends an endless loop at once and the page goes on${bundle}`, async () => {
    const page = await openPage(site.url, pageOptions);
    try {
      const ended = page.evaluate(() => window.vorlix.run('%loop\nECHO x\nGOTO loop\n', 'loop.vx'));
      ended.catch(() => {});
      await until('printed in the loop', () => terminalShows(page, 'xxxxxxxx'));
      // The page answers while the loop runs.
      const title = await page.evaluate(() => document.title);
      if (!title) throw new Error('the page did not answer during the loop');
      await press(page);
      const result = await within('stopped', ended);
      if (!result.stopped) throw new Error(`the run ended by itself: ${JSON.stringify(result)}`);
      if (await page.evaluate(() => window.vorlix.running())) throw new Error('still running after the stop');
      const again = await page.evaluate(() => window.vorlix.run('ECHOLN again\nEND\n', 'again.vx'));
      if (again.status !== 0 || !(await terminalShows(page, 'again'))) throw new Error('no run after the stop');
    } finally {
      await page.close();
    }
  });
}

test('SHELL says in one line that there is no command interpreter, and the script goes on', async () => {
  const page = await openPage();
  try {
    const result = await page.evaluate(() => window.vorlix.run('ECHOLN one\nSHELL date\nECHOLN two\nEND\n', 'shell.vx'));
    const rows = (await page.evaluate(() => window.vorlix.terminalScreen())).split('\n');
    const at = rows.findIndex((r) => r.startsWith('one'));
    if (result.status !== 0 || !rows[at + 1].startsWith('No command interpreter in the browser: date') ||
        !rows[at + 2].startsWith('two'))
      throw new Error(`rows:\n${rows.slice(at, at + 3).join('\n')}`);
  } finally {
    await page.close();
  }
});

test('a link with the script in its fragment opens it, and runs it with "run"', async () => {
  const script = 'ECHOLN linked & run\nEND\n';
  const fragment = `name=link.vx&code=${encodeURIComponent(script)}`;
  let page = await openPage(`${site.url}#${fragment}`);
  try {
    const [text, name, running] = await page.evaluate(() =>
      [window.vorlix.script(), window.vorlix.name(), window.vorlix.running()]);
    if (text !== script || name !== 'link.vx' || running) throw new Error(`opened ${JSON.stringify([text, name, running])}`);
    const link = await page.evaluate(() => window.vorlix.link(true));
    await page.close();
    page = await openPage(link);
    await until('ran the linked script', async () =>
      (await terminalShows(page, 'linked & run')) && !(await page.evaluate(() => window.vorlix.running())));
  } finally {
    await page.close();
  }
});

// The executable downloaded from the page against what native vxc and vxlk
// make from the same script, with the same runtime module.
async function downloadTest(target, button, pageOptions = {}) {
  const name = 'hello.vx';
  const script = example(name);
  const native = scratch(), downloads = scratch();
  try {
    fs.writeFileSync(path.join(native, name), script);
    const env = { ...process.env, VX_FAST: '1', VX_TARGET: target, PATH: `${binDir}:${process.env.PATH}` };
    // The stand-in, where there is one, in the current folder, where vxlk looks first.
    if (target === 'windows' && kServed[`/${kWindowsModule}`]) fs.writeFileSync(path.join(native, 'vxrun10.lib'), windowsModule);
    execFileSync(path.join(binDir, 'vxc'), [name], { cwd: native, env, stdio: ['ignore', 'pipe', 'pipe'] });
    const made = fs.readFileSync(path.join(native, 'hello.exe'));

    const page = await openPage(site.url, pageOptions);
    try {
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior',
        { behavior: 'allow', downloadPath: downloads, browserContextId: page.browserContext().id });
      await page.evaluate((s) => window.vorlix.setScript(s, 'hello.vx'), script);
      await until(`offered ${button}`, () => page.$eval(button, (b) => !b.disabled));
      await page.click(button);
      const fileName = target === 'windows' ? 'hello.exe' : 'hello';
      const file = path.join(downloads, fileName);
      await until(`downloaded ${fileName}`, () => fs.existsSync(file) && fs.statSync(file).size === made.length);
      const got = fs.readFileSync(file);
      if (!got.equals(made)) throw new Error(`${fileName} differs from the executable native vxc and vxlk make`);
      const report = await page.evaluate(() => document.getElementById('report').textContent);
      if (!report.includes('Back to OS...')) throw new Error(`no linker report:\n${report}`);
      if (target === 'linux') {
        fs.chmodSync(file, 0o755);
        const out = execFileSync(file, [], { stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8' });
        if (out !== 'Hello, world!\nThis line was printed by a Vorlix PL script.\n') throw new Error(`the program printed ${JSON.stringify(out)}`);
      }
    } finally {
      await page.close();
    }
  } finally {
    fs.rmSync(native, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}
for (const [bundle, pageOptions] of kBundles) {
  test(`Download for Linux: the executable native vxc and vxlk make, and it runs${bundle}`,
    () => downloadTest('linux', '#download-linux', pageOptions));
}
test(`Download for Windows: what native vxc and vxlk make with the ${kServed[`/${kWindowsModule}`] ? 'stand-in' : 'Windows'} module`,
  () => downloadTest('windows', '#download-windows'));

test('the page works offline once loaded', async () => {
  const offline = await serve(siteDir, 0, kServed);
  const page = await browser.newPage();
  try {
    await page.goto(offline.url);
    await page.evaluate(() => window.vorlix.ready);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 20));
    });
    // The first visit keeps the page, not the runtime modules: a download fetches those.
    const kept = await page.evaluate(async () => {
      const store = await caches.open('vorlix-playground');
      return (await store.keys()).map((r) => new URL(r.url).pathname);
    });
    if (!kept.includes('/vorlix.wasm') || kept.some((p) => p.startsWith('/runtime/')))
      throw new Error(`the first visit kept ${JSON.stringify(kept)}`);
    // A download keeps its runtime module: offline, the page still offers it.
    const online = await page.evaluate(() => window.vorlix.download('windows', 'ECHOLN x\nEND\n', 'w.vx'));
    if (online.status !== 0) throw new Error(`no Windows download online: ${JSON.stringify(online)}`);
    offline.server.close();
    offline.server.closeAllConnections();
    await page.reload();
    await page.evaluate(() => window.vorlix.ready);
    const result = await page.evaluate(() => window.vorlix.run('ECHOLN offline\nEND\n', 'offline.vx'));
    if (result.status !== 0 || !(await terminalShows(page, 'offline'))) throw new Error('no run offline');
    await until('offered the Windows download offline', () => page.$eval('#download-windows', (b) => !b.disabled));
    const download = await page.evaluate(() => window.vorlix.download('windows', 'ECHOLN x\nEND\n', 'w.vx'));
    if (download.status !== 0 || download.name !== 'w.exe') throw new Error(`no Windows download offline: ${JSON.stringify(download)}`);
  } finally {
    await page.close();
    offline.server.close();
  }
});

// ---- characters beyond ASCII ----

// Output and typed keys from 0x80 on, through the console's screen model
// and the terminal's cells, as natively.
const kFrame = ['\u250c' + '\u2500'.repeat(15) + '\u2510', '\u2502 Gr\u00fc\u00dfe, se\u00f1or! \u2502',
  '\u2514' + '\u2500'.repeat(15) + '\u2518'];
const kNonAscii = [
  ['a letter between ASCII ones', 'ECHOLN x\u00e9y\nEND\n', []],
  ['a box-drawn frame in colour', `TEXT 14\nBACK 1\n${kFrame.map((l) => `ECHOLN ${l}`).join('\n')}\nEND\n`, []],
  ['letters typed into INPUT', 'DEC [a]\nECHOLN Name:\nINPUT [a]\nLINKVAR [a]=\'<\'+[a]+\'>\'\nECHOLN [a]\nEND\n',
    [{ after: 'Name:', keys: ['\u00e4\u00f6 \u20ac', Enter] }]],
];
for (const [what, script, steps] of kNonAscii) {
  test(`non-ASCII: ${what} as natively`, async () => {
    const run = await samePageAndNative(script, 'chars.vx', steps);
    const want = what.includes('INPUT') ? '<\u00e4\u00f6 \u20ac>' : what.includes('frame') ? kFrame[1] : 'x\u00e9y';
    if (!run.terminal.includes(want)) throw new Error(`the terminal does not show ${want}`);
  });
}

// ---- the end of the output ----

const countTo = (n) => `DEC [i]\nCALCVAR [i]='0'+'0'\n%next\nCALCVAR [i]=[i]+'1'\nECHOLN [i]\nIF NOT [i]=' ${n}' GOTO next\nEND\n`;

test('the transcript and the terminal end with the last line of a long output', async () => {
  const page = await openPage();
  try {
    const result = await page.evaluate((s) => window.vorlix.run(s, 'count.vx'), countTo(3000));
    const [lines, screen, shown] = await page.evaluate(() => [window.vorlix.transcript().split('\n'),
      window.vorlix.terminalScreen().split('\n'), document.getElementById('transcript').textContent.split('\n')]);
    if (result.status !== 0) throw new Error(`exit status ${result.status}`);
    if (lines[lines.length - 1] !== ' 3000' || shown[shown.length - 1] !== ' 3000')
      throw new Error(`the transcript ends with ${JSON.stringify(lines.slice(-2))}`);
    if (screen[23].trimEnd() !== ' 3000') throw new Error(`the terminal's last line is ${JSON.stringify(screen[23])}`);
  } finally {
    await page.close();
  }
});

test('a run that ends right after an INPUT shows its last line, every time', async () => {
  const page = await openPage();
  try {
    for (let i = 0; i < 8; i++) {
      const ended = page.evaluate(() => window.vorlix.run('DEC [a]\nINPUT [a]\nECHOLN [a]\nEND\n', 'last.vx'));
      ended.catch(() => {});
      await until('waited for INPUT', () => waitsForPerson(page));
      await page.keyboard.type(`v${i}`);
      await page.keyboard.press('Enter');
      await within('ended', ended);
      const tail = await page.evaluate(() => window.vorlix.transcript().split('\n').pop());
      if (tail !== `v${i}`) throw new Error(`run ${i + 1}: the transcript ends with ${JSON.stringify(tail)}`);
    }
  } finally {
    await page.close();
  }
});

// ---- flow control ----

// A program that prints as fast as it can, for a while: the page answers,
// its memory stays bounded, nothing is thrown away, and the Stop button ends
// the run. With the CPU slowed four times, stop() ends it without throwing.
for (const [slowdown, bundle, pageOptions] of [[1, ...kBundles[0]], [4, ...kBundles[0]], [1, ...kBundles[1]]]) {
  test(`a printing loop for 12 s${slowdown > 1 ? ` on a ${slowdown}x slower CPU` : ''}: bounded memory, Stop ends it${bundle}`, async () => {
    const page = await openPage(site.url, pageOptions);
    try {
      const cdp = await page.createCDPSession();
      if (slowdown > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
      const ended = page.evaluate(() => window.vorlix.run('%loop\nECHOLN A line of output from a loop that never ends.\nGOTO loop\n', 'flood.vx'));
      ended.catch(() => {});
      await until('printed', () => terminalShows(page, 'never ends.'));
      const heap = async () => {
        await cdp.send('HeapProfiler.collectGarbage');
        return (await page.metrics()).JSHeapUsedSize;
      };
      await sleep(3000);
      const early = await heap();
      await sleep(9000);
      const late = await heap();
      if (late > early + 40e6) throw new Error(`the page grew from ${early} to ${late} bytes`);
      const answered = await within('answered during the loop', page.evaluate(() => document.title));
      if (!answered) throw new Error('the page did not answer');
      if (slowdown === 1) {
        await page.click('#stop');
      } else {
        const threw = await page.evaluate(() => { try { window.vorlix.stop(); return null; } catch (e) { return String(e); } });
        if (threw) throw new Error(`stop() threw ${threw}`);
      }
      const result = await within('stopped', ended);
      if (!result.stopped || (await page.evaluate(() => window.vorlix.running()))) throw new Error('the run went on');
      if (page.errors.length) throw new Error(`the page failed: ${page.errors[0]}`);
      const again = await page.evaluate(() => window.vorlix.run('ECHOLN again\nEND\n', 'again.vx'));
      if (again.status !== 0 || !(await terminalShows(page, 'again'))) throw new Error('no run after the stop');
    } finally {
      await page.close();
    }
  });
}

// ---- the person's work ----

async function typeIntoEditor(page, text) {
  await page.click('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  await page.keyboard.type(text);
}

test('the script typed survives a reload', async () => {
  const page = await openPage();
  try {
    await page.evaluate(() => window.vorlix.setScript('', 'mine.vx'));
    await typeIntoEditor(page, 'ECHOLN kept across a reload\nEND\n');
    await sleep(500);  // the draft is kept a moment after the last key
    await page.reload();
    await page.evaluate(() => window.vorlix.ready);
    const [text, name] = await page.evaluate(() => [window.vorlix.script(), window.vorlix.name()]);
    if (text !== 'ECHOLN kept across a reload\nEND\n' || name !== 'mine.vx') throw new Error(`after the reload: ${JSON.stringify([text, name])}`);
  } finally {
    await page.close();
  }
});

test('the editor keeps a script\'s line ends, CR LF or LF, also in lines typed', async () => {
  const page = await openPage();
  try {
    for (const end of ['\r\n', '\n']) {
      await page.evaluate((e) => window.vorlix.setScript(`ECHOLN one${e}END${e}`, 'ends.vx'), end);
      await typeIntoEditor(page, 'REM typed\n');
      const text = await page.evaluate(() => window.vorlix.script());
      if (text !== `ECHOLN one${end}END${end}REM typed${end}`) throw new Error(`the editor holds ${JSON.stringify(text)}`);
    }
  } finally {
    await page.close();
  }
});

test('picking an example asks before it replaces the script, and Ctrl-Z brings the script back', async () => {
  for (const answer of [false, true]) {
    const dialogs = [];
    const page = await openPage(site.url, { dialogs, answer });
    try {
      await page.evaluate(() => window.vorlix.setScript('', 'mine.vx'));
      await typeIntoEditor(page, 'ECHOLN my own work\n');
      await page.select('#examples', 'count.vx');
      await until('asked', () => dialogs.length > 0);
      if (!answer) {
        await sleep(200);
        if ((await page.evaluate(() => window.vorlix.script())) !== 'ECHOLN my own work\n') throw new Error('the script was replaced after "no"');
        continue;
      }
      await until('loaded the example', async () => (await page.evaluate(() => window.vorlix.script())) === example('count.vx'));
      await page.click('.cm-content');
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
      if ((await page.evaluate(() => window.vorlix.script())) !== 'ECHOLN my own work\n') throw new Error('Ctrl-Z did not bring the script back');
    } finally {
      await page.close();
    }
  }
});

test('a changed example downloads under a name of its own; GR\u00dcSSE.vx as the compiler names it', async () => {
  const page = await openPage();
  try {
    await page.select('#examples', 'hello.vx');
    await until('loaded hello.vx', async () => (await page.evaluate(() => window.vorlix.name())) === 'hello.vx');
    await typeIntoEditor(page, 'REM changed\n');
    const changed = await page.evaluate(() => window.vorlix.download('linux'));
    if (changed.status !== 0 || changed.name === 'hello') throw new Error(`the changed example downloaded as ${changed.name}`);
    const upper = await page.evaluate(() => window.vorlix.download('linux', 'ECHOLN hi\nEND\n', 'GR\u00dcSSE.vx'));
    if (upper.status !== 0 || upper.name !== 'gr\u00dcsse') throw new Error(`GR\u00dcSSE.vx: ${JSON.stringify(upper)}`);
  } finally {
    await page.close();
  }
});

// ---- links ----

// A stray "%" or an escape that is no character: the script as written, a
// message, and "run" obeyed.
const kBadLinks = [
  ['a stray %', 'ECHOLN 100% sure', 'ECHOLN 100% sure'],
  ['an escape of no character', 'ECHOLN caf%E9 %C3%A9', 'ECHOLN caf%E9 \u00e9'],
  ['a % before no hex digits', 'ECHOLN %ZZ top', 'ECHOLN %ZZ top'],
];
for (const [what, code, script] of kBadLinks) {
  test(`a link with ${what} opens, says so and runs`, async () => {
    const page = await openPage(`${site.url}#name=bad.vx&code=${code.replace(/ /g, '%20')}%0AEND%0A&run`);
    try {
      await until('ran', async () => !(await page.evaluate(() => window.vorlix.running())) &&
        (await terminalShows(page, script.slice(7))));
      const [text, message] = await page.evaluate(() => [window.vorlix.script(), document.getElementById('messages').textContent]);
      if (text !== `${script}\nEND\n`) throw new Error(`the editor holds ${JSON.stringify(text)}`);
      if (!/kept as written/.test(message)) throw new Error(`no message: ${JSON.stringify(message)}`);
    } finally {
      await page.close();
    }
  });
}

test('Copy link refuses a script too long for an address, and says so', async () => {
  const page = await openPage();
  try {
    await page.evaluate(() => window.vorlix.setScript(`REM ${'x'.repeat(200000)}\nEND\n`, 'long.vx'));
    await page.click('#link');
    const [link, hash, status, message] = await page.evaluate(() => [window.vorlix.link(), location.hash,
      document.getElementById('status').textContent, document.getElementById('messages').textContent]);
    if (link !== null || hash !== '' || !/too long/.test(status) || !/too long for a link/.test(message))
      throw new Error(`link ${link && link.length}, hash ${hash.length}, status ${JSON.stringify(status)}`);
  } finally {
    await page.close();
  }
});

test('a second link pasted into the open page loads its script', async () => {
  const page = await openPage(`${site.url}#name=one.vx&code=ECHOLN%20one%0A`);
  try {
    await page.evaluate(() => { location.hash = 'name=two.vx&code=ECHOLN%20two%0A&run'; });
    await until('ran the second script', () => terminalShows(page, 'two'));
    const [text, name] = await page.evaluate(() => [window.vorlix.script(), window.vorlix.name()]);
    if (text !== 'ECHOLN two\n' || name !== 'two.vx') throw new Error(`the editor holds ${JSON.stringify([text, name])}`);
  } finally {
    await page.close();
  }
});

// ---- keyboard ----

test('Tab leaves the terminal, Ctrl-Enter runs, Escape stops', async () => {
  const page = await openPage();
  try {
    const inTerminal = () => page.evaluate(() => document.getElementById('terminal').contains(document.activeElement));
    await page.evaluate(() => window.vorlix.setScript('%loop\nECHO x\nGOTO loop\n', 'loop.vx'));
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
    await until('ran after Ctrl-Enter', () => terminalShows(page, 'xxxxxxxx'));
    if ((await page.evaluate(() => window.vorlix.script())) !== '%loop\nECHO x\nGOTO loop\n') throw new Error('Ctrl-Enter changed the script');
    if (!(await inTerminal())) throw new Error('the run did not put the focus into the terminal');
    await page.keyboard.press('Escape');
    await until('stopped after Escape', async () => !(await page.evaluate(() => window.vorlix.running())));
    for (const shift of [false, true]) {
      await page.click('#terminal');
      if (!(await inTerminal())) throw new Error('a click did not focus the terminal');
      if (shift) await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      if (shift) await page.keyboard.up('Shift');
      if (await inTerminal()) throw new Error(`${shift ? 'Shift-' : ''}Tab did not leave the terminal`);
    }
  } finally {
    await page.close();
  }
});

for (const [bundle, pageOptions] of kBundles) test(`Escape typed into the terminal while the program waits for a key goes to it; elsewhere it stops the run${bundle}`, async () => {
  const page = await openPage(site.url, pageOptions);
  try {
    const ended = page.evaluate(() => window.vorlix.run('DEC [a]\nECHOLN Name:\nINPUT [a]\nEND\n', 'wait.vx'));
    ended.catch(() => {});
    await until('waited for INPUT', () => waitsForPerson(page));
    await page.keyboard.press('Escape');
    await sleep(300);
    if (!(await page.evaluate(() => window.vorlix.running()))) throw new Error('Escape in the terminal ended the run');
    await page.click('.cm-content');
    await page.keyboard.press('Escape');
    const result = await within('stopped', ended);
    if (!result.stopped) throw new Error(`the run ended by itself: ${JSON.stringify(result)}`);
  } finally {
    await page.close();
  }
});

// ---- a phone ----

test('at 390 px the page needs no sideways scrolling and the terminal fits the width', async () => {
  const page = await openPage();
  try {
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.evaluate(() => window.vorlix.run('ECHOLN on a phone\nEND\n', 'phone.vx'));
    const layout = await page.evaluate(() => {
      const box = document.getElementById('terminal').getBoundingClientRect();
      return { page: document.documentElement.scrollWidth, left: box.left, right: box.right, top: box.top, width: box.width };
    });
    if (layout.page > 390) throw new Error(`the page is ${layout.page} px wide`);
    if (layout.left < 0 || layout.right > 390 || layout.width < 300) throw new Error(`the terminal spans ${layout.left} to ${layout.right} px`);
    if (layout.top < 0 || layout.top > 844) throw new Error(`the terminal is at ${layout.top} px, out of sight after Run`);
    if (!(await terminalShows(page, 'on a phone'))) throw new Error('no output');
  } finally {
    await page.close();
  }
});

// ---- the editor ----

for (const [bundle, pageOptions] of kBundles) test(`the editor numbers lines, highlights keywords, marks a mistake at its line as it is typed${bundle}`, async () => {
  const page = await openPage(site.url, pageOptions);
  try {
    await page.evaluate(() => window.vorlix.setScript('ECHOLN fine\n', 'marks.vx'));
    const [numbers, keyword] = await page.evaluate(() => [
      [...document.querySelectorAll('.cm-lineNumbers .cm-gutterElement')].map((e) => e.textContent).filter(Boolean),
      getComputedStyle([...document.querySelectorAll('.cm-line span')].find((e) => e.textContent === 'ECHOLN')).fontWeight]);
    if (!numbers.includes('1')) throw new Error(`line numbers ${JSON.stringify(numbers)}`);
    if (keyword !== '700') throw new Error(`the keyword is drawn with weight ${keyword}`);
    await typeIntoEditor(page, 'ECHOLN fine\nFOO bar\n');
    const marks = await until('marked the mistake', async () => {
      const found = await page.evaluate(() => window.vorlix.diagnostics());
      return found.length ? found : null;
    });
    if (!marks.some((m) => m.line === 3)) throw new Error(`the marks are at ${JSON.stringify(marks)}`);
    await until('showed the mark in the gutter and under the text', () => page.evaluate(() =>
      document.querySelector('.cm-lint-marker') !== null && document.querySelector('.cm-lintRange') !== null));
  } finally {
    await page.close();
  }
});

test('blinking text blinks, steady text stays', async () => {
  const page = await openPage();
  try {
    await page.evaluate(() => window.vorlix.run('TEXT 30\nECHOLN blinking\nTEXT 7\nECHOLN steady\nEND\n', 'blink.vx'));
    const spans = (text) => `[...document.querySelectorAll('#terminal .xterm-rows span')].filter((e) => e.textContent.includes('${text}'))`;
    await until('hid the blinking text', () => page.evaluate(`${spans('blinking')}.some((e) => e.style.visibility === 'hidden')`));
    await until('showed it again', () => page.evaluate(`${spans('blinking')}.every((e) => e.style.visibility !== 'hidden')`));
    if (await page.evaluate(`${spans('steady')}.some((e) => e.style.visibility === 'hidden')`)) throw new Error('the steady text was hidden');
  } finally {
    await page.close();
  }
});

test('the reference panel lists the statement table\'s keywords; resting on a keyword shows its entry', async () => {
  const table = fs.readFileSync(path.join(__dirname, '..', '..', 'language', 'statement_table.h'), 'utf8');
  const keywords = [...table.matchAll(/\{\s*Statement::k\w+\s*,\s*"([A-Z]+)"/g)].map((m) => m[1]);
  const page = await openPage();
  try {
    const listed = await page.evaluate(() => [...document.querySelectorAll('#reference dt')].map((e) => e.textContent));
    if (keywords.length < 10 || JSON.stringify(listed) !== JSON.stringify(keywords))
      throw new Error(`the panel lists ${JSON.stringify(listed)}, the table ${JSON.stringify(keywords)}`);
    await page.evaluate(() => window.vorlix.setScript('ECHOLN hover here\nEND\n', 'hover.vx'));
    const keyword = await page.evaluateHandle(() => [...document.querySelectorAll('.cm-line span')].find((e) => e.textContent === 'ECHOLN'));
    await keyword.hover();
    const entry = await until('showed the entry', () => page.evaluate(() => {
      const box = document.querySelector('.cm-tooltip .vx-reference');
      return box && box.textContent;
    }));
    if (!entry.includes('ECHOLN text') || !entry.includes('Prints a line')) throw new Error(`the entry says ${JSON.stringify(entry)}`);
  } finally {
    await page.close();
  }
});

test('opened as a file, the page says why it is blank', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.goto(`file://${path.join(siteDir, 'index.html')}`);
    const note = await page.$eval('#no-page', (e) => (e.hidden ? '' : e.textContent));
    if (!/needs a web server/.test(note)) throw new Error(`the page says ${JSON.stringify(note)}`);
  } finally {
    await context.close();
  }
});

// ---- running them ----

(async () => {
  site = await serve(siteDir, 0, kServed);
  const profile = scratch();
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium, ignoreDefaultArgs: true, args });
  let passed = 0, failed = 0;
  const only = process.env.VX_WEB_ONLY ? new RegExp(process.env.VX_WEB_ONLY) : null;
  for (const { name, body } of tests.filter((t) => !only || only.test(t.name))) {
    const started = Date.now();
    try {
      await body();
      passed++;
      console.log(`ok    ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL  ${name}: ${e.message}`);
    }
  }
  await browser.close();
  site.server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log(`FAIL  ${e.stack || e}`);
  process.exit(1);
});
