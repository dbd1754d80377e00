// The playground page: the editor, the examples, the terminal (80x25), Run
// and Stop, the downloads, links with the script in the address's fragment,
// the draft kept in the browser, and window.vorlix for embedding and
// testing. Every run is a worker of its own (worker.js) that runs one
// program of the bundle; the page compiles the bundle's module once and
// keeps workers ready with it instantiated, so that a run only starts it.
import { Terminal } from '@xterm/xterm';
import { keywords } from 'vx-reference';
import { createEditor, referenceEntry, textLength } from './editor.js';

// The old console's colours in the ANSI order the console's sequences use
// (black, red, green, yellow, blue, magenta, cyan, white, then bright).
const kTheme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};
// ANSI colour 0-7 to the console's colour number (the mapping is its own inverse).
const kConsoleColor = [0, 4, 2, 6, 1, 5, 3, 7];
const kColorDigits = '0123456789ABCDEFGHIJKLMNOPQRSTUV';
// The longest address "Copy link" makes: browsers and the places links are
// pasted into cut or refuse longer ones.
const kMaxLink = 64 * 1024;
const kDraftKey = 'vorlix-playground-draft';

const $ = (id) => document.getElementById(id);
const nameField = $('name');
const encoder = new TextEncoder();

const term = new Terminal({
  cols: 80, rows: 25, scrollback: 5000, cursorBlink: true,
  fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace', fontSize: 15, theme: kTheme,
});
term.open($('terminal'));

// The run going on: its worker, what it is, how it ends.
let current = null;
let lastScreen = null;  // the console's screen model at the end of the last run
let windowsModule = false;  // whether the page serves a Windows runtime module

function setStatus(text) { $('status').textContent = text; }
function say(text) { $('messages').textContent += text.endsWith('\n') ? text : `${text}\n`; }

function showRunning(running) {
  $('run').disabled = running;
  $('stop').disabled = !running;
  $('download-linux').disabled = running;
  $('download-windows').disabled = running || !windowsModule;
}

// ---- workers ----

// The bundle's build: where the page is cross-origin isolated (served so
// by its service worker, offline.js), the one whose waits block its worker
// on memory shared with the page; else the one whose waits give the worker
// back to the browser (worker.js).
const kBlocking = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
const kBundle = kBlocking ? 'vorlix-blocking' : 'vorlix';

// The bundle's module, compiled once (null: each worker fetches and
// compiles it itself).
const compiledModule = (async () => {
  try {
    return await WebAssembly.compileStreaming(fetch(`${kBundle}.wasm`));
  } catch (e) {
    try { return await WebAssembly.compile(await (await fetch(`${kBundle}.wasm`)).arrayBuffer()); } catch (e2) { return null; }
  }
})();

// The memory a worker of the blocking build shares with the page: counts
// (32-bit words that wrap) and the ring of key bytes typed.
const kSharedSlots = { typed: 0, taken: 1, wantsRoom: 2, shownBytes: 3, shownMessages: 4, answers: 5 };
const kRingOffset = 32, kRingSize = 64 * 1024;

// How the page reaches a worker's program: keys typed, output shown.
// With shared memory the keys go into the ring as far as there is room
// (the rest when the worker says it has taken some); else by message.
function channelTo(worker) {
  if (!kBlocking) {
    return {
      keys: (bytes) => worker.postMessage({ type: 'keys', bytes }),
      shown: (bytes, messages) => worker.postMessage({ type: 'ack', bytes, messages }),
      room() {},
    };
  }
  const buffer = new SharedArrayBuffer(kRingOffset + kRingSize);
  const words = new Int32Array(buffer, 0, kRingOffset / 4), ring = new Uint8Array(buffer, kRingOffset);
  const waiting = [];
  const slot = kSharedSlots;
  const put = () => {
    let typed = Atomics.load(words, slot.typed);
    const room = kRingSize - ((typed - Atomics.load(words, slot.taken)) | 0);
    const count = Math.min(room, waiting.length);
    // Said before the count grows: the worker takes none of these without
    // seeing that more wait.
    if (count < waiting.length) Atomics.store(words, slot.wantsRoom, 1);
    for (const byte of waiting.splice(0, count)) {
      ring[typed & (kRingSize - 1)] = byte;
      typed = (typed + 1) | 0;
    }
    Atomics.store(words, slot.typed, typed);
    Atomics.notify(words, slot.typed);
  };
  return {
    buffer,
    keys(bytes) {
      for (const byte of bytes) waiting.push(byte);
      put();
    },
    shown(bytes, messages) {
      Atomics.add(words, slot.shownBytes, bytes);
      Atomics.add(words, slot.shownMessages, messages);
      Atomics.add(words, slot.answers, 1);
      Atomics.notify(words, slot.answers);
    },
    room() { if (waiting.length) put(); },
  };
}

