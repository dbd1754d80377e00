// What the language server knows of one version of a script: the checker's
// findings and symbols, and on top of them the lookups the editor's requests
// need (the symbol at a place, its definition, every occurrence of a name).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "language/script_check.h"

namespace vx::lsp {

class ScriptIndex {
 public:
  /// Checks `lines`: the script is what stands in front of the first byte
  /// 0x1A, which ends a script file.
  explicit ScriptIndex(const std::vector<std::string>& lines);

  const ScriptCheck& check() const { return check_; }

  /// The symbol whose name holds column `column` (from 1) of line `line`
  /// (from 1), or the one that ends right there; nullptr if none does.
  const ScriptSymbol* symbol_at(int line, int column) const;
  /// The first definition of the symbol's name (a label's first line, a
  /// variable's first DEC), or nullptr.
  const ScriptSymbol* definition(const ScriptSymbol& symbol) const;
  /// Every symbol of the same kind and name, in line order.
  std::vector<const ScriptSymbol*> occurrences(const ScriptSymbol& symbol) const;
  /// The label lines and the declarations, in line order.
  std::vector<const ScriptSymbol*> definitions(ScriptSymbol::Kind kind) const;

 private:
  const std::vector<std::size_t>* named(const ScriptSymbol& symbol) const;

  ScriptCheck check_;
  // Symbols by name (indexes into check_.symbols, in line order), one map per kind.
  std::unordered_map<std::string, std::vector<std::size_t>> labels_, variables_;
};

/// The lines of a script file's text: those in front of its first byte 0x1A.
std::vector<std::string> script_lines(const std::vector<std::string>& lines);

}  // namespace vx::lsp
