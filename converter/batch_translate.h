// `bat2vx --translate`: a batch file's commands, control flow included,
// turned into script statements that print what cmd prints, in vxi and in a
// compiled program alike. What has no faithful translation stays a `Shell`
// line behind a `REM` line that says why.
#pragma once

#include <string>
#include <vector>

#include "converter/batch_parse.h"
#include "converter/batch_text.h"

namespace vx::batch {

struct BatchTranslation {
  std::vector<std::string> script;  // without the final "End"
  long translated = 0;  // batch lines translated (comments and empty lines too)
  long kept = 0;        // batch lines kept as Shell lines
};

/// Translates the lines of a batch file (as read, without their ends).
BatchTranslation translate_batch(const std::vector<std::string>& lines);

}  // namespace vx::batch
