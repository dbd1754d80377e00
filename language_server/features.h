// The answers to the editor's requests about one open script, as the JSON
// values of the Language Server Protocol: diagnostics and their quick fixes,
// completion, hover, definition, references, rename, the outline and the
// folds. Everything they know of the script comes from its ScriptIndex.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "language_server/script_index.h"
#include "language_server/text_document.h"

namespace vx::lsp {

using nlohmann::json;

/// One version of an open script, as the requests see it.
struct ScriptView {
  const std::string& uri;
  const TextDocument& text;
  const ScriptIndex& index;
  PositionEncoding encoding;
};

/// A request that cannot be carried out as asked (a rename to a name the
/// language cannot hold): its message goes to the editor.
struct RequestFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The checker's findings as Diagnostic values; a code links to
/// `reference_address#code` when the address is not empty.
json diagnostics(const ScriptView& script, const std::string& reference_address);
/// A quick fix for every finding with a replacement that `range` touches.
json code_actions(const ScriptView& script, Range range, const std::string& reference_address);
/// What may stand at `position`: keywords with their operands, declared
/// variables inside "[", labels behind GOTO, colours behind TEXT, BACK, CLS.
json completion(const ScriptView& script, Position position, bool snippets);
/// The statement's reference text, a variable's declaration, a label's
/// line, a colour's name; null where there is nothing to say.
json hover(const ScriptView& script, Position position);
/// The definition of the label or variable at `position`, or null.
json definition(const ScriptView& script, Position position);
/// Every place of the label or variable at `position`.
json references(const ScriptView& script, Position position, bool include_declaration);
/// The name that a rename at `position` would change, or null.
json prepare_rename(const ScriptView& script, Position position);
/// The edits that rename the label or variable at `position` everywhere;
/// throws RequestFailed for a name the language cannot hold.
json rename(const ScriptView& script, Position position, const std::string& new_name);
/// The labels as the script's outline, each over the lines up to the next.
json document_symbols(const ScriptView& script);
/// A fold from each label line to the line in front of the next label.
json folding_ranges(const ScriptView& script);

}  // namespace vx::lsp
