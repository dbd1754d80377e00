// The page's script editor: line numbers, the language's highlighting (its
// keywords are the statement table's, made into vx-reference at build
// time), the checker's findings in the gutter and under the text as the
// user types, and each statement's entry of the manual when the pointer
// rests on its keyword.
import { EditorState, Compartment } from '@codemirror/state';
import {
  EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  drawSelection, hoverTooltip,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, isolateHistory } from '@codemirror/commands';
import { StreamLanguage, HighlightStyle, syntaxHighlighting, bracketMatching } from '@codemirror/language';
import { highlightSelectionMatches, searchKeymap } from '@codemirror/search';
import { linter, lintGutter, lintKeymap, forceLinting, forEachDiagnostic } from '@codemirror/lint';
import { tags } from '@lezer/highlight';
import { keywords, reference } from 'vx-reference';

// Keywords are matched as the interpreter matches them: the first of the
// table's order that the line begins with, letters in any case.
const kStatementWords = keywords.filter((k) => /^[A-Z]/.test(k));
const kKeywordSet = new Set(kStatementWords);

/** The keyword a line (blanks removed at its start) begins with, or null. */
export function keywordOf(text) {
  const upper = text.replace(/[a-z]/g, (c) => c.toUpperCase());
  for (const k of keywords) if (upper.startsWith(k)) return k;
  return null;
}

const vorlixLanguage = StreamLanguage.define({
  name: 'vorlix',
  startState: () => ({ rest: null }),
  token(stream, state) {
    if (stream.sol()) state.rest = null;
    if (state.rest) { stream.skipToEnd(); return state.rest; }
    if (stream.eatSpace()) return null;
    const atStart = stream.string.slice(0, stream.pos).trim() === '';
    if (atStart) {
      if (stream.match('=>')) { stream.skipToEnd(); return 'comment'; }
      const k = keywordOf(stream.string.slice(stream.pos));
      if (k) {
        stream.pos += k.length;
        if (k === 'REM') state.rest = 'comment';
        else if (k === '%') { state.rest = 'labelName'; return 'labelName'; }
        else if (k === 'GOTO') state.rest = 'labelName';
        return 'keyword';
      }
    }
    if (stream.match(/^\[[^\]]*\]?/)) return 'variableName';
    if (stream.match(/^'[^']*'?/)) return 'string';
    if (stream.match(/^-?(&H[0-9A-Fa-f]+|\d+(\.\d*)?([eE][-+]?\d+)?|\.\d+)/)) return 'number';
    const word = stream.match(/^[A-Za-z]+/);
    if (word) {
      const w = word[0].toUpperCase();
      return kKeywordSet.has(w) && /^IF\b/i.test(stream.string.trim()) ? 'keyword' : null;
    }
    stream.next();
    return /[=+\-*/<>]/.test(stream.current()) ? 'operator' : null;
  },
  languageData: { commentTokens: { line: 'REM' } },
});

const kHighlight = HighlightStyle.define([
  { tag: tags.keyword, color: '#0000aa', fontWeight: 'bold' },
  { tag: tags.comment, color: '#707070', fontStyle: 'italic' },
  { tag: tags.labelName, color: '#aa00aa' },
  { tag: tags.variableName, color: '#006a6a' },
  { tag: tags.string, color: '#aa5500' },
  { tag: tags.number, color: '#00802b' },
  { tag: tags.operator, color: '#aa0000' },
]);

/** The manual's entry of `keyword` as a DOM element. */
export function referenceEntry(keyword) {
  const entry = reference[keyword];
  const box = document.createElement('div');
  box.className = 'vx-reference';
  if (!entry) return box;
  const synopsis = document.createElement('code');
  synopsis.textContent = entry.synopsis.join('\n');
  const text = document.createElement('p');
  text.textContent = entry.text;
  box.append(synopsis, text);
  return box;
}

