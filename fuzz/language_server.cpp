// Fuzz target: the language server's message handling. The input is the
// byte stream on the server's stdin: framed or not, JSON or not. An
// initialized server with a script open reads it; every body is handled and
// the diagnostics published after each, as vxls does. Nothing may crash, and
// every answer must be JSON that frames again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "language_server/language_server.h"
#include "language_server/message_framing.h"

namespace {

void must_be_json(const std::string& body) {
  if (!nlohmann::json::accept(body)) {
    std::fprintf(stderr, "an answer is no JSON: %s\n", body.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vx::lsp::LanguageServer server;
  server.handle(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})");
  server.handle(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///f.vx",)"
                R"("languageId":"vorlix","version":1,"text":"DEC [a]\n%top\nECHOLN [a]\nGOTO top\nTEXT 14"}}})");
  vx::lsp::MessageReader reader;
  reader.feed(std::string_view(reinterpret_cast<const char*>(data), size));
  while (auto body = reader.next()) {
    for (const std::string& answer : server.handle(*body)) must_be_json(answer);
    for (const std::string& notification : server.publish_diagnostics()) must_be_json(notification);
    if (server.exited()) break;
  }
  // Bytes without a frame: the whole input as one body too.
  for (const std::string& answer : server.handle(std::string_view(reinterpret_cast<const char*>(data), size)))
    must_be_json(answer);
  return 0;
}
