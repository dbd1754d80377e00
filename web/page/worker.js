// The worker that runs one program of the bundle for the page, one run per
// worker: the page ends a run at once by ending its worker (Stop). The page
// makes the worker before it is needed and hands it the compiled module; the
// worker warms up and instantiates it, so that a run only starts it.
//
// Of the bundle's two builds the page picks one: vorlix.js, whose waits give
// the worker back to the browser (Asyncify), or, where the page is
// cross-origin isolated, vorlix-blocking.js, whose waits block the worker on
// memory shared with the page (Atomics.wait).
//
// From the page: {type: "module", module, script, shared} (the compiled
// WebAssembly module, the script of its build, and for the blocking build
// the shared memory's {buffer, slot, ringOffset, ringSize}) first, {type:
// "run", program, args, terminal, files, env, collect} once; then, for the
// other build, {type: "keys", bytes} for every key typed and {type: "ack",
// bytes, messages} for output the page has shown (with shared memory the page
// writes both there). To the page: {type: "ready"} once the module is there,
// {type: "out", bytes} (what the program writes to its terminal or pipe,
// unsigned bytes), {type: "err", text} (its diagnostics), {type: "wait",
// timeout} when it starts waiting for a key (-1: without limit) and {type:
// "wait", timeout: null} when it goes on, {type: "room"} when it has read
// keys from a ring the page had filled, {type: "exit", status, screen,
// files} at its end.
'use strict';

let terminal = true;  // output to the page's terminal, keys from it

// Output sent and not yet shown by the page. A program that writes more
// than kHighBytes ahead of the page (or in more than kHighMessages writes)
// waits at its next write until the page is down to kLowBytes: the page's
// memory stays bounded however fast a program prints. Counts wrap at 2^32,
// as the page's shared ones do.
const kHighBytes = 256 * 1024, kLowBytes = 64 * 1024, kHighMessages = 2000;
let sentBytes = 0, sentMessages = 0;

// The keys typed and the output shown, as the page tells them by message.
function messageChannel() {
  let keys = [];        // key bytes typed, read up to keys[next]
  let next = 0;
  let wake = null;      // ends the current wait for a key
  let drained = null;   // ends the current wait for the page
  let shownBytes = 0, shownMessages = 0;
  const channel = {
    keyReady: () => next < keys.length,
    readKey() {
      if (next === keys.length) return -1;
      const byte = keys[next++];
      if (next === keys.length) {
        keys = [];
        next = 0;
      }
      return byte;
    },
    waitKey: (timeoutMs) => new Promise((resolve) => {
      let timer = null;
      const done = (gotKey) => {
        if (timer !== null) clearTimeout(timer);
        wake = null;
        resolve(gotKey);
      };
      wake = () => done(true);
      if (timeoutMs >= 0) timer = setTimeout(() => done(false), timeoutMs);
    }),
    shown: () => [shownBytes, shownMessages],
    waitShown: () => new Promise((resolve) => { drained = resolve; }),
    // The page's messages.
    typed(bytes) {
      for (const byte of bytes) keys.push(byte);
      if (wake) wake();
    },
    acknowledged(bytes, messages) {
      shownBytes = (shownBytes + bytes) | 0;
      shownMessages = (shownMessages + messages) | 0;
      if (drained && !behind(kLowBytes, kHighMessages / 4)) {
        const go = drained;
        drained = null;
        go();
      }
    },
  };
  return channel;
}

