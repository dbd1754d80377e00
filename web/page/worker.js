// The worker that runs one program of the bundle for the page, one run per
// worker: the page ends a run at once by ending its worker (Stop).
//
// From the page: {type: "run", program, argument, terminal, files, env,
// collect} once, then {type: "keys", bytes} for every key typed. To the page:
// {type: "out", bytes} (what the program writes to its terminal or pipe),
// {type: "err", text} (its diagnostics), {type: "wait", timeout} when it
// starts waiting for a key (-1: without limit) and {type: "wait", timeout:
// null} when it goes on, {type: "exit", status, screen, files} at its end.
'use strict';
importScripts('vorlix.js');

const keys = [];      // key bytes typed and not yet read
let wake = null;      // ends the current wait for a key
let terminal = true;  // output to the page's terminal, keys from it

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
};

// A device whose writes go to the page as they are written.
function pageDevice(FS, name, major, send) {
  const dev = FS.makedev(major, 0);
  FS.registerDevice(dev, {
    open() {}, close() {}, fsync() {},
    read() { return 0; },
    write(stream, buffer, offset, length) {
      if (length > 0) send(buffer.slice(offset, offset + length));
      return length;
    },
  });
  FS.mkdev('/dev/' + name, dev);
  return '/dev/' + name;
}

const decoder = new TextDecoder();

// Standard output and error to the page, the run's files and environment.
function setUp(mod, run) {
  const FS = mod.FS;
  FS.init();
  const out = pageDevice(FS, 'page_out', 64, (bytes) => postMessage({ type: 'out', bytes }, [bytes.buffer]));
  const err = pageDevice(FS, 'page_err', 65, (bytes) => postMessage({ type: 'err', text: decoder.decode(bytes) }));
  FS.close(FS.streams[1]);
  FS.open(out, 'w');  // takes the lowest free descriptor: 1
  FS.close(FS.streams[2]);
  FS.open(err, 'w');  // 2
  FS.mkdirTree('/work');
  FS.chdir('/work');  // relative names of files are in here
  for (const [path, bytes] of Object.entries(run.files)) {
    const slash = path.lastIndexOf('/');
    if (slash > 0) FS.mkdirTree(path.slice(0, slash));
    FS.writeFile(path, new Uint8Array(bytes));
  }
  Object.assign(mod.ENV, run.env, { VX_SCREEN: '/tmp/vx.screen' });
}

function readText(FS, path) {
  try { return decoder.decode(FS.readFile(path)); } catch (e) { return null; }
}

async function start(run) {
  terminal = run.terminal;
  const mod = await createVorlix({
    vxHost: host,
    noInitialRun: true,
    preRun: [(m) => setUp(m, run)],
  });
  const status = await mod.ccall('vx_web_run', 'number', ['string', 'string'],
    [run.program, run.argument], { async: true });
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
  } else if (message.type === 'run') {
    start(message).catch((e) => {
      postMessage({ type: 'err', text: String(e && e.stack || e) + '\n' });
      postMessage({ type: 'exit', status: -1, screen: null, files: {} });
    });
  }
};
