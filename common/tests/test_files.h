// Small helpers of the file tests: a fresh folder per test, whole-file reads and writes,
// and message boxes that record what they were shown and answer from a script.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ui.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velm::test {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> serial{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("velm_") + (info ? info->name() : "t") + "_" + std::to_string(serial++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Names of the files in the folder.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      out.push_back(e.path().filename().string());
    return out;
  }

 private:
  std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class RecordingBoxes : public MessageBoxes {
 public:
  struct Shown {
    std::string text, caption;
    MbIcon icon;
    MbButtons buttons;
  };
  std::vector<Shown> shown;
  std::vector<MbAnswer> answers;  // given in turn; OK when they run out

  MbAnswer show(const std::string& text, const std::string& caption, MbIcon icon,
                MbButtons buttons) override {
    shown.push_back({text, caption, icon, buttons});
    if (answers.empty()) return MbAnswer::Ok;
    MbAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::string lastText() const { return shown.empty() ? std::string() : shown.back().text; }
};

// Runs `command` as an ordinary user and returns its result: root may write any file, so
// the refusal of a file the user cannot write shows only for another user (on Windows the
// read-only attribute holds for everyone). Natively under root it runs in a child process
// as "nobody", and `folder` is opened to everyone for it.
inline int asOrdinaryUser(const std::string& folder, const std::function<int()>& command) {
#ifndef _WIN32
  if (geteuid() == 0) {
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
      _exit(command());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
#endif
  (void)folder;
  return command();
}

}  // namespace velm::test
