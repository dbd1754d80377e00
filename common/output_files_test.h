// The fixture of the output file tests (output_files*_test.cpp): a scratch
// folder, its entries, a disk that fills up (through the output write hook),
// and the check that a source is refused as no plain file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/host_files.h"
#include "common/scratch_folder_test.h"
#include "common/text_files.h"
#include "core/failure.h"

namespace vx {

using Names = std::vector<std::string>;

class OutputFiles : public ScratchFolder {
 protected:
  void TearDown() override {
    set_output_write_for_tests(nullptr);
    ScratchFolder::TearDown();
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The folder's entries, temporary files included, in byte order.
  Names entries() const {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The source is refused by the check and by the copy, as a failure of the
  // source (no OutputFailure) that copies nothing.
  void expect_refused_as_source(const std::string& source) {
    EXPECT_THROW(check_plain_file(source), Failure);
    TextOutput out;
    out.open_replacing(path("out"), 0666, false);
    try {
      out.append_file(source);
      ADD_FAILURE() << "copied";
    } catch (const OutputFailure&) {
      ADD_FAILURE() << "taken for a failure of the output";
    } catch (const Failure&) {
    }
  }

  // While it lives, output files are written to a disk with `room` bytes
  // left: then every write fails as on a full disk.
  class SmallDisk {
   public:
    explicit SmallDisk(std::size_t room) {
      room_ = room;
      set_output_write_for_tests(write);
    }
    ~SmallDisk() { set_output_write_for_tests(nullptr); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

   private:
    static long long write(int fd, const char* data, std::size_t size) {
      if (room_ == 0) {
        errno = ENOSPC;
        return -1;
      }
      const std::size_t n = std::min(size, room_);
      room_ -= n;
      return host::write_file(fd, data, n);
    }
    static inline std::size_t room_ = 0;
  };
};

}  // namespace vx