// Workers made ahead, each with the module handed to it: one for the next
// run, one for the next check. They are made again once a run or a check
// has ended, so that making them takes nothing from a run.
const spareWorkers = [];
function freshWorker() {
  const worker = new Worker('worker.js');
  worker.channel = channelTo(worker);
  const shared = kBlocking ? { buffer: worker.channel.buffer, slot: kSharedSlots, ringOffset: kRingOffset, ringSize: kRingSize } : null;
  compiledModule.then((module) => worker.postMessage({ type: 'module', script: `${kBundle}.js`, module, shared }));
  return worker;
}
function takeWorker() { return spareWorkers.pop() || freshWorker(); }
function makeSpares() {
  setTimeout(() => { while (spareWorkers.length < 2) spareWorkers.push(freshWorker()); }, 0);
}
makeSpares();

// Starts `job` ({program, args, terminal, files, env, collect}) in a worker;
// `on` handles its messages (out, err, wait). Returns {worker, exited}, a
// promise of {status, screen, files}.
function launch(job, on) {
  const worker = takeWorker();
  const exited = new Promise((resolve) => {
    worker.onmessage = ({ data }) => {
      switch (data.type) {
        case 'out': on.out(data.bytes); break;
        case 'err': on.err(data.text); break;
        case 'wait': if (on.wait) on.wait(data.timeout); break;
        case 'room': worker.channel.room(); break;
        case 'exit': resolve({ status: data.status, screen: data.screen, files: data.files }); break;
      }
    };
    worker.onerror = (e) => {
      on.err(`The run failed: ${e.message}\n`);
      resolve({ status: -1, screen: null, files: {} });
    };
  });
  worker.postMessage({ type: 'run', env: {}, collect: [], ...job });
  return { worker, exited };
}

// ---- the terminal's side of a run ----

// Output goes to the terminal one batch at a time; each batch is answered
// to the worker once the terminal has taken it in, and the worker holds a
// program that gets too far ahead (worker.js).
function show(run, bytes) {
  run.pending.push(bytes);
  if (!run.writing) pump(run);
}
function pump(run) {
  if (run.ended) return;
  if (!run.pending.length) {
    run.writing = false;
    if (run.onShown) run.onShown();
    return;
  }
  const chunks = run.pending;
  run.pending = [];
  let size = 0;
  for (const chunk of chunks) size += chunk.length;
  let data = chunks[0];
  if (chunks.length > 1) {
    data = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) { data.set(chunk, at); at += chunk.length; }
  }
  run.writing = true;
  term.write(data, () => {
    if (run.ended) return;
    run.worker.channel.shown(size, chunks.length);
    pump(run);
  });
}
// Resolves once the terminal has taken in everything the run wrote.
function allShown(run) {
  return new Promise((resolve) => {
    if (!run.writing && !run.pending.length) resolve();
    else run.onShown = () => { run.onShown = null; resolve(); };
  });
}

// Starts a program of the bundle. `terminal`: its output goes to the page's
// terminal and the keys typed there to it; else its output is collected as
// text (a pipe). Resolves at its end with {status, screen, files, output,
// stopped}.
function startRun({ program, args, terminal, files, env = {}, collect = [] }) {
  stop();
  const run = {
    terminal, wait: null, output: '', decoder: new TextDecoder(),
    pending: [], writing: false, onShown: null, ended: false,
  };
  const ended = new Promise((resolve) => { run.resolve = resolve; });
  const handle = launch({ program, args, terminal, files, env, collect }, {
    out: (bytes) => {
      if (current !== run) return;
      if (terminal) return show(run, bytes);
      run.output += run.decoder.decode(bytes, { stream: true });
      run.worker.channel.shown(bytes.length, 1);
    },
    err: (text) => { if (current === run) say(text); },
    wait: (timeout) => { run.wait = timeout; },
  });
  run.worker = handle.worker;
  current = run;
  showRunning(true);
  handle.exited.then(async (exit) => {
    if (current !== run) return;
    // The transcript and the terminal's cells are read once the terminal
    // has taken in the program's last write.
    await allShown(run);
    finishRun(run, { ...exit, stopped: false });
  });
  return ended;
}

