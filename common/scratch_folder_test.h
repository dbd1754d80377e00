// A scratch folder for the tests of files: made for each test, removed
// after it, with helpers to write and read whole files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "common/text_files.h"

namespace vx {

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name of its own for every test, in the system's folder for them.
    static int count = 0;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vx_files_" + std::to_string(test_host::process_id()) + "_" + std::to_string(++count));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    dir_ = folder.string();
    while (!dir_.empty() && (dir_.back() == '/' || dir_.back() == '\\')) dir_.pop_back();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> lines_of(const std::string& bytes) {
    TextInput input;
    input.open(write("lines.txt", bytes));
    std::vector<std::string> lines;
    while (!input.at_end()) lines.push_back(input.read_line());
    return lines;
  }
  std::string dir_;
};

}  // namespace vx