// The keyword under the pointer, with its entry.
const keywordHover = hoverTooltip((view, pos) => {
  const line = view.state.doc.lineAt(pos);
  const lead = line.text.length - line.text.trimStart().length;
  const k = keywordOf(line.text.slice(lead));
  if (!k || !reference[k]) return null;
  const from = line.from + lead, to = from + k.length;
  if (pos < from || pos > to) return null;
  return { pos: from, end: to, above: true, create: () => ({ dom: referenceEntry(k) }) };
});

// The column of the checker (from 1, in characters: a character beyond the
// 16-bit range is one, though two code units here) as a position in `line`.
function columnPosition(line, column) {
  let offset = 0;
  for (let c = 1; c < column && offset < line.length; c++) {
    offset += line.codePointAt(offset) > 0xffff ? 2 : 1;
  }
  return Math.min(offset, line.length);
}

/** Findings ({line, column, end_column, severity, message, code}) as the
 *  editor's diagnostics in `doc`. */
export function diagnosticsOf(doc, findings) {
  const out = [];
  for (const f of findings) {
    if (!(f.line >= 1 && f.line <= doc.lines)) continue;
    const line = doc.line(f.line);
    const from = line.from + columnPosition(line.text, f.column);
    let to = line.from + columnPosition(line.text, Math.max(f.end_column, f.column + 1));
    if (to <= from) to = Math.min(from + 1, line.to);
    const severity = f.severity === 'error' ? 'error' : f.severity === 'warning' ? 'warning' : 'info';
    const diagnostic = { from, to, severity, message: f.message, source: f.code };
    if (typeof f.replacement === 'string') {
      diagnostic.actions = [{
        name: `Replace with ${f.replacement}`,
        apply(view, at, end) { view.dispatch({ changes: { from: at, to: end, insert: f.replacement } }); },
      }];
    }
    out.push(diagnostic);
  }
  return out;
}

/** The length of the state's text with its line ends. */
export const textLength = (state) => state.doc.length + (state.lineBreak.length - 1) * (state.doc.lines - 1);

// A script written with CR LF line ends keeps them: the editor's lines are
// joined with the line end the script has (most editors' default, a bare
// LF, otherwise).
const lineEnds = new Compartment();
const lineEndOf = (text) => EditorState.lineSeparator.of(/\r\n/.test(text) ? '\r\n' : '\n');

/**
 * Makes the editor in `parent`. `check(text)` resolves with the checker's
 * findings for the text (or null when it could not check); `onChange(state)`
 * after every change (the editor's state; textLength(state) tells the
 * text's length without joining a long one).
 */
export function createEditor({ parent, text, check, onChange, label }) {
  const source = async (view) => {
    const doc = view.state.doc;
    const findings = await check(view.state.sliceDoc());
    if (!findings || view.state.doc !== doc) return [];
    return diagnosticsOf(doc, findings);
  };
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineEnds.of(lineEndOf(text)),
        lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), highlightActiveLine(),
        bracketMatching(), highlightSelectionMatches(),
        vorlixLanguage, syntaxHighlighting(kHighlight),
        linter(source, { delay: 250 }), lintGutter(),
        keywordHover,
        keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap]),
        EditorView.updateListener.of((update) => { if (update.docChanged) onChange(update.state); }),
        EditorView.contentAttributes.of({ 'aria-label': label, spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off' }),
      ],
    }),
  });
  return {
    view,
    text: () => view.state.sliceDoc(),
    /** Replaces the whole text as one change (Ctrl-Z brings the old back). */
    setText(newText) {
      view.dispatch({ effects: lineEnds.reconfigure(lineEndOf(newText)) });
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: view.state.toText(newText) },
        annotations: isolateHistory.of('full'),
      });
    },
    focus: () => view.focus(),
    /** The marks shown now: [{line, from, to, severity, message}], columns from 1. */
    diagnostics() {
      const marks = [];
      forEachDiagnostic(view.state, (d, from, to) => {
        const line = view.state.doc.lineAt(from);
        marks.push({ line: line.number, from: from - line.from + 1, to: to - line.from + 1, severity: d.severity, message: d.message });
      });
      return marks;
    },
    recheck: () => forceLinting(view),
  };
}