function finishRun(run, result) {
  if (current !== run) return;
  current = null;
  run.ended = true;
  run.worker.terminate();
  if (result.screen !== null) lastScreen = result.screen;
  showRunning(false);
  result.output = run.output + run.decoder.decode();
  if (run.terminal) $('transcript').textContent = transcript();
  run.resolve(result);
  makeSpares();
}

// Ends the running program at once, wherever it is; never fails.
function stop() {
  const run = current;
  if (!run) return;
  run.ended = true;
  run.worker.terminate();  // first: nothing below can keep the program going
  if (run.terminal) {
    try { term.write('\x1b[0m'); } catch (e) { /* as at an interrupt: attributes reset */ }
  }
  finishRun(run, { status: null, screen: null, files: {}, stopped: true });
  setStatus('stopped');
}

// Whether the running program waits for the person (INPUT, PAUSE), not for
// the short waits within a key sequence.
function waitsForPerson() {
  return current !== null && current.terminal && (current.wait === -1 || current.wait >= 1000);
}

// Keys typed into the terminal go to the program that reads them; Ctrl-C
// interrupts it, as in a terminal.
term.onData((data) => {
  if (!current || !current.terminal) return;
  if (data === '\x03') {
    stop();
    setStatus('interrupted');
    return;
  }
  current.worker.channel.keys(Array.from(encoder.encode(data)));
});
// Tab and Shift-Tab move the focus on, out of the terminal; Ctrl-Enter and
// Escape are the page's (below).
term.attachCustomKeyEventHandler((e) => !(e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey));

// ---- the editor, the draft ----

// What the editor can go back to without loss: the example or the linked
// script as loaded. Anything else is the person's work.
let pristine = { text: '', example: null };
let nameTyped = false;

function isOwnWork(text = editor.text()) { return text !== pristine.text && text.trim() !== ''; }

// The checker's findings for `text` (vxc --check --format=json in a worker
// of its own), or null when there are none to show.
let checking = null;
function check(text) {
  if (checking) checking.worker.terminate();
  const name = scriptName();
  let out = '';
  const decoder = new TextDecoder();
  const handle = launch({
    program: 'vxc', args: ['--check', '--format=json', name], terminal: false,
    files: { [name]: encoder.encode(text) },
  }, {
    out: (bytes) => {
      out += decoder.decode(bytes, { stream: true });
      handle.worker.channel.shown(bytes.length, 1);
    },
    err: () => {},
  });
  checking = handle;
  return handle.exited.then(() => {
    handle.worker.terminate();
    if (checking === handle) checking = null;
    makeSpares();
    try {
      const report = JSON.parse(out);
      return Array.isArray(report.findings) ? report.findings : null;
    } catch (e) {
      return null;
    }
  });
}

let draftTimer = null;
function keepDraft() {
  clearTimeout(draftTimer);
  draftTimer = setTimeout(() => {
    try {
      localStorage.setItem(kDraftKey, JSON.stringify({
        text: editor.text(), name: nameField.value, pristine, nameTyped,
      }));
    } catch (e) {
      setStatus('the script is too long to keep in this browser: download it to keep it');
    }
  }, 200);
}

function edited(state) {
  const unchanged = textLength(state) === pristine.text.length && state.sliceDoc() === pristine.text;
  // A changed example is the person's own script, not the example: it is
  // run and downloaded under a name of its own.
  if (pristine.example && !nameTyped && nameField.value === pristine.example && !unchanged)
    nameField.value = 'script.vx';
  $('examples').value = pristine.example && unchanged ? pristine.example : '';
  keepDraft();
}

const editor = createEditor({ parent: $('editor'), text: '', check, onChange: edited, label: 'Script' });
nameField.addEventListener('input', () => { nameTyped = true; keepDraft(); });

/** Puts `text` into the editor as one change (Ctrl-Z brings back the old). */
function setScript(text, name, from = { example: null }) {
  pristine = { text, example: from.example };
  editor.setText(text);
  nameField.value = name;
  nameTyped = false;
  $('examples').value = from.example || '';
  keepDraft();
}

// Reference panel: every statement of the table with its entry.
for (const k of keywords) {
  if (k === '%') continue;
  const keyword = document.createElement('dt');
  keyword.textContent = k;
  const entry = document.createElement('dd');
  entry.append(referenceEntry(k));
  $('reference').append(keyword, entry);
}

