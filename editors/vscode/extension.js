// The Vorlix PL extension's client: starts vxls, the language server, for
// the scripts of the language vorlix and hands it to VS Code's client
// library, which shows its findings, completion, hover, definitions,
// references, renames, outline and folds. Bundled into out/extension.js
// (npm run bundle), so that the extension carries no node_modules.
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function activate() {
  const command = vscode.workspace.getConfiguration('vorlix').get('server.path') || 'vxls';
  client = new LanguageClient(
    'vxls',
    'Vorlix PL language server',
    { command, transport: TransportKind.stdio },
    {
      documentSelector: [
        { scheme: 'file', language: 'vorlix' },
        { scheme: 'untitled', language: 'vorlix' },
      ],
    });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