// The keys typed and the output shown in memory shared with the page: the
// page puts the key bytes into a ring and counts them (slot.typed), counts
// the bytes and writes it has shown (slot.shownBytes, slot.shownMessages)
// and every answer (slot.answers); the worker counts the keys it took
// (slot.taken) and waits on the page's counts where it is.
function sharedChannel({ buffer, slot, ringOffset, ringSize }) {
  const words = new Int32Array(buffer, 0, ringOffset / 4);
  const ring = new Uint8Array(buffer, ringOffset, ringSize);
  let taken = 0;
  const typed = () => Atomics.load(words, slot.typed);
  return {
    keyReady: () => typed() !== taken,
    readKey() {
      if (typed() === taken) return -1;
      const byte = ring[taken & (ringSize - 1)];
      taken = (taken + 1) | 0;
      Atomics.store(words, slot.taken, taken);
      if (Atomics.exchange(words, slot.wantsRoom, 0)) postMessage({ type: 'room' });
      return byte;
    },
    waitKey(timeoutMs) {
      Atomics.wait(words, slot.typed, taken, timeoutMs < 0 ? Infinity : timeoutMs);
      return typed() !== taken;
    },
    shown: () => [Atomics.load(words, slot.shownBytes), Atomics.load(words, slot.shownMessages)],
    waitShown() {
      for (;;) {
        const answers = Atomics.load(words, slot.answers);
        if (!behind(kLowBytes, kHighMessages / 4)) return;
        Atomics.wait(words, slot.answers, answers);
      }
    },
  };
}

let channel = messageChannel();

// Whether more than `bytes` or `messages` of the output are not shown yet.
function behind(bytes, messages) {
  const [shownBytes, shownMessages] = channel.shown();
  return ((sentBytes - shownBytes) | 0) > bytes || ((sentMessages - shownMessages) | 0) > messages;
}

// Says to the page that the program waits for a key (up to `timeoutMs`)
// and that it goes on: the page tells a wait for the person from the short
// ones within a key sequence.
function waitingForKey(timeoutMs, wait) {
  postMessage({ type: 'wait', timeout: timeoutMs });
  const goOn = (gotKey) => {
    postMessage({ type: 'wait', timeout: null });
    return gotKey;
  };
  const got = wait();
  return got instanceof Promise ? got.then(goOn) : goOn(got);
}

// What the browser host (common/terminal_web.cpp) asks of the page: the
// waits return promises for the Asyncify build, their results for the
// blocking one.
const host = {
  get terminal() { return terminal; },
  // Without the terminal the input is empty: a read meets its end at once.
  keyReady: () => !terminal || channel.keyReady(),
  readKey: () => (terminal ? channel.readKey() : -1),
  waitKey: (timeoutMs) => waitingForKey(timeoutMs, () => channel.waitKey(timeoutMs)),
  outputFull: () => behind(kHighBytes, kHighMessages),
  waitOutput: () => channel.waitShown(),
};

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
  sentBytes = (sentBytes + bytes.length) | 0;
  sentMessages = (sentMessages + 1) | 0;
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
    terminal: true, keyReady: () => true, readKey: () => -1, waitKey: () => true,
    outputFull: () => false, waitOutput: () => {},
  };
  const warmRun = { files: { 'warm.vx': encoder.encode(kWarmUpScript) }, env: {} };
  try {
    const mod = await instantiate(compiled, idleHost, (m) => { setUp(m, () => {}, () => {}); addRun(m, warmRun); });
    await startProgram(mod, 'vxi', ['warm.vx']);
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

// Runs `program` with `args`; its exit status (a promise of it for the
// Asyncify build).
let asyncify = true;
function startProgram(mod, program, args) {
  return mod.ccall('vx_web_run', 'number', ['string', 'string'], [program, args.join('\n')], { async: asyncify });
}

async function start(run) {
  terminal = run.terminal;
  runArrived(run);
  const mod = await instance;
  const status = await startProgram(mod, run.program, run.args);
  const files = {};
  for (const path of run.collect || []) {
    try { files[path] = mod.FS.readFile(path); } catch (e) { /* not made */ }
  }
  postMessage({ type: 'exit', status, screen: readText(mod.FS, '/tmp/vx.screen'), files });
}

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'keys') {
    channel.typed(message.bytes);
  } else if (message.type === 'ack') {
    channel.acknowledged(message.bytes, message.messages);
  } else if (message.type === 'module') {
    importScripts(message.script);
    if (message.shared) {
      channel = sharedChannel(message.shared);
      asyncify = false;
    }
    moduleArrived(message.module || null);
  } else if (message.type === 'run') {
    start(message).catch((e) => {
      postMessage({ type: 'err', text: String(e && e.stack || e) + '\n' });
      postMessage({ type: 'exit', status: -1, screen: null, files: {} });
    });
  }
};
