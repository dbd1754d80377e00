// The console: an 80x25 screen model with colours and cursor, drawn on a
// terminal with escape sequences or written as a plain transcript when stdout
// is no terminal; the keyboard; waits and the tone.
//
// Out-of-range colours and cursor positions throw Failure and change nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/terminal.h"
#include "core/failure.h"
#include "core/screen_model.h"

namespace vx {

class Console {
 public:
  static constexpr int kRows = kScreenRows, kColumns = kScreenColumns;

  struct Options {
    bool terminal_output = false;  // draw with escape sequences
    bool terminal_input = false;   // keys in non-canonical mode
    bool color = true;             // false: no colour sequences (NO_COLOR)
    std::string screen_file;       // VX_SCREEN: where the model goes at the end
    int out_fd = 1;
    int in_fd = 0;
    /// false: waits return at once, as if their time had passed (for
    /// tests and fuzzing, which must not sleep).
    bool real_time = true;
    /// true: a read of a line or a key after a read that met the end of
    /// input throws InputEnded (core/failure.h), so that a program that
    /// reads on does not spin; false: every such read gives "" at once.
    bool end_at_second_read = false;
  };
  /// Options read from the process: isatty, NO_COLOR, VX_SCREEN; a read
  /// after the end of input ends the program.
  static Options from_environment();

  explicit Console(Options options = from_environment());
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void print_text(std::string_view text);
  void print_line(std::string_view text = {});
  /// number_text(x) and one blank.
  void print_number(float x);
  /// Moves right to the next print zone (columns 1, 15, 29, 43, 57, 71).
  void print_zone();

  /// Foreground 0-31, background 0-7.
  void set_color(int fg);
  void set_color(int fg, int bg);
  void set_background(int bg);
  /// Rows 1-25, columns 1-80.
  void locate(int row);
  void locate(int row, int col);
  void locate_column(int col);
  int cursor_row() {
    if (!cursor_known_) know_cursor();
    return row_;
  }
  /// Blanks the screen in the background colour; cursor to 1,1.
  void clear_screen();

  /// Waits for a key and consumes it; returns at once at end of input (the
  /// second time there: see end_at_second_read).
  void wait_key();
  /// Waits n seconds, less when a key comes (it stays queued); 0 waits for
  /// a key without limit (as wait_key at end of input).
  void sleep_seconds(long n);
  void play_tone(int frequency, int ticks);
  /// Prompt, "? " when `ask`, a typed line as one field (blanks at both ends
  /// and enclosing double quotes removed; a comma outside quotes asks again).
  /// At end of input "" (the second time there: see end_at_second_read).
  std::string read_line(std::string_view prompt, bool ask);

  /// True once a read of the keyboard met the end of input (stdin not a
  /// terminal, or the terminal gone).
  bool input_ended() const { return input_ended_ && keys_.empty(); }

  /// Output written so far reaches the terminal or the pipe. Throws
  /// OutputLost when it cannot be written (the output is lost for good then;
  /// later output is dropped).
  void flush();
  /// Before a command is started: output flushed, and input read ahead
  /// from a file given back to it (its offset set back), so that the
  /// command reads on where the program stopped reading. finish() gives the
  /// input back too.
  void before_command();
  /// A command shared the terminal: the cursor is asked for again.
  void after_shell();
  /// True when stdout is a terminal smaller than the 80x25 screen; then
  /// `columns` and `rows` hold its size. Nothing is drawn past its right edge.
  bool small_terminal(int& columns, int& rows) const;
  /// The model as text (the VX_SCREEN layout).
  std::string screen_dump();
  /// The model as it is shown, for pictures of it (core/screen_picture.h).
  using ShownCell = vx::ShownCell;
  using ScreenModel = vx::ScreenModel;
  ScreenModel screen_model();
  /// At every end: flush, write the screen file, give the terminal back
  /// (its input mode and its own colours). Never throws; what could not be
  /// written is in write_failures().
  void finish();
  /// The console's output and the screen file: each one's failure, if it
  /// could not be written (at most two; the end's diagnostics).
  std::vector<Failure> write_failures() const;

 private:
  struct Cell {
    char bytes[4] = {' ', 0, 0, 0};
    std::uint8_t length = 1;
    std::uint8_t fg = 7, bg = 0;
    std::uint8_t unused = 0;  // eight bytes: a row is filled a word at a time
  };
  using Row = std::array<Cell, kColumns>;
  // Bytes read and not yet consumed, taken from the front without moving
  // the rest.
  class KeyQueue {
   public:
    bool empty() const { return start_ == bytes_.size(); }
    std::size_t size() const { return bytes_.size() - start_; }
    char operator[](std::size_t i) const { return bytes_[start_ + i]; }
    std::string_view view() const { return std::string_view(bytes_).substr(start_); }
    void drop(std::size_t n) {
      start_ += n;
      if (start_ == bytes_.size()) clear();
    }
    void clear() {
      bytes_.clear();
      start_ = 0;
    }
    /// The queue's end, to append to.
    std::string& back() { return bytes_; }

   private:
    std::string bytes_;
    std::size_t start_ = 0;
  };
  // Model row r (1 to 25): the rows are a ring, so that scrolling moves none.
  Row& row_cells(int r) { return cells_[static_cast<std::size_t>((top_ + r - 1) % kRows)]; }
  const Row& row_cells(int r) const { return cells_[static_cast<std::size_t>((top_ + r - 1) % kRows)]; }
  void put_cell(const char* bytes, int length);
  void flush_when_full();
  void new_line();
  void scroll();
  void fill_row(Row& row, const Cell& blank);
  void know_cursor();
  void draw_cell(const Cell& cell);
  void emit_color(int fg, int bg);
  void emit_cursor();
  void key_mode(bool on);
  void refill_keys(int timeout_ms, bool whole_line = false);
  void took_keys(std::size_t n);
  void give_back_input();
  std::string take_key();
  std::string read_raw_line();
  std::string edit_line(std::string_view shown);
  void end_echo_aside(std::size_t echoed);
  void read_met_end();
  void check_continued();
  bool write_out();
  void write_screen_file();

  Options options_;
  std::array<Row, kRows> cells_{};
  int top_ = 0;  // the index in cells_ of model row 1
  Row blank_row_{};  // blanks in the colours of the last row filled
  int row_ = 1, col_ = 1;
  int fg_ = 7, bg_ = 0;
  bool cursor_known_ = true;  // false until the terminal told where it is
  // What the terminal shows now: its cursor (0: unknown) and colours (-1).
  int term_row_ = 0, term_col_ = 0;
  int term_fg_ = -1, term_bg_ = -1;
  int row_offset_ = 0;  // terminal row of model row 1, less one
  std::string out_;
  KeyQueue keys_;
  terminal::InputState input_state_;  // how the input is read
  bool input_ended_ = false;
  bool end_given_ = false;        // a read of a line or key met the end
  bool transcript_muted_ = false;  // the model changes, the transcript not
  bool attributes_set_ = false;    // colours were sent to the terminal
  long stops_ = 0;                 // times the program was stopped, continued
  int term_columns_ = kColumns, term_rows_ = kRows;  // the terminal's size
  bool finished_ = false;
  std::optional<Failure> output_failure_;  // stdout could not be written
  std::optional<Failure> screen_failure_;  // the screen file could not be written
};

}  // namespace vx