// The script's file name: as typed, ending in ".vx".
function scriptName() {
  let name = nameField.value.trim().replace(/[/\\\x00-\x1f]/g, '') || 'script.vx';
  if (!/\.vx$/i.test(name)) name += '.vx';
  return name;
}

// Runs `text` with vxi in the terminal; resolves with {status, stopped}.
async function runScript(text = editor.text(), name = scriptName()) {
  // The worker starts the program first; the terminal is made ready while
  // it runs (the program's output comes after this).
  const ended = startRun({
    program: 'vxi', args: [name], terminal: true, files: { [name]: encoder.encode(text) },
  });
  term.reset();
  $('messages').textContent = '';
  term.focus();
  // On a narrow screen the terminal is below the editor: it comes into view.
  const frame = $('terminal-frame').getBoundingClientRect();
  if (frame.top < 0 || frame.top > window.innerHeight * 0.6) $('terminal-pane').scrollIntoView({ block: 'start' });
  setStatus(`vxi ${name}`);
  const result = await ended;
  if (!result.stopped) setStatus(`vxi ended, exit status ${result.status}`);
  return { status: result.status, stopped: result.stopped };
}

// ---- downloads ----

const moduleCache = {};
async function runtimeModule(target) {
  if (!moduleCache[target]) {
    const response = await fetch(`runtime/${target}/vxrun10.lib`);
    if (!response.ok) throw new Error(`no runtime module for ${target} on this page`);
    moduleCache[target] = new Uint8Array(await response.arrayBuffer());
  }
  return moduleCache[target];
}

fetch('runtime/windows/vxrun10.lib', { method: 'HEAD' })
  .then((r) => { windowsModule = r.ok; showRunning(!!current); })
  .catch(() => {})
  .finally(() => {
    if (!windowsModule) $('download-windows').title = 'This page has no Windows runtime module';
  });

function save(bytes, fileName) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The letters A to Z as a to z, every other character as it is: the
// compiler's lowering of a name.
const lowerAscii = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());

// Compiles and links the script here (vxc, which starts vxlk) with the
// target's runtime module where an installation keeps it, shows the compile
// report and offers the executable. Resolves with {status, name, size}.
async function download(target, text = editor.text(), name = scriptName()) {
  $('messages').textContent = '';
  const module = await runtimeModule(target);
  // The linker names the executable after the .coc file, whose name the
  // compiler lowers, with the program type of its header.
  const base = lowerAscii(name).slice(0, -3);
  const executable = `${base}.exe`;
  const folder = target === 'linux' ? '/usr/lib/vorlix' : `/usr/lib/vorlix/${target}`;
  setStatus(`vxc ${name} (${target})`);
  const result = await startRun({
    program: 'vxc', args: [name], terminal: false, env: { VX_FAST: '1', VX_TARGET: target },
    files: { [name]: encoder.encode(text), [`${folder}/vxrun10.lib`]: module },
    collect: [executable],
  });
  $('report').textContent = result.output;
  const bytes = result.files[executable];
  if (result.status !== 0 || !bytes) {
    setStatus(`vxc ended, exit status ${result.status}: nothing to download`);
    return { status: result.status, name: null, size: 0 };
  }
  const fileName = target === 'windows' ? executable : base;
  save(bytes, fileName);
  setStatus(`${fileName}: ${bytes.length} bytes`);
  return { status: result.status, name: fileName, size: bytes.length };
}

// ---- the screen as a dump ----

// The page's terminal in the screen model's dump format: what the terminal
// shows, read back from its buffer.
function terminalScreen() {
  const buffer = term.buffer.active;
  const cell = buffer.getNullCell();
  const chars = [], fgs = [], bgs = [];
  const color = (palette) => (palette & 8) | kConsoleColor[palette & 7];
  for (let y = 0; y < term.rows; y++) {
    const line = buffer.getLine(buffer.baseY + y);
    let c = '', f = '', b = '';
    for (let x = 0; x < term.cols; x++) {
      line.getCell(x, cell);
      c += cell.getChars() || ' ';
      const fg = (cell.isFgDefault() ? 7 : color(cell.getFgColor())) + (cell.isBlink() ? 16 : 0);
      f += kColorDigits[fg];
      b += cell.isBgDefault() ? 0 : color(cell.getBgColor()) & 7;
    }
    chars.push(c); fgs.push(f); bgs.push(b);
  }
  const cursor = `cursor ${buffer.cursorY + 1} ${buffer.cursorX + 1}`;
  return [...chars, ...fgs, ...bgs, cursor].join('\n') + '\n';
}

