// vx_seal_module FILE: the build step after the runtime module's link. Seals
// the linked file in place (module_seal.h); the file is replaced as a whole,
// keeping its permissions, so a failed step never leaves half a module.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "core/module_seal.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vx_seal_module FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const std::string sealed = vx::seal_module(std::move(image));

    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot be examined");
    const std::string temporary = path + ".sealing";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(sealed.data(), static_cast<std::streamsize>(sealed.size()));
      out.close();
      if (!out) throw std::runtime_error("the sealed copy cannot be written");
    }
    if (::chmod(temporary.c_str(), st.st_mode & 07777) != 0 ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::remove(temporary.c_str());
      throw std::runtime_error("the sealed copy cannot take the module's place");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vx_seal_module: %s: %s\n", path.c_str(), error.what());
    return 1;
  }
  return 0;
}
