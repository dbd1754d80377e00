// vxls driven as VS Code's client drives it (vscode_client.cjs VXLS SCRIPT,
// run with NODE_PATH at the extension's node_modules): the protocol library
// that vscode-languageclient is built on, the capabilities VS Code announces,
// incremental edits with rangeLength as VS Code sends them, and the requests
// behind the editor's features. Prints one line per check; exit status 1
// when one fails.
const { spawn } = require('child_process');
const fs = require('fs');
const url = require('url');
const rpc = require('vscode-languageserver-protocol/node');

const [vxls, script] = process.argv.slice(2);
const uri = url.pathToFileURL(script).href;
const server = spawn(vxls, ['--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });
const connection = rpc.createProtocolConnection(
  new rpc.StreamMessageReader(server.stdout), new rpc.StreamMessageWriter(server.stdin));
let failed = false;
function check(what, ok, detail) {
  console.log((ok ? 'ok ' : 'FAIL ') + what + (ok ? '' : ': ' + JSON.stringify(detail)));
  if (!ok) failed = true;
}
const diagnostics = [];
let diagnosed = () => {};
connection.onNotification(rpc.PublishDiagnosticsNotification.type, (params) => {
  diagnostics.push(params);
  diagnosed();
});
const nextDiagnostics = () => new Promise((resolve) => { diagnosed = () => resolve(diagnostics[diagnostics.length - 1]); });
connection.listen();

// What VS Code's client announces (the parts a server acts on).
const capabilities = {
  general: { positionEncodings: ['utf-16'], markdown: { parser: 'marked', version: '1.1.0' } },
  workspace: { applyEdit: true, workspaceEdit: { documentChanges: true } },
  textDocument: {
    synchronization: { dynamicRegistration: true, willSave: true, willSaveWaitUntil: true, didSave: true },
    completion: {
      dynamicRegistration: true, contextSupport: true,
      completionItem: { snippetSupport: true, commitCharactersSupport: true, documentationFormat: ['markdown', 'plaintext'],
                        insertReplaceSupport: true, labelDetailsSupport: true },
    },
    hover: { dynamicRegistration: true, contentFormat: ['markdown', 'plaintext'] },
    definition: { dynamicRegistration: true, linkSupport: true },
    references: { dynamicRegistration: true },
    documentSymbol: { dynamicRegistration: true, hierarchicalDocumentSymbolSupport: true },
    codeAction: { dynamicRegistration: true, isPreferredSupport: true,
                  codeActionLiteralSupport: { codeActionKind: { valueSet: ['', 'quickfix', 'refactor'] } } },
    rename: { dynamicRegistration: true, prepareSupport: true },
    foldingRange: { dynamicRegistration: true, rangeLimit: 5000, lineFoldingOnly: true },
    publishDiagnostics: { relatedInformation: true, versionSupport: false, codeDescriptionSupport: true, dataSupport: true },
  },
};

(async () => {
  const init = await connection.sendRequest(rpc.InitializeRequest.type,
    { processId: process.pid, clientInfo: { name: 'Visual Studio Code', version: '1.96.0' }, locale: 'en',
      rootUri: url.pathToFileURL(require('path').dirname(script)).href, capabilities, workspaceFolders: null });
  check('initialize', init.capabilities.textDocumentSync.change === 2 && init.capabilities.positionEncoding === 'utf-16', init);
  await connection.sendNotification(rpc.InitializedNotification.type, {});

  let published = nextDiagnostics();
  await connection.sendNotification(rpc.DidOpenTextDocumentNotification.type,
    { textDocument: { uri, languageId: 'vorlix', version: 1, text: fs.readFileSync(script, 'utf8') } });
  let found = await published;
  check('diagnostics', found.diagnostics.map((d) => d.code).join(' ') === 'VX0101 VX0201 VX0301' &&
        found.diagnostics.every((d) => d.codeDescription === undefined || d.codeDescription.href.includes('#VX')), found);

  const fixes = await connection.sendRequest(rpc.CodeActionRequest.type,
    { textDocument: { uri }, range: found.diagnostics[0].range, context: { diagnostics: [found.diagnostics[0]], triggerKind: 2 } });
  const fix = fixes.find((a) => a.kind === 'quickfix');
  check('quick fix', fix && fix.edit.changes[uri][0].newText === 'ECHOLN', fixes);

  // The fix applied as VS Code sends an edit: range, rangeLength, text.
  published = nextDiagnostics();
  await connection.sendNotification(rpc.DidChangeTextDocumentNotification.type,
    { textDocument: { uri, version: 2 },
      contentChanges: [{ range: fix.edit.changes[uri][0].range, rangeLength: 6, text: 'ECHOLN' }] });
  found = await published;
  check('diagnostics after the edit', found.diagnostics.map((d) => d.code).join(' ') === 'VX0201 VX0301', found);

  const completion = await connection.sendRequest(rpc.CompletionRequest.type,
    { textDocument: { uri }, position: { line: 7, character: 22 }, context: { triggerKind: 1 } });
  const labels = (completion.items || completion).map((i) => i.label);
  check('completion of labels', labels.includes('start'), labels);

  const hover = await connection.sendRequest(rpc.HoverRequest.type, { textDocument: { uri }, position: { line: 3, character: 2 } });
  check('hover', hover && hover.contents.value.includes('Prints a line.'), hover);

  const definition = await connection.sendRequest(rpc.DefinitionRequest.type, { textDocument: { uri }, position: { line: 8, character: 6 } });
  check('definition', definition && definition.range.start.line === 2, definition);

  const prepared = await connection.sendRequest(rpc.PrepareRenameRequest.type, { textDocument: { uri }, position: { line: 5, character: 6 } });
  check('prepare rename', prepared && prepared.placeholder === 'count', prepared);
  const renamed = await connection.sendRequest(rpc.RenameRequest.type,
    { textDocument: { uri }, position: { line: 5, character: 6 }, newName: 'total' });
  check('rename', renamed.changes[uri].length === 3, renamed);

  const outline = await connection.sendRequest(rpc.DocumentSymbolRequest.type, { textDocument: { uri } });
  check('outline', outline.length === 1 && outline[0].name === '%start', outline);
  const folds = await connection.sendRequest(rpc.FoldingRangeRequest.type, { textDocument: { uri } });
  check('folds', folds.length === 1 && folds[0].startLine === 2, folds);

  await connection.sendNotification(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri } });
  await connection.sendRequest(rpc.ShutdownRequest.type);
  const ended = new Promise((resolve) => server.on('exit', resolve));
  await connection.sendNotification(rpc.ExitNotification.type);
  const status = await ended;
  check('exit', status === 0, status);
  process.exit(failed ? 1 : 0);
})().catch((error) => { console.log('FAIL ' + error); process.exit(1); });
