// The language server on a pair of descriptors: framed messages read from
// one, answers and notifications written to the other, until the exit
// notification or the end of the input.
#pragma once

#include "language_server/language_server.h"

namespace vx::lsp {

/// Serves until exit or the end of `input`; returns the exit status (0 when
/// shutdown came first, else 1; 1 too when `output` cannot be written).
int serve(LanguageServer& server, int input, int output);

}  // namespace vx::lsp
