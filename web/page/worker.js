// The worker that runs one program of the bundle for the page, one run per
// worker: the page ends a run at once by ending its worker (Stop). The page
// makes the worker before it is needed and hands it the compiled module, so
// that a run only instantiates it.
//
// From the page: {type: "module", module} (the compiled WebAssembly module)
// first, {type: "run", program, args, terminal, files, env, collect} once,
// then {type: "keys", bytes} for every key typed and {type: "ack", bytes,
// messages} for output the page has shown. To the page: {type: "ready"}
// once the module is instantiated, {type: "out", bytes} (what the program
// writes to its terminal or pipe, unsigned bytes), {type: "err", text} (its
// diagnostics), {type: "wait", timeout} when it starts waiting for a key
// (-1: without limit) and {type: "wait", timeout: null} when it goes on,
// {type: "exit", status, screen, files} at its end.
'use strict';
importScripts('vorlix.js');

const keys = [];      // key bytes typed and not yet read
let wake = null;      // ends the current wait for a key
let terminal = true;  // output to the page's terminal, keys from it

// Output sent and not yet shown by the page. A program that writes more
// than kHighBytes ahead of the page (or in more than kHighMessages writes)
// waits at its next write until the page is down to kLowBytes: the page's
// memory stays bounded however fast a program prints.
const kHighBytes = 256 * 1024, kLowBytes = 64 * 1024, kHighMessages = 2000;
let unackedBytes = 0, unackedMessages = 0;
let drained = null;   // ends the current wait for the page

// What the browser host (common/terminal_web.cpp) asks of the page.
const host = {
  get terminal() { return terminal; },
  // Without the terminal the input is empty: a read meets its end at once.
  keyReady: () => !terminal || keys.length > 0,
  readKey: () => (keys.length ? keys.shift() : -1),
  waitKey: (timeoutMs) => new Promise((resolve) => {
    let timer = null;
    const done = (gotKey) => {
      if (timer !== null) clearTimeout(timer);
      wake = null;
      postMessage({ type: 'wait', timeout: null });
      resolve(gotKey);
    };
    wake = () => done(true);
    if (timeoutMs >= 0) timer = setTimeout(() => done(false), timeoutMs);
    postMessage({ type: 'wait', timeout: timeoutMs });
  }),
  outputFull: () => unackedBytes > kHighBytes || unackedMessages > kHighMessages,
  waitOutput: () => new Promise((resolve) => { drained = resolve; }),
};

function acknowledged(bytes, messages) {
  unackedBytes -= bytes;
  unackedMessages -= messages;
  if (drained && unackedBytes <= kLowBytes && unackedMessages <= kHighMessages / 4) {
    const go = drained;
    drained = null;
    go();
  }
}

// A device whose writes go to the page as they are written. The file
// system hands the bytes over as a view of signed bytes; the page gets
// them as they are, unsigned.
function pageDevice(FS, name, major, send) {
  const dev = FS.makedev(major, 0);
  FS.registerDevice(dev, {
    open() {}, close() {}, fsync() {},
    read() { return 0; },
    write(stream, buffer, offset, length) {
      if (length > 0) send(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice());
      return length;
    },
  });
  FS.mkdev('/dev/' + name, dev);
  return '/dev/' + name;
}

const decoder = new TextDecoder();
const encoder = new TextEncoder();

function sendOut(bytes) {
  unackedBytes += bytes.length;
  unackedMessages++;
  postMessage({ type: 'out', bytes }, [bytes.buffer]);
}

// Standard output and error to `sendOut` and `sendErr`, the working
// folder: all that a run needs before its files are known.
function setUp(mod, sendOut, sendErr) {
  const FS = mod.FS;
  FS.init();
  const out = pageDevice(FS, 'page_out', 64, sendOut);
  const err = pageDevice(FS, 'page_err', 65, sendErr);
  FS.close(FS.streams[1]);
  FS.open(out, 'w');  // takes the lowest free descriptor: 1
  FS.close(FS.streams[2]);
  FS.open(err, 'w');  // 2
  FS.mkdirTree('/work');
  FS.chdir('/work');  // relative names of files are in here
}

