// The protocol's life cycle (initialize, shutdown, exit), the open scripts
// and their edits, and the dispatch of requests to the features.
#include "language_server/language_server.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/program_info.h"
#include "language_server/features.h"

namespace vx::lsp {

namespace {

// JSON-RPC's and LSP's error codes.
enum ErrorCode {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
};

enum TextDocumentSyncKind { kIncremental = 2 };

std::string to_text(const json& value) {
  // Texts the editor sent are UTF-8 already; a byte that is not (which no
  // JSON input can give) is replaced rather than refused.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string error_answer(const json& id, int code, const std::string& message) {
  return to_text({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// Parameters of the right JSON types that the protocol does not allow.
struct WrongParameter : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole number of the protocol (a line, a character, a version), held to
// the range of int.
int integer_of(const json& value) {
  if (value.is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT_MAX));
  if (!value.is_number_integer()) throw WrongParameter("a line, a character or a version is a whole number");
  return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), INT_MIN, INT_MAX));
}

Position position_of(const json& value) {
  return {integer_of(value.at("line")), integer_of(value.at("character"))};
}

Range range_of(const json& value) { return {position_of(value.at("start")), position_of(value.at("end"))}; }

// The member `key` of `object`, or an empty object when there is none (or
// `object` is no object). Read in place: a value of the client's is never
// copied, because copying walks it, and a value nested a million deep would
// exhaust the stack.
const json& member(const json& object, const char* key) {
  static const json kNothing = json::object();
  if (!object.is_object()) return kNothing;
  const auto found = object.find(key);
  return found == object.end() ? kNothing : *found;
}

const std::string& uri_of(const json& params) { return params.at("textDocument").at("uri").get_ref<const std::string&>(); }

}  // namespace

std::vector<std::string> LanguageServer::handle(std::string_view body) {
  std::vector<std::string> out;
  if (exited_) return out;
  const json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    out.push_back(error_answer(nullptr, kParseError, "the message is no JSON"));
    return out;
  }
  if (!message.is_object()) {
    out.push_back(error_answer(nullptr, kInvalidRequest, "a message is a JSON object"));
    return out;
  }
  const auto method = message.find("method");
  const auto id = message.find("id");
  const bool request = id != message.end();
  if (method == message.end() || !method->is_string()) {
    // An answer to a request of ours (the server sends none), or nonsense.
    if (!request || message.contains("result") || message.contains("error")) return out;
    out.push_back(error_answer(nullptr, kInvalidRequest, "a request names its method"));
    return out;
  }
  if (request && !id->is_number_integer() && !id->is_string()) {
    out.push_back(error_answer(nullptr, kInvalidRequest, "a request's id is a number or a text"));
    return out;
  }
  const std::string& name = method->get_ref<const std::string&>();
  const auto params = message.find("params");
  static const json kNoParams = json::object();
  const json& arguments = params == message.end() ? kNoParams : *params;  // not a copy (see member)

  int code = 0;
  std::string reason;
  std::optional<json> result;
  if (name == "exit") {
    exited_ = true;
    return out;
  } else if (!initialized_ && name != "initialize") {
    code = kServerNotInitialized, reason = "the server is not initialized yet";
  } else if (shut_down_) {
    code = kInvalidRequest, reason = "the server is shut down";
  } else {
    try {
      result = dispatch(name, arguments);
      if (!result && request) code = kMethodNotFound, reason = "no method " + name;
    } catch (const RequestFailed& failed) {
      code = kRequestFailed, reason = failed.what();
    } catch (const json::exception& wrong) {
      code = kInvalidParams, reason = std::string("the parameters of ") + name + " are wrong: " + wrong.what();
    } catch (const WrongParameter& wrong) {
      code = kInvalidParams, reason = std::string("the parameters of ") + name + " are wrong: " + wrong.what();
    } catch (const std::exception& failure) {
      code = kInternalError, reason = failure.what();
    }
  }
  if (!request) return out;  // a notification is never answered
  if (code != 0) {
    out.push_back(error_answer(*id, code, reason));
  } else {
    out.push_back(to_text({{"jsonrpc", "2.0"}, {"id", *id}, {"result", *result}}));
  }
  return out;
}

