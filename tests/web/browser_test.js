// Tests of the playground page in a real browser: headless Chromium driven
// by puppeteer-core, the page served on 127.0.0.1 by serve.js. Scripts run
// in the page with keys typed into its terminal; the terminal's cells and
// colours, read back through its buffer, and the console's own screen model
// are compared with the screen file of the native vxi, run in a real
// terminal (tmux) on the same script with the same keys.
//
//   node browser_test.js SITE_DIR BIN_DIR [CHROMIUM]
//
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
async function openPage(url = site.url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(url);
  await page.evaluate(() => window.vorlix.ready);
  return page;
}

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
async function samePageAndNative(script, name, steps = []) {
  const native = await nativeRun(script, name, steps);
  const page = await openPage();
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
  test(`example ${name} as natively`, () => samePageAndNative(example(name), name, kExampleKeys[name] || []));
}

test('INPUT typed with a backspace keeps the corrected line', async () => {
  const script = 'DEC [a]\nECHO Name:\nECHO.\nINPUT [a]\nLINKVAR [a]=\'<\'+[a]+\'>\'\nECHOLN [a]\nEND\n';
  const run = await samePageAndNative(script, 'input.vx',
    [{ after: 'Name:', keys: ['Anne', Backspace, Backspace, 'dy', Enter] }]);
  if (!run.terminal.includes('<Andy>')) throw new Error('the value is not "Andy"');
});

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

test('a key during PAUSE 5 ends the pause and waits on for the next PAUSE', async () => {
  const script = 'ECHOLN before\nPAUSE 5\nECHOLN between\nPAUSE\nECHOLN after\nEND\n';
  const steps = [{ after: 'before', keys: ['k'] }];
  await samePageAndNative(script, 'pause.vx', steps);
  // The key ends the pause before its time; it stays queued, so the PAUSE
  // behind it returns at once: one key ends the run.
  const page = await openPage();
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
for (const [how, press] of kStops) {
  test(`${how} ends an endless loop at once and the page goes on`, async () => {
    const page = await openPage();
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
      [document.getElementById('editor').value, document.getElementById('name').value, window.vorlix.running()]);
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
async function downloadTest(target, button) {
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

    const page = await openPage();
    try {
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await page.evaluate((s) => { document.getElementById('editor').value = s; document.getElementById('name').value = 'hello.vx'; }, script);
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
test('Download for Linux: the executable native vxc and vxlk make, and it runs', () => downloadTest('linux', '#download-linux'));
test(`Download for Windows: what native vxc and vxlk make with the ${kServed[`/${kWindowsModule}`] ? 'stand-in' : 'Windows'} module`,
  () => downloadTest('windows', '#download-windows'));

test('the page works offline once loaded', async () => {
  const offline = await serve(siteDir);
  const page = await browser.newPage();
  try {
    await page.goto(offline.url);
    await page.evaluate(() => window.vorlix.ready);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 20));
    });
    offline.server.close();
    offline.server.closeAllConnections();
    await page.reload();
    await page.evaluate(() => window.vorlix.ready);
    const result = await page.evaluate(() => window.vorlix.run('ECHOLN offline\nEND\n', 'offline.vx'));
    if (result.status !== 0 || !(await terminalShows(page, 'offline'))) throw new Error('no run offline');
  } finally {
    await page.close();
    offline.server.close();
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
  for (const { name, body } of tests) {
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