// The run's files (relative names are in /work), its environment and
// the screen file.
function addRun(mod, run) {
  for (const [path, bytes] of Object.entries(run.files)) {
    const slash = path.lastIndexOf('/');
    if (slash > 0) mod.FS.mkdirTree(path.slice(0, slash));
    mod.FS.writeFile(path, new Uint8Array(bytes));
  }
  Object.assign(mod.ENV, run.env, { VX_SCREEN: '/tmp/vx.screen' });
}

function readText(FS, path) {
  try { return decoder.decode(FS.readFile(path)); } catch (e) { return null; }
}

// A module instantiated from the page's compiled one (or fetched and
// compiled here when the page could not compile it), with `vxHost` as its
// page side; `prepare(m)` runs before its runtime starts.
function instantiate(compiled, vxHost, prepare) {
  return createVorlix({
    vxHost,
    noInitialRun: true,
    instantiateWasm: compiled ? (imports, done) => {
      WebAssembly.instantiate(compiled, imports).then((made) => done(made, compiled));
      return {};
    } : undefined,
    preRun: [prepare],
  });
}

// A run of the interpreter in an instance of its own, thrown away after:
// the worker's first run of the module's JavaScript side and of the calls
// between it and the module costs a multiple of the later ones, and this one
// is made before Run is pressed. Its output goes nowhere, its input is empty.
async function warmUp(compiled) {
  const idleHost = {
    terminal: true, keyReady: () => true, readKey: () => -1, waitKey: async () => true,
    outputFull: () => false, waitOutput: async () => {},
  };
  const warmRun = { files: { 'warm.vx': encoder.encode(kWarmUpScript) }, env: {} };
  try {
    const mod = await instantiate(compiled, idleHost, (m) => { setUp(m, () => {}, () => {}); addRun(m, warmRun); });
    await mod.ccall('vx_web_run', 'number', ['string', 'string'], ['vxi', 'warm.vx'], { async: true });
  } catch (e) { /* a run of the page's own goes on as without it */ }
}
const kWarmUpScript = 'DEC [i]\nCALCVAR [i]=\'0\'+\'0\'\n%loop\nECHOLN [i]\nCALCVAR [i]=[i]+\'1\'\nIF NOT [i]=\' 20\' GOTO loop\nEND\n';

// The run's module, instantiated once the worker is warm; its runtime waits
// (Emscripten's run dependencies) for the run's files, so the module is
// ready before Run is pressed.
let runArrived;
const runMessage = new Promise((resolve) => { runArrived = resolve; });
let moduleArrived;
const compiledModule = new Promise((resolve) => { moduleArrived = resolve; });

const instance = compiledModule.then(async (compiled) => {
  await warmUp(compiled);
  return instantiate(compiled, host, (m) => {
    setUp(m, sendOut, (bytes) => postMessage({ type: 'err', text: decoder.decode(bytes) }));
    m.addRunDependency('run');
    runMessage.then((run) => {
      addRun(m, run);
      m.removeRunDependency('run');
    });
  });
});
compiledModule.then(() => postMessage({ type: 'ready' }));

async function start(run) {
  terminal = run.terminal;
  runArrived(run);
  const mod = await instance;
  const status = await mod.ccall('vx_web_run', 'number', ['string', 'string'],
    [run.program, run.args.join('\n')], { async: true });
  const files = {};
  for (const path of run.collect || []) {
    try { files[path] = mod.FS.readFile(path); } catch (e) { /* not made */ }
  }
  postMessage({ type: 'exit', status, screen: readText(mod.FS, '/tmp/vx.screen'), files });
}

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'keys') {
    keys.push(...message.bytes);
    if (wake) wake();
  } else if (message.type === 'ack') {
    acknowledged(message.bytes, message.messages);
  } else if (message.type === 'module') {
    moduleArrived(message.module || null);
  } else if (message.type === 'run') {
    start(message).catch((e) => {
      postMessage({ type: 'err', text: String(e && e.stack || e) + '\n' });
      postMessage({ type: 'exit', status: -1, screen: null, files: {} });
    });
  }
};