std::optional<json> LanguageServer::dispatch(const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) throw RequestFailed("the server is initialized already");
    initialize(params);
    return json{{"capabilities", capabilities()},
                {"serverInfo", {{"name", "vxls"}, {"version", std::string(tool_chain_version())}}}};
  }
  if (method == "shutdown") {
    shut_down_ = true;
    return json(nullptr);
  }
  // Notifications: the result is that there is none to send.
  if (method == "textDocument/didOpen") return open(params), std::nullopt;
  if (method == "textDocument/didChange") return change(params), std::nullopt;
  if (method == "textDocument/didClose") return close(params), std::nullopt;

  static const char* const kRequests[] = {
      "textDocument/completion",   "textDocument/hover",         "textDocument/definition",
      "textDocument/references",   "textDocument/prepareRename", "textDocument/rename",
      "textDocument/documentSymbol", "textDocument/foldingRange", "textDocument/codeAction"};
  if (std::find(std::begin(kRequests), std::end(kRequests), method) == std::end(kRequests)) return std::nullopt;
  OpenScript* script = script_of(params);
  if (!script) return json(nullptr);
  const ScriptView view{uri_of(params), script->text, index_of(*script), encoding_};
  if (method == "textDocument/completion") return completion(view, position_of(params.at("position")), snippets_);
  if (method == "textDocument/hover") return hover(view, position_of(params.at("position")));
  if (method == "textDocument/definition") return definition(view, position_of(params.at("position")));
  if (method == "textDocument/references") {
    const json& context = member(params, "context");
    return references(view, position_of(params.at("position")), context.value("includeDeclaration", true));
  }
  if (method == "textDocument/prepareRename") return prepare_rename(view, position_of(params.at("position")));
  if (method == "textDocument/rename")
    return rename(view, position_of(params.at("position")), params.at("newName").get<std::string>());
  if (method == "textDocument/documentSymbol") return document_symbols(view);
  if (method == "textDocument/foldingRange") return folding_ranges(view);
  return code_actions(view, range_of(params.at("range")), options_.reference_address);
}

void LanguageServer::initialize(const json& params) {
  if (!params.is_object()) throw WrongParameter("they are no object");
  const json& capabilities = member(params, "capabilities");
  // The first encoding of the client's list that this server knows.
  for (const json& name : member(member(capabilities, "general"), "positionEncodings")) {
    if (name == "utf-16") break;
    if (name == "utf-8") {
      encoding_ = PositionEncoding::kUtf8;
      break;
    }
  }
  const json& item = member(member(member(capabilities, "textDocument"), "completion"), "completionItem");
  snippets_ = item.value("snippetSupport", false);
  initialized_ = true;
}

json LanguageServer::capabilities() const {
  return {
      {"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", kIncremental}}},
      {"completionProvider", {{"triggerCharacters", {"[", " "}}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
  };
}

void LanguageServer::open(const json& params) {
  const json& document = params.at("textDocument");
  const std::string& uri = document.at("uri").get_ref<const std::string&>();
  const std::string& text = document.at("text").get_ref<const std::string&>();
  const int version = document.contains("version") ? integer_of(document.at("version")) : 0;
  scripts_.insert_or_assign(uri, OpenScript{TextDocument(text, version), nullptr, true});
  std::erase(closed_, uri);
}

void LanguageServer::change(const json& params) {
  OpenScript* script = script_of(params);
  if (!script) return;
  // The edits are checked before the first is made, so that a wrong one
  // leaves the text as it was.
  const json& changes = params.at("contentChanges");
  for (const json& edit : changes) {
    edit.at("text").get_ref<const std::string&>();
    if (edit.contains("range")) range_of(edit.at("range"));
  }
  for (const json& edit : changes) {
    const std::string& text = edit.at("text").get_ref<const std::string&>();
    if (edit.contains("range")) {
      script->text.replace(range_of(edit.at("range")), text, encoding_);
    } else {
      script->text.replace_all(text);
    }
  }
  const json& document = params.at("textDocument");
  if (document.contains("version")) script->text.set_version(integer_of(document.at("version")));
  script->index.reset();
  script->diagnostics_due = true;
}

void LanguageServer::close(const json& params) {
  const std::string& uri = uri_of(params);
  if (scripts_.erase(uri) > 0) closed_.push_back(uri);
}

LanguageServer::OpenScript* LanguageServer::script_of(const json& params) {
  const auto found = scripts_.find(uri_of(params));
  return found == scripts_.end() ? nullptr : &found->second;
}

const ScriptIndex& LanguageServer::index_of(OpenScript& script) {
  if (!script.index) script.index = std::make_unique<ScriptIndex>(script.text.lines());
  return *script.index;
}

std::vector<std::string> LanguageServer::publish_diagnostics() {
  std::vector<std::string> out;
  const auto notification = [](const std::string& uri, const json& diagnostics, std::optional<int> version) {
    json params = {{"uri", uri}, {"diagnostics", diagnostics}};
    if (version) params["version"] = *version;
    return to_text({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
  };
  for (auto& [uri, script] : scripts_) {
    if (!script.diagnostics_due) continue;
    script.diagnostics_due = false;
    try {
      const ScriptView view{uri, script.text, index_of(script), encoding_};
      out.push_back(notification(uri, diagnostics(view, options_.reference_address), script.text.version()));
    } catch (const std::exception&) {
      // Out of memory for this script: it shows no findings rather than
      // ending the server; its next edit tries again.
      script.index.reset();
    }
  }
  for (const std::string& uri : closed_) out.push_back(notification(uri, json::array(), std::nullopt));
  closed_.clear();
  return out;
}

}  // namespace vx::lsp
