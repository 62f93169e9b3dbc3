#include "scratch_dir.h"

#include <atomic>
#include <chrono>
#include <random>

namespace velm::testing {

ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
  // Several test programs run at once (ctest -j): the name takes the clock, a random
  // number and a serial, so two programs never share a folder.
  static std::atomic<unsigned> serial{0};
  static const unsigned seed = std::random_device{}();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("velm-test-" + std::to_string(stamp) + "-" + std::to_string(seed) + "-" +
           std::to_string(serial++));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::names() const {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    out.push_back(e.path().filename().string());
  return out;
}

}  // namespace velm::testing
