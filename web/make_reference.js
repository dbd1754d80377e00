// Writes the editor's language facts as a JavaScript module, at build time:
// the keywords from the statement table (language/statement_table.h) and,
// for each, its synopsis and description from the manual page
// (man/vorlix.7, its STATEMENTS section), plain text.
//
//   node make_reference.js STATEMENT_TABLE MANUAL_PAGE OUTPUT
//
// Fails when the table gives no keyword: the editor's keywords are the
// table's, never a list of their own.
'use strict';
const fs = require('fs');

const [tablePath, manualPath, outputPath] = process.argv.slice(2);
if (!outputPath) {
  console.error('usage: node make_reference.js STATEMENT_TABLE MANUAL_PAGE OUTPUT');
  process.exit(2);
}

// The rows of kStatements: {Statement::kEchoLine, "ECHOLN", ...}.
const table = fs.readFileSync(tablePath, 'utf8');
const keywords = [...table.matchAll(/\{\s*Statement::k\w+\s*,\s*"([^"]+)"/g)].map((m) => m[1]);
if (keywords.length === 0) {
  console.error(`${tablePath}: no statement rows found`);
  process.exit(1);
}

// A line of roff as plain text: font macros joined, escapes resolved.
function plain(line) {
  const macro = line.match(/^\.(B|I|BI|IB|BR|RB|IR|RI)\s+(.*)$/);
  let text = line;
  if (macro) {
    const words = [...macro[2].matchAll(/"([^"]*)"|(\S+)/g)].map((m) => (m[1] !== undefined ? m[1] : m[2]));
    text = macro[1].length === 1 ? words.join(' ') : words.join('');
  }
  return text.replace(/\\-/g, '-').replace(/\\\(em/g, '-').replace(/\\e/g, '\\').replace(/\\&/g, '')
    .replace(/\\f[BIRP]/g, '').replace(/\\ /g, ' ');
}

// The STATEMENTS section: ".TP" starts an entry, its synopsis lines joined
// by ".TQ", its description up to the next entry, ".PP", ".SS" or ".SH".
const manual = fs.readFileSync(manualPath, 'utf8').split('\n');
const start = manual.indexOf('.SH STATEMENTS');
const entries = {};
let entry = null, inSynopsis = false;
const finish = () => {
  if (!entry) return;
  const keyword = entry.synopsis[0].split(/[\s[.=]/)[0].toUpperCase();
  const text = entry.text.join(' ').replace(/\s+/g, ' ').trim();
  // An entry that names several statements (TEXT and BACK) describes each.
  for (const line of entry.synopsis) {
    const word = line.split(/[\s[.=]/)[0].toUpperCase();
    if (!entries[word]) entries[word] = { synopsis: [], text };
    entries[word].synopsis.push(line);
  }
  if (!entries[keyword]) entries[keyword] = { synopsis: entry.synopsis, text };
  entry = null;
};
for (let i = start + 1; start >= 0 && i < manual.length; i++) {
  const line = manual[i];
  if (/^\.SH/.test(line)) break;
  if (line === '.TP') { finish(); entry = { synopsis: [], text: [] }; inSynopsis = true; continue; }
  if (!entry) continue;
  if (line === '.TQ') { inSynopsis = true; continue; }
  if (/^\.(PP|SS|LP|P)\b/.test(line)) { finish(); continue; }
  if (inSynopsis) { entry.synopsis.push(plain(line).trim()); inSynopsis = false; continue; }
  if (/^\.\\"/.test(line) || /^\.(RS|RE|IP|nf|fi|EX|EE)\b/.test(line)) continue;
  entry.text.push(plain(line));
}
finish();

// A statement the section does not list (one for compiled programs only)
// takes the sentence of the manual that begins with its name.
for (const k of keywords.filter((k) => k !== '%' && !entries[k])) {
  const at = manual.findIndex((line) => line === `.B ${k}`);
  if (at < 0) continue;
  const sentence = [k];
  for (let i = at + 1; i < manual.length && !/^\.(IP|PP|TP|SS|SH)\b/.test(manual[i]); i++) {
    sentence.push(plain(manual[i]));
    if (/\.$/.test(manual[i])) break;
  }
  entries[k] = { synopsis: [k], text: sentence.join(' ') };
}
const reference = {};
for (const k of keywords) if (entries[k]) reference[k] = entries[k];

fs.writeFileSync(outputPath,
  '// Made by web/make_reference.js from the statement table and the manual page.\n' +
  `export const keywords = ${JSON.stringify(keywords)};\n` +
  `export const reference = ${JSON.stringify(reference, null, 1)};\n`);
