// The requests about one script. Places come in as LSP positions and go out
// as LSP ranges; in between they are the checker's lines and columns.
#include "language_server/features.h"

#include <algorithm>
#include <set>

#include "language/diagnostic_reference.h"
#include "language/statement_reference.h"
#include "language/statement_table.h"

namespace vx::lsp {

namespace {

// LSP's numbers for the kinds of things it shows.
enum DiagnosticSeverity { kError = 1, kWarning = 2, kInformation = 3 };
// Completion shows labels as kReferenceItem and colour numbers as kEnumMemberItem. The enums are
// unscoped, so their values convert to the plain ints that go into the JSON.
enum CompletionItemKind { kVariableItem = 6, kKeywordItem = 14, kReferenceItem = 18, kEnumMemberItem = 20 };
enum SymbolKind { kFunctionSymbol = 12 };
enum InsertTextFormat { kPlainText = 1, kSnippet = 2 };

// Built at compile time from kStatements. A result of find_keyword is used as an index into that
// same table, so the two must stay in step.
constexpr auto kKeywords = index_keywords(kStatements);

// The statement that `text` begins with (the language's rule: the first
// keyword of the table it begins with, in any letter case), or nullptr.
const StatementInfo* statement_at(std::string_view text) {
  const std::size_t k = find_keyword(kKeywords, text);
  // An index equal to the table's size means that no keyword matched.
  return k == kStatements.size() ? nullptr : &kStatements[k];
}

json position_json(int line, int character) { return {{"line", line}, {"character", character}}; }

// The LSP range of columns [column, end_column) of line `line` (from 1).
json range_json(const ScriptView& script, int line, int column, int end_column) {
  const auto& lines = script.text.lines();
  const int index = std::clamp(line - 1, 0, static_cast<int>(lines.size()) - 1);
  const std::string& text = lines[index];
  // Two steps: the column becomes a byte offset, and the bytes in front of it are counted in the
  // units of the client's encoding.
  const auto units = [&](int c) { return units_of_byte(text, byte_of_column(text, c), script.encoding); };
  // An end in front of the start is raised to the start. The range is then empty, which marks a
  // mere place, such as where code_actions inserts text.
  return {{"start", position_json(index, units(column))}, {"end", position_json(index, units(std::max(column, end_column)))}};
}

json range_json(const ScriptView& script, const ScriptSymbol& symbol) {
  return range_json(script, symbol.line, symbol.column, symbol.end_column);
}

// The LSP range of bytes [from, to) of line `line` (from 0).
json byte_range_json(const ScriptView& script, int line, std::size_t from, std::size_t to) {
  // Unlike range_json, this takes an index from 0 and does not clamp it, so the caller must pass a
  // line that exists.
  const std::string& text = script.text.lines()[line];
  return {{"start", position_json(line, units_of_byte(text, from, script.encoding))},
          {"end", position_json(line, units_of_byte(text, to, script.encoding))}};
}

json location_json(const ScriptView& script, const ScriptSymbol& symbol) {
  return {{"uri", script.uri}, {"range", range_json(script, symbol)}};
}

json markdown(const std::string& text) { return {{"kind", "markdown"}, {"value", text}}; }

// The closing fence ends with a line break, so callers can append ordinary text directly behind
// it.
std::string fenced(std::string_view code) { return "```vorlix\n" + std::string(code) + "\n```\n"; }

std::string_view line_text(const ScriptView& script, int line) {
  const auto& lines = script.text.lines();
  // A line number outside the script gives an empty view. Otherwise the view points into the
  // script's own text and is good only as long as that text is.
  return line >= 1 && line <= static_cast<int>(lines.size()) ? std::string_view(lines[line - 1]) : std::string_view();
}

const BuiltinVariable* builtin_variable(std::string_view name) {
  // The comparison is exact, letter case included, unlike the keyword test in statement_at.
  for (const BuiltinVariable& variable : kBuiltinVariables)
    if (variable.name == name) return &variable;
  return nullptr;
}

json diagnostic_json(const ScriptView& script, const Finding& finding, const std::string& reference_address) {
  const int severity = finding.severity == Severity::kError     ? kError
                       : finding.severity == Severity::kWarning ? kWarning
                                                                : kInformation;
  json diagnostic = {{"range", range_json(script, finding.line, finding.column, finding.end_column)},
                     {"severity", severity},
                     {"code", std::string(finding.code)},
                     {"source", "vorlix"},
                     {"message", finding.message}};
  // The finding's code becomes the fragment behind the address. Without an address the field is
  // left out altogether.
  if (!reference_address.empty())
    diagnostic["codeDescription"] = {{"href", reference_address + "#" + std::string(finding.code)}};
  return diagnostic;
}

// {==== Where a statement stands in a line ====

std::size_t skip_blanks(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  // Only the space character counts as a blank, a tab does not. A start at or behind the end of
  // the line comes back unchanged.
  return at;
}

// The starts of the statements a line carries: the line's own behind its
// blanks, and behind each IF's condition the statement it guards ("IF
// [a]='x' GOTO end": 0 and 11). An IF whose condition is not complete yet
// guards nothing.
std::vector<std::size_t> statement_starts(std::string_view line) {
  std::vector<std::size_t> starts;
  std::size_t at = skip_blanks(line, 0);
  for (;;) {
    // Pushed before any check, so even an empty line gives one start. The starts ascend, which
    // completion relies on when it searches from the back, and none exceeds the line's size, so
    // substr on them cannot throw.
    starts.push_back(at);
    const StatementInfo* statement = statement_at(line.substr(at));
    if (!statement || statement->kind != Statement::kIf) break;
    std::size_t p = at + 3;  // behind IF and its separator
    // For a bare "IF", p is 3 while the line has 2 bytes, and substr would throw without the min.
    // NOT and its separator take 4 bytes: in "IF NOT [a]" p goes from 3 to 7, the bracket.
    if (begins_with_keyword(line.substr(std::min(p, line.size())), "NOT")) p += 4;
    if (p >= line.size() || line[p] != '[') break;
    std::size_t close = line.find(']', p + 1);
    if (close == std::string_view::npos) break;
    // In "IF [a]='x' GOTO end" the bracket closes at 5, so the second operand is expected at 7.
    // The character at 6 may be anything. With "<>" as the sign, p lands on ">" and the next test
    // ends the walk.
    p = close + 2;  // one separator between the operands
    if (p >= line.size() || (line[p] != '[' && line[p] != '\'')) break;
    // The second operand ends at the partner of whatever opened it: a bracket for a variable, a
    // quote for a text.
    close = line.find(line[p] == '[' ? ']' : '\'', p + 1);
    // One character must follow the condition. In the example the quote closes at 9, so the next
    // statement starts at 11. "IF [a]='x'" has only 10 bytes and stops here, while one more blank
    // gives a start at 11 with an empty statement, where completion can offer keywords.
    if (close == std::string_view::npos || close + 2 > line.size()) break;
    at = skip_blanks(line, close + 2);  // one separator in front of the statement
  }
  return starts;
}

// The statement that begins at `start` of `line`, and where its operand
// begins (behind the keyword and one separator).
struct StatementPlace {
  // Null when no keyword matches; both offsets then equal the start.
  const StatementInfo* statement;
  std::size_t keyword_end;
  // Can lie one byte behind the end of the line, when the keyword is the last thing on it: "GOTO"
  // has 4 bytes and gives 5. Compare it with a cursor or the size before cutting the line there.
  std::size_t operand;
};

StatementPlace statement_place(std::string_view line, std::size_t start) {
  const StatementInfo* statement = statement_at(line.substr(start));
  if (!statement) return {nullptr, start, start};
  const std::size_t keyword_end = start + statement->keyword.size();
  return {statement, keyword_end, keyword_end + 1};
}

// The highest colour number a statement takes, or -1 for one that takes
// none.
int highest_colour(Statement kind) {
  // Callers test the sign of the result to learn whether a statement takes a colour at all, so a
  // new statement with colours needs its case here to get completion and hover.
  switch (kind) {
    case Statement::kText: return 31;
    case Statement::kBack:
    case Statement::kClear: return 7;
    default: return -1;
  }
}

std::string colour_name(int number) {
  // The numbers 16 to 31 repeat the 16 names with blinking added: 20 gives the name at index 4 and
  // ", blinking".
  std::string name(kColourNames[static_cast<std::size_t>(number % 16)]);
  return number >= 16 ? name + ", blinking" : name;
}

// }====

json completion_item(std::string label, int kind, std::string detail, json text_edit) {
  return {{"label", std::move(label)}, {"kind", kind}, {"detail", std::move(detail)}, {"textEdit", std::move(text_edit)}};
}

// Gives every statement of the table whatever has been typed so far; narrowing the list down is
// left to the client. Each item replaces bytes [from, to) of the line, the part of the keyword
// already typed.
json keyword_items(const ScriptView& script, int line, std::size_t from, std::size_t to, bool snippets) {
  json items = json::array();
  for (const StatementInfo& statement : kStatements) {
    const StatementReference& reference = statement_reference(statement.kind);
    std::string text(snippets ? reference.snippet : statement.keyword);
    // A snippet brings its own spacing. A plain keyword gets the separating blank here, but only
    // if the table gives it an operand column.
    if (!snippets && statement.operand_column != 0) text += ' ';
    // The first line of the forms serves as the short detail. With a single form find gives npos,
    // and substr then takes the whole text.
    std::string detail(reference.forms.substr(0, reference.forms.find('\n')));
    if (!statement.interpreted) detail += " (compiled programs only)";
    json item = completion_item(std::string(statement.keyword), kKeywordItem, detail,
                                {{"range", byte_range_json(script, line, from, to)}, {"newText", text}});
    // Tells the client how to read newText: as a snippet whose placeholders it expands, or as
    // literal text.
    item["insertTextFormat"] = snippets ? kSnippet : kPlainText;
    item["documentation"] = markdown(std::string(reference.text));
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

json diagnostics(const ScriptView& script, const std::string& reference_address) {
  json list = json::array();
  for (const Finding& finding : script.index.check().findings)
    list.push_back(diagnostic_json(script, finding, reference_address));
  return list;
}

json code_actions(const ScriptView& script, Range range, const std::string& reference_address) {
  json actions = json::array();
  const int first = std::min(range.start.line, range.end.line) + 1;
  const int last = std::max(range.start.line, range.end.line) + 1;
  for (const Finding& finding : script.index.check().findings) {
    // No replacement means there is nothing to offer. A replacement that is present but empty is
    // different: it deletes the text.
    if (!finding.replacement || finding.line < first || finding.line > last) continue;
    const std::string_view line = line_text(script, finding.line);
    const std::size_t from = byte_of_column(line, finding.column);
    // The same raising of the end as in range_json, so the text quoted in the title is exactly
    // what the edit replaces.
    const std::size_t to = byte_of_column(line, std::max(finding.column, finding.end_column));
    const std::string_view old_text = line.substr(from, to - from);
    std::string title = finding.replacement->empty() ? "Remove \"" + std::string(old_text) + "\""
                        : old_text.empty()           ? "Insert \"" + *finding.replacement + "\""
                                                     : "Change \"" + std::string(old_text) + "\" to \"" +
                                                           *finding.replacement + "\"";
    json edit = {{"range", range_json(script, finding.line, finding.column, finding.end_column)},
                 {"newText", *finding.replacement}};
    // In these braced lists, pairs that begin with a string become JSON objects. The lists LSP
    // expects are therefore spelled out with json::array, even for a single element.
    actions.push_back({{"title", title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", json::array({diagnostic_json(script, finding, reference_address)})},
                       {"edit", {{"changes", {{script.uri, json::array({edit})}}}}}});
  }
  return actions;
}

// Tries three places in turn: inside an open bracket, in a keyword still being typed, and in the
// operand of GOTO or of a colour statement. Anywhere else the list is empty.
json completion(const ScriptView& script, Position position, bool snippets) {
  const auto [line_index, cursor_byte] = script.text.byte_place(position, script.encoding);
  const std::size_t byte = cursor_byte;  // a copy, which lambdas can capture
  const std::string& line = script.text.lines()[line_index];
  const std::string_view before(line.data(), byte);
  json items = json::array();

  // Inside "[": the variables declared, and the built-in ones.
  const std::size_t open = before.rfind('[');
  // The last "[" in front of the cursor counts only if no "]" follows it. In "LET [a]=[b" that is
  // the one at byte 8, so the name typed so far starts at 9. This comes before the statement tests
  // because a variable can stand in the operand of many statements.
  if (open != std::string_view::npos && before.find(']', open) == std::string_view::npos) {
    // If "]" already stands right behind the cursor, the inserted name leaves its own out, so that
    // the bracket is not doubled.
    const bool closed = byte < line.size() && line[byte] == ']';
    const json range = byte_range_json(script, line_index, open + 1, byte);
    // Lists each name once. Declared variables go in first, so a built-in name that a DEC also
    // declares appears with its declaring line.
    std::set<std::string> seen;
    for (const ScriptSymbol* declared : script.index.definitions(ScriptSymbol::Kind::kVariable)) {
      if (!seen.insert(declared->name).second) continue;
      items.push_back(completion_item(declared->name, kVariableItem, "declared on line " + std::to_string(declared->line),
                                      {{"range", range}, {"newText", declared->name + (closed ? "" : "]")}}));
    }
    for (const BuiltinVariable& variable : kBuiltinVariables)
      if (seen.insert(std::string(variable.name)).second)
        items.push_back(completion_item(std::string(variable.name), kVariableItem, "built-in",
                                        {{"range", range}, {"newText", std::string(variable.name) + (closed ? "" : "]")}}));
    // False tells the client that it has the whole list and may filter it itself while typing goes
    // on.
    return {{"isIncomplete", false}, {"items", items}};
  }

  // The statement the cursor stands in.
  const std::vector<std::size_t> starts = statement_starts(line);
  // Searching from the back finds the innermost statement. With starts 0 and 11, a cursor at byte
  // 13 belongs to the guarded statement, one at byte 8 to the IF.
  const auto in = std::find_if(starts.rbegin(), starts.rend(), [&](std::size_t s) { return s <= byte; });
  // The cursor stands in the blanks in front of the first statement.
  if (in == starts.rend()) return {{"isIncomplete", false}, {"items", items}};
  const std::size_t start = *in;
  const std::string_view typed = before.substr(start);
  // Without a blank, bracket, quote or percent sign the keyword is still being typed. Nothing
  // typed at all also passes and offers every keyword; a percent sign begins a label, so it offers
  // none.
  if (typed.find_first_of(" ['%") == std::string_view::npos) {
    items = keyword_items(script, line_index, start, byte, snippets);
  } else if (const StatementPlace place = statement_place(line, start); place.statement && byte >= place.operand) {
    // The condition above ensures that the cursor is at or behind the operand's start, so this cut
    // lies within `before`. In "GOTO ou" with the cursor at the end it is "ou", and `range` covers
    // just that for replacement.
    const std::string_view operand = before.substr(place.operand);
    const json range = byte_range_json(script, line_index, place.operand, byte);
    if (place.statement->kind == Statement::kGoto) {
      // A label defined more than once is offered once, with the line of the first definition the
      // index gives.
      std::set<std::string> seen;
      for (const ScriptSymbol* label : script.index.definitions(ScriptSymbol::Kind::kLabel))
        if (seen.insert(label->name).second)
          items.push_back(completion_item(label->name, kReferenceItem, "label on line " + std::to_string(label->line),
                                          {{"range", range}, {"newText", label->name}}));
    } else if (const int highest = highest_colour(place.statement->kind);
               highest >= 0 && operand.find_first_not_of("0123456789") == std::string_view::npos) {
      for (int number = 0; number <= highest; ++number) {
        json item = completion_item(std::to_string(number), kEnumMemberItem, colour_name(number),
                                    {{"range", range}, {"newText", std::to_string(number)}});
        // Clients sort items as text, which would put "2" behind "10". The leading zero makes it
        // "02"; two digits are enough, since the highest colour is 31.
        item["sortText"] = (number < 10 ? "0" : "") + std::to_string(number);
        items.push_back(std::move(item));
      }
    }
  }
  return {{"isIncomplete", false}, {"items", items}};
}

namespace {

// What the editor shows over a place, findings aside.
json hover_of_place(const ScriptView& script, Position position) {
  // A symbol wins over a keyword or colour number at the same place. The result is a null JSON
  // value when there is nothing to show, which hover tests for.
  const auto [line_index, byte] = script.text.byte_place(position, script.encoding);
  const std::string& line = script.text.lines()[line_index];

  // The index counts lines and columns from 1, hence the added 1 and the conversion of the byte.
  if (const ScriptSymbol* symbol = script.index.symbol_at(line_index + 1, column_of_byte(line, byte))) {
    const ScriptSymbol* definition = script.index.definition(*symbol);
    std::string text;
    if (symbol->kind == ScriptSymbol::Kind::kVariable) {
      text = "variable `[" + symbol->name + "]`";
      if (definition) {
        text += ", declared on line " + std::to_string(definition->line) + ":\n" + fenced(line_text(script, definition->line));
      } else if (const BuiltinVariable* builtin = builtin_variable(symbol->name)) {
        text += ", built in: " + std::string(builtin->text);
      } else {
        text += ": no DEC declares it";
      }
    } else {
      text = "label `%" + symbol->name + "`";
      if (definition) {
        text += " on line " + std::to_string(definition->line);
        const auto all = script.index.occurrences(*symbol);
        // The occurrences include the label lines themselves, so only those that are not
        // definitions count as jumps.
        const auto jumps = std::count_if(all.begin(), all.end(), [](const ScriptSymbol* s) { return !s->definition; });
        text += ", " + std::to_string(jumps) + (jumps == 1 ? " GOTO" : " GOTOs") + " to it";
      } else {
        text += ": no line holds it (a GOTO to it ends the program)";
      }
    }
    return {{"contents", markdown(text)}, {"range", range_json(script, *symbol)}};
  }

  // Each statement of the line is tried, so both the IF and the statement it guards answer for
  // their own keyword.
  for (std::size_t start : statement_starts(line)) {
    const StatementPlace place = statement_place(line, start);
    if (!place.statement) continue;
    // Half open: a cursor directly behind the last letter of the keyword is no longer over it.
    if (byte >= start && byte < place.keyword_end) {
      const StatementReference& reference = statement_reference(place.statement->kind);
      std::string text = fenced(reference.forms) + std::string(reference.text);
      if (!place.statement->interpreted) text += "\n\nCompiled programs only: vxi reports the line as unknown.";
      return {{"contents", markdown(text)}, {"range", byte_range_json(script, line_index, start, place.keyword_end)}};
    }
    // A colour number behind TEXT, BACK or CLS.
    if (highest_colour(place.statement->kind) < 0 || byte < place.operand) continue;
    const std::size_t from = skip_blanks(line, place.operand);
    // Reads at most three digits, so a long run of them cannot overflow stoi below.
    std::size_t to = from;
    while (to < line.size() && to - from < 3 && line[to] >= '0' && line[to] <= '9') ++to;
    // Skips an operand without digits, such as "[n]", a cursor off the number, and a number of
    // four or more digits: in "TEXT 1234" the scan stops in front of the 4. A cursor directly
    // behind the last digit still counts.
    if (to == from || byte < from || byte > to || (to < line.size() && line[to] >= '0' && line[to] <= '9')) continue;
    const int number = std::stoi(line.substr(from, to - from));
    const std::string text = number <= 31 ? "colour " + std::to_string(number) + ": " + colour_name(number)
                                          : "colour " + std::to_string(number) + ": out of range (0 to " +
                                                std::to_string(highest_colour(place.statement->kind)) + ")";
    return {{"contents", markdown(text)}, {"range", byte_range_json(script, line_index, from, to)}};
  }
  // A null answer is how LSP says that there is no hover here.
  return nullptr;
}

}  // namespace

// Joins two sources: what stands at the place, and the reference entries of the findings that
// cover it. Either may be missing.
json hover(const ScriptView& script, Position position) {
  json answer = hover_of_place(script, position);
  // The reference entry of each finding at the place: what it means and the fix.
  const auto [line_index, byte] = script.text.byte_place(position, script.encoding);
  const int column = column_of_byte(script.text.lines()[line_index], byte);
  std::string explained;
  const Finding* first = nullptr;
  for (const Finding& finding : script.index.check().findings) {
    // A finding without width still covers one column, or nobody could point at it: with column 7
    // and end column 7 it answers at column 7 only.
    if (finding.line != line_index + 1 || column < finding.column || column >= std::max(finding.column + 1, finding.end_column))
      continue;
    const DiagnosticEntry* entry = find_diagnostic(finding.code);
    if (!entry) continue;
    // Kept for its range, which the answer needs when hover_of_place has none to give.
    if (!first) first = &finding;
    // Each entry brings its own separator of 6 characters: two line breaks, three dashes and a
    // line break. If the length changes, the substr(6) below, which strips it from the front when
    // no other text precedes, must change with it.
    explained += "\n\n---\n`" + std::string(entry->code) + "` " + std::string(entry->title) + ". " +
                 std::string(entry->fix);
  }
  if (!first) return answer;
  if (answer.is_null())
    return {{"contents", markdown(explained.substr(6))},
            {"range", range_json(script, first->line, first->column, first->end_column)}};
  // The entries go behind the existing text, and the answer keeps the range of the symbol, keyword
  // or number.
  answer["contents"]["value"] = answer["contents"]["value"].get<std::string>() + explained;
  return answer;
}

namespace {

const ScriptSymbol* symbol_at_position(const ScriptView& script, Position position) {
  const auto [line_index, byte] = script.text.byte_place(position, script.encoding);
  return script.index.symbol_at(line_index + 1, column_of_byte(script.text.lines()[line_index], byte));
}

}  // namespace

json definition(const ScriptView& script, Position position) {
  const ScriptSymbol* symbol = symbol_at_position(script, position);
  const ScriptSymbol* target = symbol ? script.index.definition(*symbol) : nullptr;
  // Null both when no symbol is at the position and when the symbol has no definition, as with a
  // built-in variable that no DEC declares.
  return target ? location_json(script, *target) : json(nullptr);
}

json references(const ScriptView& script, Position position, bool include_declaration) {
  json locations = json::array();
  // Without a symbol the answer stays an empty list. Without include_declaration the occurrences
  // that are definitions are left out.
  if (const ScriptSymbol* symbol = symbol_at_position(script, position))
    for (const ScriptSymbol* occurrence : script.index.occurrences(*symbol))
      if (include_declaration || !occurrence->definition) locations.push_back(location_json(script, *occurrence));
  return locations;
}

namespace {

// A symbol whose name a rename may change: not a built-in variable (which
// no DEC declares).
bool renamable(const ScriptView& script, const ScriptSymbol& symbol) {
  // A variable with a built-in name can be renamed once a DEC declares it. One that is neither
  // declared nor built in can be renamed as well.
  return symbol.kind == ScriptSymbol::Kind::kLabel || script.index.definition(symbol) ||
         !builtin_variable(symbol.name);
}

}  // namespace

json prepare_rename(const ScriptView& script, Position position) {
  const ScriptSymbol* symbol = symbol_at_position(script, position);
  // The same two tests as in rename, answered here with null instead of an exception, so the
  // client learns that nothing can be renamed before it asks for a name.
  if (!symbol || !renamable(script, *symbol)) return nullptr;
  return {{"range", range_json(script, *symbol)}, {"placeholder", symbol->name}};
}

json rename(const ScriptView& script, Position position, const std::string& new_name) {
  const ScriptSymbol* symbol = symbol_at_position(script, position);
  // A client may send a rename without preparing it, so the tests are made again. All of them come
  // before the first edit is built: a refused name changes nothing.
  if (!symbol) throw RequestFailed("there is no label or variable here to rename");
  if (!renamable(script, *symbol)) throw RequestFailed("a built-in variable keeps its name");
  // Must stay in front of the label test below, which calls front() and back(), undefined for an
  // empty string.
  if (new_name.empty()) throw RequestFailed("a name cannot be empty");
  if (new_name.find_first_of("\r\n\x1A") != std::string::npos) throw RequestFailed("a name is one line");
  // Only variables are limited in this way, since a label's name is not enclosed in brackets.
  if (symbol->kind == ScriptSymbol::Kind::kVariable && new_name.find(']') != std::string::npos)
    throw RequestFailed("a variable's name cannot hold ], which ends it");
  if (symbol->kind == ScriptSymbol::Kind::kLabel && (new_name.front() == ' ' || new_name.back() == ' '))
    throw RequestFailed("a label's name cannot begin or end with a blank");
  // Every occurrence is changed, definitions included, so uses and declarations keep matching. The
  // new name goes in bare, so a symbol's columns must cover its name without the bracket or
  // percent sign.
  json edits = json::array();
  for (const ScriptSymbol* occurrence : script.index.occurrences(*symbol))
    edits.push_back({{"range", range_json(script, *occurrence)}, {"newText", new_name}});
  return {{"changes", {{script.uri, edits}}}};
}

namespace {

// The labels' sections: from each label line to the line in front of the
// next label (the last to the end of the script), lines from 1.
struct Section {
  const ScriptSymbol* label;
  // Inclusive, and never less than the label's own line.
  int last_line;
};

std::vector<Section> label_sections(const ScriptView& script) {
  // The sections are right only if the index gives the labels in line order, since each one ends
  // where the next begins.
  const std::vector<const ScriptSymbol*> labels = script.index.definitions(ScriptSymbol::Kind::kLabel);
  std::vector<Section> sections;
  const int line_count = static_cast<int>(script.text.lines().size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Of several labels on one line only the first gets a section.
    if (!sections.empty() && sections.back().label->line == labels[i]->line) continue;
    const int next = i + 1 < labels.size() ? labels[i + 1]->line : line_count + 1;
    sections.push_back({labels[i], std::max(labels[i]->line, next - 1)});
  }
  return sections;
}

}  // namespace

json document_symbols(const ScriptView& script) {
  json symbols = json::array();
  for (const Section& section : label_sections(script)) {
    // Needed for its length: the symbol's range runs to the end of this line, measured in the
    // client's units. It starts at character 0 of the label line, so it encloses the selection
    // range, as LSP demands.
    const std::string_view last = line_text(script, section.last_line);
    symbols.push_back(
        {{"name", "%" + section.label->name},
         {"kind", kFunctionSymbol},
         {"range",
          {{"start", position_json(section.label->line - 1, 0)},
           {"end", position_json(section.last_line - 1, units_of_byte(last, last.size(), script.encoding))}}},
         {"selectionRange", range_json(script, *section.label)}});
  }
  return symbols;
}

json folding_ranges(const ScriptView& script) {
  json ranges = json::array();
  for (const Section& section : label_sections(script)) {
    int last = section.last_line;
    // Blank lines in front of the next label stay visible.
    while (last > section.label->line && line_text(script, last).find_first_not_of(' ') == std::string_view::npos)
      --last;
    if (last > section.label->line)
      ranges.push_back({{"startLine", section.label->line - 1}, {"endLine", last - 1}, {"kind", "region"}});
  }
  return ranges;
}

}  // namespace vx::lsp
