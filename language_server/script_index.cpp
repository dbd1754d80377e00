// Lookups over the checker's symbols.
#include "language_server/script_index.h"

#include <algorithm>
#include <cstring>

namespace vx::lsp {

// The line that holds the byte is kept up to it, and nothing behind that line is. So "ab", 0x1A,
// "cd" gives "ab" as the last line, and a line that begins with the byte gives an empty last line.
std::vector<std::string> script_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> script;
  for (const std::string& line : lines) {
    const std::size_t end = line.find('\x1A');
    // Without the byte, end is npos, and substr then takes the whole line.
    script.push_back(line.substr(0, end));
    if (end != std::string::npos) break;
  }
  return script;
}

namespace {

bool holds_end_of_file(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const std::string& line) { return std::memchr(line.data(), 0x1A, line.size()) != nullptr; });
}

}  // namespace

// The lines are copied and cut only if the end byte occurs; otherwise the checker gets them as
// they are. The maps hold indexes into check_.symbols, added in rising order, so every list keeps
// the order of the symbols.
ScriptIndex::ScriptIndex(const std::vector<std::string>& lines)
    : check_(holds_end_of_file(lines) ? check_script(script_lines(lines)) : check_script(lines)) {
  for (std::size_t i = 0; i < check_.symbols.size(); ++i) {
    const ScriptSymbol& symbol = check_.symbols[i];
    auto& by_name = symbol.kind == ScriptSymbol::Kind::kLabel ? labels_ : variables_;
    by_name[symbol.name].push_back(i);
  }
}

// The binary search finds the first symbol of the line, so it relies on the symbols being sorted
// by line.
const ScriptSymbol* ScriptIndex::symbol_at(int line, int column) const {
  const auto& symbols = check_.symbols;
  auto it = std::lower_bound(symbols.begin(), symbols.end(), line,
                             [](const ScriptSymbol& s, int l) { return s.line < l; });
  const ScriptSymbol* touching = nullptr;
  for (; it != symbols.end() && it->line == line; ++it) {
    // end_column is the column behind the name. For a name with column 5 and end_column 8, columns
    // 5 to 7 return at once, and 8 is only remembered: a symbol that begins at 8 wins over the one
    // that ends there.
    if (column >= it->column && column < it->end_column) return &*it;
    if (column == it->end_column) touching = &*it;  // the cursor right behind a name
  }
  return touching;
}

const std::vector<std::size_t>* ScriptIndex::named(const ScriptSymbol& symbol) const {
  const auto& by_name = symbol.kind == ScriptSymbol::Kind::kLabel ? labels_ : variables_;
  const auto found = by_name.find(symbol.name);
  return found == by_name.end() ? nullptr : &found->second;
}

// The pointer leads into check_.symbols, so it is good only as long as this index is; the same
// holds for the other lookups.
const ScriptSymbol* ScriptIndex::definition(const ScriptSymbol& symbol) const {
  if (const auto* indexes = named(symbol))
    for (std::size_t i : *indexes)
      if (check_.symbols[i].definition) return &check_.symbols[i];
  return nullptr;
}

// Definitions are included along with the uses.
std::vector<const ScriptSymbol*> ScriptIndex::occurrences(const ScriptSymbol& symbol) const {
  std::vector<const ScriptSymbol*> found;
  if (const auto* indexes = named(symbol))
    for (std::size_t i : *indexes) found.push_back(&check_.symbols[i]);
  return found;
}

// Walks the symbols themselves and not the maps, whose unordered keys would lose the line order.
std::vector<const ScriptSymbol*> ScriptIndex::definitions(ScriptSymbol::Kind kind) const {
  std::vector<const ScriptSymbol*> found;
  for (const ScriptSymbol& symbol : check_.symbols)
    if (symbol.kind == kind && symbol.definition) found.push_back(&symbol);
  return found;
}

}  // namespace vx::lsp
