// The console: an 80x25 screen model with colours and cursor, drawn on a
// terminal with escape sequences or written as a plain transcript when stdout
// is no terminal; the keyboard; waits and the tone.
//
// Out-of-range colours and cursor positions throw Failure and change nothing.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/terminal.h"
#include "common/files.h"
#include "core/failure.h"
#include "core/screen_model.h"

namespace vx {

/// The bytes that wait for stdout, kept so that a signal handler may write
/// them at any moment (terminal::PendingOutput): a byte is stored before the
/// size that counts it, and a block that must grow is copied whole before
/// the new one is published. Replaced blocks are freed only with the buffer
/// (the buffer is flushed long before it fills, so it grows only for a
/// single piece of text larger than its block).
class OutputBuffer {
 public:
  OutputBuffer();
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void append(const char* bytes, std::size_t n) {
    if (n > capacity_ - size_) grow(size_ + n);
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
    pending_.size.store(size_, std::memory_order_release);
  }
  void push_back(char c) { append(&c, 1); }
  OutputBuffer& operator+=(std::string_view text) {
    append(text.data(), text.size());
    return *this;
  }
  OutputBuffer& operator+=(char c) {
    push_back(c);
    return *this;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_; }
  /// The first `count` bytes reached stdout.
  void wrote(std::size_t count) { pending_.written.store(count, std::memory_order_release); }
  /// All of them did (or were lost): the buffer is empty again.
  void clear() {
    size_ = 0;
    pending_.size.store(0, std::memory_order_release);
    pending_.written.store(0, std::memory_order_release);
  }
  const terminal::PendingOutput& pending() const { return pending_; }

 private:
  void grow(std::size_t needed);
  char* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // the last one is data_
  terminal::PendingOutput pending_;
};

class Console {
 public:
  static constexpr int kRows = kScreenRows, kColumns = kScreenColumns;

  struct Options {
    bool terminal_output = false;  // draw with escape sequences
    bool terminal_input = false;   // keys in non-canonical mode
    bool color = true;             // false: no colour sequences (NO_COLOR)
    std::string screen_file;       // VX_SCREEN: where the model goes at the end
    /// false: the model's cells are not kept (its cursor is), for a
    /// console whose cells no one reads: stdout no terminal, no screen file.
    bool keep_cells = true;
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
  /// Reads of the input so far that may have waited for someone: every one
  /// from a terminal, one from a pipe when no whole line was seen waiting,
  /// none from a file once its kind is known.
  long input_waits() const { return input_waits_; }
  /// True when the output is drawn on a terminal (see flush_if_due).
  bool output_to_terminal() const { return options_.terminal_output; }

  /// Output written so far reaches the terminal or the pipe. Throws
  /// OutputLost when it cannot be written (the output is lost for good then;
  /// later output is dropped).
  void flush();
  /// Called by a program's loop before each statement: on a terminal,
  /// output that has waited a few milliseconds is written, so that what a
  /// statement printed is on the screen whatever the next ones do. Into a
  /// pipe or a file it stays buffered. One test when nothing waits.
  void flush_if_due() {
    if (options_.terminal_output && !out_.empty()) [[unlikely]]
      flush_if_waited();
  }
  /// Before a command is started: output flushed, input read ahead from a
  /// file given back to it (its offset set back) and the lines taken from a
  /// pipe read out of it, so that the command reads on where the program
  /// stopped reading. finish() gives the input back too.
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
  /// The console's output, the screen file and any other output of the run
  /// that was lost on the way (add_write_failure): each one's failure, if it
  /// could not be written (the end's diagnostics).
  std::vector<Failure> write_failures() const;
  /// A file the program reads (the script it runs, its own file, its
  /// input): the screen file never replaces it, a name that leads there is
  /// refused (write_failures).
  void keep_from_screen_file(const std::string& path);
  /// An output beside the console (the trace) could not be written: reported
  /// at the end with the console's own, and the run ends as failed.
  void add_write_failure(Failure failure) { other_failures_.push_back(std::move(failure)); }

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
  void flush_if_waited();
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
  const std::string& read_raw_line();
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
  OutputBuffer out_;
  // On a terminal: when the loop first saw output waiting (flush_if_due),
  // in milliseconds of the steady clock (now_ms); -1 when none waits.
  long long pending_since_ms_ = -1;
  KeyQueue keys_;
  std::string raw_line_;  // the last line read whole (read_raw_line)
  terminal::InputState input_state_;  // how the input is read
  bool input_ended_ = false;
  long input_waits_ = 0;
  bool end_given_ = false;        // a read of a line or key met the end
  bool transcript_muted_ = false;  // the model changes, the transcript not
  bool attributes_set_ = false;    // colours were sent to the terminal
  long stops_ = 0;                 // times the program was stopped, continued
  int term_columns_ = kColumns, term_rows_ = kRows;  // the terminal's size
  bool finished_ = false;
  std::optional<Failure> output_failure_;  // stdout could not be written
  std::optional<Failure> screen_failure_;  // the screen file could not be written
  std::vector<Failure> other_failures_;    // other outputs lost on the way
  std::vector<FileStamp> kept_files_;      // files the screen file never replaces
};

}  // namespace vx
