// The playground page: the editor, the examples, the terminal (80x25), Run
// and Stop, the downloads, links with the script in the address's fragment,
// and window.vorlix for embedding and testing. Every run is a worker of its
// own (worker.js) that runs one program of the bundle.
import { Terminal } from './xterm.mjs';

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

const $ = (id) => document.getElementById(id);
const editor = $('editor');
const nameField = $('name');
const encoder = new TextEncoder();

const term = new Terminal({
  cols: 80, rows: 25, scrollback: 1000, cursorBlink: true,
  fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace', fontSize: 15, theme: kTheme,
});
term.open($('terminal'));

// The run going on: its worker, what it is, how it ends.
let current = null;
let lastScreen = null;  // the console's screen model at the end of the last run
let windowsModule = false;  // whether the page serves a Windows runtime module

function setStatus(text) { $('status').textContent = text; }

function showRunning(running) {
  $('run').disabled = running;
  $('stop').disabled = !running;
  $('download-linux').disabled = running;
  $('download-windows').disabled = running || !windowsModule;
}

// Starts a program of the bundle in a worker of its own. `terminal`: its
// output goes to the page's terminal and the keys typed there to it; else
// its output is collected as text (a pipe). Resolves at its end with
// {status, screen, files, output, stopped}.
function startRun({ program, argument, terminal, files, env = {}, collect = [] }) {
  stop();
  const worker = new Worker('worker.js');
  const run = { worker, terminal, wait: null, output: '', decoder: new TextDecoder() };
  current = run;
  showRunning(true);
  const ended = new Promise((resolve) => { run.resolve = resolve; });
  worker.onmessage = ({ data }) => {
    if (current !== run) return;
    switch (data.type) {
      case 'out':
        if (terminal) term.write(data.bytes);
        else run.output += run.decoder.decode(data.bytes, { stream: true });
        break;
      case 'err':
        $('messages').textContent += data.text;
        break;
      case 'wait':
        run.wait = data.timeout;
        break;
      case 'exit':
        finishRun(run, { status: data.status, screen: data.screen, files: data.files, stopped: false });
        break;
    }
  };
  worker.onerror = (e) => {
    $('messages').textContent += `The run failed: ${e.message}\n`;
    finishRun(run, { status: -1, screen: null, files: {}, stopped: false });
  };
  worker.postMessage({ type: 'run', program, argument, terminal, files, env, collect });
  return ended;
}

function finishRun(run, result) {
  if (current !== run) return;
  current = null;
  run.worker.terminate();
  if (result.screen !== null) lastScreen = result.screen;
  showRunning(false);
  result.output = run.output + run.decoder.decode();
  if (run.terminal) $('transcript').textContent = transcript();
  run.resolve(result);
}

// Ends the running program at once, wherever it is.
function stop() {
  const run = current;
  if (!run) return;
  if (run.terminal) term.write('\x1b[0m');  // as at an interrupt: attributes reset
  finishRun(run, { status: null, screen: null, files: {}, stopped: true });
  setStatus('stopped');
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
  current.worker.postMessage({ type: 'keys', bytes: Array.from(encoder.encode(data)) });
});

// The script's file name: as typed, ending in ".vx".
function scriptName() {
  let name = nameField.value.trim().replace(/[/\\]/g, '') || 'script.vx';
  if (!/\.vx$/i.test(name)) name += '.vx';
  return name;
}

// Runs `text` with vxi in the terminal; resolves with {status, stopped}.
async function runScript(text = editor.value, name = scriptName()) {
  term.reset();
  $('messages').textContent = '';
  term.focus();
  setStatus(`vxi ${name}`);
  const result = await startRun({
    program: 'vxi', argument: name, terminal: true, files: { [name]: encoder.encode(text) },
  });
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

// Compiles and links the script here (vxc, which starts vxlk) with the
// target's runtime module where an installation keeps it, shows the compile
// report and offers the executable. Resolves with {status, name, size}.
async function download(target, text = editor.value, name = scriptName()) {
  $('messages').textContent = '';
  const module = await runtimeModule(target);
  // The compiler lowers the name; the linker names the executable after the
  // .coc file, with the program type of its header.
  const base = name.toLowerCase().slice(0, -3);
  const executable = `${base}.exe`;
  const folder = target === 'linux' ? '/usr/lib/vorlix' : `/usr/lib/vorlix/${target}`;
  setStatus(`vxc ${name} (${target})`);
  const result = await startRun({
    program: 'vxc', argument: name, terminal: false, env: { VX_FAST: '1', VX_TARGET: target },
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

// ---- examples and links ----

async function loadExample(name) {
  const response = await fetch(`examples/${name}`);
  editor.value = await response.text();
  nameField.value = name;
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

// The fragment: "code=" the script, "name=" its file name, "run" to run it
// at once, joined by "&".
function readFragment() {
  const fields = {};
  for (const part of location.hash.replace(/^#/, '').split('&')) {
    if (!part) continue;
    const eq = part.indexOf('=');
    if (eq < 0) fields[decodeURIComponent(part)] = true;
    else fields[decodeURIComponent(part.slice(0, eq))] = decodeURIComponent(part.slice(eq + 1));
  }
  return fields;
}

function linkToScript(run = false) {
  const fragment = `name=${encodeURIComponent(scriptName())}&code=${encodeURIComponent(editor.value)}`;
  return `${location.href.replace(/#.*$/, '')}#${fragment}${run ? '&run' : ''}`;
}

// ---- the page's controls ----

$('run').onclick = () => runScript();
$('stop').onclick = () => stop();
$('download-linux').onclick = () => download('linux').catch((e) => setStatus(e.message));
$('download-windows').onclick = () => download('windows').catch((e) => setStatus(e.message));
$('link').onclick = async () => {
  const link = linkToScript();
  history.replaceState(null, '', link);
  try { await navigator.clipboard.writeText(link); setStatus('link copied'); } catch (e) { setStatus('link in the address bar'); }
};
$('examples').onchange = (e) => { if (e.target.value) loadExample(e.target.value); };
editor.addEventListener('input', () => { $('examples').value = ''; });

window.vorlix = {
  /** Runs `text` with vxi in the page's terminal; resolves with {status, stopped}. */
  run: (text, name) => runScript(text, name),
  /** Ends the running program at once. */
  stop,
  /** The console's screen model (VX_SCREEN dump) at the end of the last run; null before one. */
  screen: () => lastScreen,
  /** What the page's terminal shows, in the same dump format. */
  terminalScreen,
  /** Whether a program runs, and how long it waits for a key now (ms, -1 without limit; null: not waiting). */
  running: () => current !== null,
  waiting: () => (current ? current.wait : null),
  /** Compiles, links and offers the script for "linux" or "windows"; resolves with {status, name, size}. */
  download: (target, text, name) => download(target, text, name),
  /** A link to the page with the script in its fragment. */
  link: linkToScript,
  ready: null,
};

window.vorlix.ready = (async () => {
  const names = await listExamples();
  const fragment = readFragment();
  if (typeof fragment.code === 'string') {
    editor.value = fragment.code;
    nameField.value = typeof fragment.name === 'string' ? fragment.name : 'script.vx';
  } else if (names.length) {
    const first = names.includes('hello.vx') ? 'hello.vx' : names[0];
    $('examples').value = first;
    await loadExample(first);
  }
  showRunning(false);
  if (fragment.run) runScript();
})();

if ('serviceWorker' in navigator) navigator.serviceWorker.register('offline.js').catch(() => {});