// The terminal's lines as text, with those scrolled off the top.
function transcript() {
  const buffer = term.buffer.active;
  const lines = [];
  for (let y = 0; y < buffer.length; y++) lines.push(buffer.getLine(y).translateToString(true));
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines.join('\n');
}

// Blinking text (colours 16 to 31): the terminal draws it steady, so the
// page hides and shows its characters every half second, as the console did.
function blink() {
  const rows = $('terminal').querySelectorAll('.xterm-rows > div');
  if (!rows.length) return;
  const buffer = term.buffer.active;
  const cell = buffer.getNullCell();
  const hide = Math.floor(Date.now() / 500) % 2 === 1;
  for (let y = 0; y < term.rows && y < rows.length; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    if (!line) continue;
    let blinking = false;
    for (let x = 0; x < term.cols && !blinking; x++) blinking = line.getCell(x, cell) && cell.isBlink() !== 0;
    if (!blinking) continue;
    // The row's spans, one per run of equal attributes, in column order.
    let x = 0;
    for (const span of rows[y].children) {
      const width = [...span.textContent].length;
      line.getCell(x, cell);
      span.style.visibility = hide && cell.isBlink() ? 'hidden' : '';
      x += width;
    }
  }
}
setInterval(blink, 250);

// ---- examples and links ----

let exampleNames = [];
async function fetchExample(name) {
  const response = await fetch(`examples/${name}`);
  if (!response.ok) throw new Error(`no example ${name}`);
  return response.text();
}

async function listExamples() {
  const response = await fetch('examples/index.txt');
  const names = (await response.text()).split('\n').filter(Boolean);
  for (const name of names) {
    const option = document.createElement('option');
    option.value = option.textContent = name;
    $('examples').appendChild(option);
  }
  return names;
}

// A part of the fragment as text. A stray "%", or an escape that is no
// part of a character, stays as written; `broken` says there was one.
function decodePart(text, broken) {
  try {
    return decodeURIComponent(text);
  } catch (e) {
    broken.found = true;
  }
  // Each character's escapes decoded on their own: the lead byte says how
  // many belong to it.
  return text.replace(/(%[0-9A-Fa-f]{2})+/g, (run) => {
    const escapes = run.match(/%../g);
    let out = '';
    for (let i = 0; i < escapes.length;) {
      const lead = parseInt(escapes[i].slice(1), 16);
      const length = lead < 0x80 ? 1 : lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
        : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
      let decoded = null;
      if (length && i + length <= escapes.length) {
        try { decoded = decodeURIComponent(escapes.slice(i, i + length).join('')); } catch (e) { decoded = null; }
      }
      if (decoded === null) { out += escapes[i]; i += 1; } else { out += decoded; i += length; }
    }
    return out;
  });
}

// The fragment: "code=" the script, "name=" its file name, "run" to run it
// at once, joined by "&".
function readFragment(hash = location.hash) {
  const fields = {};
  const broken = { found: false };
  for (const part of hash.replace(/^#/, '').split('&')) {
    if (!part) continue;
    const eq = part.indexOf('=');
    if (eq < 0) fields[decodePart(part, broken)] = true;
    else fields[decodePart(part.slice(0, eq), broken)] = decodePart(part.slice(eq + 1), broken);
  }
  return { fields, broken: broken.found };
}

// A link to the page with the script, or null when the script is too long
// for one.
function linkToScript(run = false) {
  const fragment = `name=${encodeURIComponent(scriptName())}&code=${encodeURIComponent(editor.text())}`;
  const link = `${location.href.replace(/#.*$/, '')}#${fragment}${run ? '&run' : ''}`;
  return link.length > kMaxLink ? null : link;
}

// Opens the script of the address's fragment, if it has one; asks first
// where it would replace the person's own work. True when there was one.
function openFragment(ask) {
  const { fields, broken } = readFragment();
  if (typeof fields.code !== 'string') return false;
  const name = typeof fields.name === 'string' && fields.name ? fields.name : 'script.vx';
  if (fields.code !== editor.text() || name !== nameField.value) {
    if (ask && isOwnWork() && !confirm('Replace your script with the one of the link? (Ctrl-Z in the editor brings yours back.)'))
      return true;
    setScript(fields.code, name);
  }
  $('messages').textContent = '';
  if (fields.run) runScript();  // clears the messages before it starts
  if (broken) say('The link has a "%" that starts no escape, or an escape that is no character: it is kept as written.');
  return true;
}

// ---- the page's controls ----

$('run').onclick = () => runScript();
$('stop').onclick = () => stop();
$('download-linux').onclick = () => download('linux').catch((e) => setStatus(e.message));
$('download-windows').onclick = () => download('windows').catch((e) => setStatus(e.message));
$('link').onclick = async () => {
  const link = linkToScript();
  if (!link) {
    const size = encodeURIComponent(editor.text()).length;
    setStatus('no link: the script is too long for one');
    say(`The script is too long for a link (${size} characters in the address, at most ${kMaxLink}): download it, or share the file.`);
    return;
  }
  history.replaceState(null, '', link);
  try { await navigator.clipboard.writeText(link); setStatus('link copied'); } catch (e) { setStatus('link in the address bar'); }
};
$('examples').onchange = async (e) => {
  const name = e.target.value;
  if (!name) return;
  if (isOwnWork() && !confirm(`Replace your script with the example ${name}? (Ctrl-Z in the editor brings yours back.)`)) {
    $('examples').value = '';
    return;
  }
  setScript(await fetchExample(name), name, { example: name });
};
window.addEventListener('hashchange', () => openFragment(true));

// Ctrl-Enter runs, wherever the focus is; Escape stops a run, except in the
// terminal while the program waits for a key, which then gets it.
document.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
    e.preventDefault();
    e.stopPropagation();
    if (!current) runScript();
  } else if (e.key === 'Escape' && current) {
    if ($('terminal').contains(e.target) && waitsForPerson()) return;
    e.preventDefault();
    e.stopPropagation();
    stop();
  }
}, true);

