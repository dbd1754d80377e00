// The TextMate grammar, tokenized as VS Code does it (vscode-textmate over
// the Oniguruma regular expressions): the scopes at chosen places of
// fixture.vx. Each row {line, column, token, scope}: every character of the
// token must carry that scope (a prefix of one of its scopes; null: none of
// the grammar's own scopes beyond the file's). Prints one line per row.
//   node textmate_check.mjs GRAMMAR PACKAGES_DIR
// PACKAGES_DIR holds the node_modules that package-lock.json describes (a
// folder of the build, not of the source tree).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const grammarPath = path.resolve(process.argv[2]);
const require = createRequire(path.join(path.resolve(process.argv[3]), 'textmate_check.js'));
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');
const wasm = readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer;

const rows = [
  [1, 1, 'REM Editor fixture', 'comment.line'],
  [2, 1, 'DEC', 'keyword.other.statement'],
  [2, 5, '[count]', 'variable.other'],
  [2, 12, ',', null],
  [2, 13, '[name]', 'variable.other'],
  [3, 1, 'let', 'keyword.other.statement'],
  [3, 12, 'Vorlix', null],
  [4, 1, '%loop', 'entity.name.label'],
  [5, 1, 'CALCVAR', 'keyword.other.statement'],
  [5, 17, '[count]', 'variable.other'],
  [5, 24, '+', null],
  [5, 25, "'1'", 'string.quoted.single'],
  [6, 1, 'IF NOT', 'keyword.control.conditional'],
  [6, 8, '[count]', 'variable.other'],
  [6, 16, "' 10'", 'string.quoted.single'],
  [6, 22, 'GOTO', 'keyword.control'],
  [6, 27, 'loop', 'entity.name.label'],
  [7, 1, 'if', 'keyword.control.conditional'],
  [7, 4, '[name]', 'variable.other'],
  [7, 11, "'Vorlix'", 'string.quoted.single'],
  [7, 20, 'echoln', 'keyword.other.statement'],
  [7, 27, '[name]', 'variable.other'],
  [8, 1, 'Text', 'keyword.other.statement'],
  [8, 6, '14', 'constant.numeric'],
  [9, 1, 'EchoLn', 'keyword.other.statement'],
  [9, 8, "don't stop", null],
  [10, 4, 'rem indented', 'comment.line'],
  [11, 1, 'Remark also', 'comment.line'],
  [12, 1, '%Done', 'entity.name.label'],
  [13, 1, 'END', 'keyword.control'],
];

await oniguruma.loadWASM(wasm);
const registry = new vsctm.Registry({
  onigLib: Promise.resolve({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (text) => new oniguruma.OnigString(text),
  }),
  loadGrammar: async () => vsctm.parseRawGrammar(readFileSync(grammarPath, 'utf8'), grammarPath),
});
const grammar = await registry.loadGrammar('source.vorlix');

// The scopes of every character of every line of the fixture.
const lines = readFileSync(path.join(here, 'fixture.vx'), 'utf8').split('\n');
const scopes = [];
let state = vsctm.INITIAL;
for (const line of lines) {
  const result = grammar.tokenizeLine(line, state);
  const perCharacter = [];
  for (const token of result.tokens)
    for (let i = token.startIndex; i < token.endIndex; i++) perCharacter[i] = token.scopes;
  scopes.push(perCharacter);
  state = result.ruleStack;
}

let failed = 0;
for (const [line, column, token, scope] of rows) {
  const text = lines[line - 1].substr(column - 1, token.length);
  let verdict = 'ok';
  if (text !== token) {
    verdict = `FAIL (the fixture holds "${text}" there)`;
  } else {
    for (let i = column - 1; i < column - 1 + token.length; i++) {
      const own = (scopes[line - 1][i] ?? []).filter((s) => s !== 'source.vorlix');
      const holds = scope === null ? own.length === 0 : own.some((s) => s.startsWith(scope + '.') || s === scope);
      if (!holds) {
        verdict = `FAIL (column ${i + 1} has ${own.join(' ') || 'no scope'})`;
        break;
      }
    }
  }
  if (verdict !== 'ok') failed++;
  console.log(`${verdict} ${line}:${column} ${token} -> ${scope ?? '(none)'}`);
}
process.exit(failed ? 1 : 0);
