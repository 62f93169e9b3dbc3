// A fresh folder for one test. The system's report files, error log and transfer files
// live in the current directory, so the folder is made the current directory while the
// object lives; the previous one comes back and the folder is removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velm::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full name of `name` inside the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The names of the entries of the folder, in no particular order.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace velm::testing