// The 80x25 terminal scaled down to a narrow screen's width.
function fitTerminal() {
  const frame = $('terminal-frame'), inner = $('terminal');
  const main = frame.closest('main');
  const style = getComputedStyle(main);
  const room = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const width = inner.offsetWidth, height = inner.offsetHeight;
  const scale = width > room ? room / width : 1;
  inner.style.transform = scale < 1 ? `scale(${scale})` : '';
  frame.style.width = `${Math.floor(width * scale)}px`;
  frame.style.height = `${Math.ceil(height * scale)}px`;
}
new ResizeObserver(fitTerminal).observe(document.querySelector('main'));
fitTerminal();

window.vorlix = {
  /** Runs `text` with vxi in the page's terminal; resolves with {status, stopped}. */
  run: (text, name) => runScript(text, name),
  /** Ends the running program at once. */
  stop,
  /** The console's screen model (VX_SCREEN dump) at the end of the last run; null before one. */
  screen: () => lastScreen,
  /** What the page's terminal shows, in the same dump format. */
  terminalScreen,
  /** The terminal's lines, with those scrolled off the top, as the transcript shows them. */
  transcript,
  /** Whether a program runs, and how long it waits for a key now (ms, -1 without limit; null: not waiting). */
  running: () => current !== null,
  waiting: () => (current ? current.wait : null),
  /** Compiles, links and offers the script for "linux" or "windows"; resolves with {status, name, size}. */
  download: (target, text, name) => download(target, text, name),
  /** A link to the page with the script in its fragment; null when the script is too long for one. */
  link: linkToScript,
  /** The editor's script and file name; setScript puts a script there as one change. */
  script: () => editor.text(),
  name: () => scriptName(),
  setScript: (text, name = 'script.vx') => setScript(text, name),
  /** The checker's marks the editor shows now: [{line, from, to, severity, message}]. */
  diagnostics: () => editor.diagnostics(),
  ready: null,
};

window.vorlix.ready = (async () => {
  exampleNames = await listExamples();
  let draft = null;
  try { draft = JSON.parse(localStorage.getItem(kDraftKey) || 'null'); } catch (e) { draft = null; }
  if (openFragment(false)) {
    // the link's script
  } else if (draft && typeof draft.text === 'string') {
    editor.setText(draft.text);
    nameField.value = draft.name || 'script.vx';
    pristine = draft.pristine || { text: '', example: null };
    nameTyped = !!draft.nameTyped;
    $('examples').value = pristine.example && draft.text === pristine.text ? pristine.example : '';
  } else if (exampleNames.length) {
    const first = exampleNames.includes('hello.vx') ? 'hello.vx' : exampleNames[0];
    setScript(await fetchExample(first), first, { example: first });
  }
  showRunning(false);
})();

if ('serviceWorker' in navigator) navigator.serviceWorker.register('offline.js').catch(() => {});
