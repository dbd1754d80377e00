// The language server: the Language Server Protocol's messages in, the
// answers and notifications out, for the scripts the editor has open. It
// holds no files and no streams: main.cpp reads and writes the framed
// messages, and tests hand it bodies directly.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "language_server/script_index.h"
#include "language_server/text_document.h"

namespace vx::lsp {

struct ServerOptions {
  /// Where the diagnostics reference lives: a code's link is this with
  /// "#VXnnnn" behind it; empty: no links.
  std::string reference_address;
};

class LanguageServer {
 public:
  explicit LanguageServer(ServerOptions options = {}) : options_(std::move(options)) {}

  /// Handles one message body (any bytes: what is no JSON or no message
  /// gets the protocol's error answer) and returns the bodies to send: the
  /// answer to a request. Diagnostics wait for publish_diagnostics.
  std::vector<std::string> handle(std::string_view body);

  /// The diagnostics of every script changed, opened or closed since the last
  /// call, one notification each. The caller sends them when no further
  /// message waits, so that a burst of edits is checked once.
  std::vector<std::string> publish_diagnostics();

  /// True once the exit notification came.
  bool exited() const { return exited_; }
  /// The exit status: 0 when shutdown came before exit (or before the end of
  /// the input), else 1.
  int exit_status() const { return shut_down_ ? 0 : 1; }

 private:
  struct OpenScript {
    TextDocument text;
    std::unique_ptr<ScriptIndex> index;  // of the current text; made when asked for
    bool diagnostics_due = true;
  };
  // The result of a request (a notification has none).
  std::optional<nlohmann::json> dispatch(const std::string& method, const nlohmann::json& params);
  void initialize(const nlohmann::json& params);
  nlohmann::json capabilities() const;
  void open(const nlohmann::json& params);
  void change(const nlohmann::json& params);
  void close(const nlohmann::json& params);
  /// The open script a request names, its index made for its current text;
  /// nullptr for a script that is not open.
  OpenScript* script_of(const nlohmann::json& params);
  const ScriptIndex& index_of(OpenScript& script);

  ServerOptions options_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool snippets_ = false;  // the client takes completion snippets
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  std::map<std::string, OpenScript> scripts_;  // by URI
  std::vector<std::string> closed_;            // URIs whose diagnostics are to be cleared
};

}  // namespace vx::lsp
