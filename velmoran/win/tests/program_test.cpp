// VELMORAN.EXE as a black box: one command string run under its progress dialog, in the
// current directory it was started in.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "scratch_dir.h"

namespace {

std::string besideThisProgram(const std::string& name) {
  char exe[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const std::string path(exe, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + name;
}

// Runs VELMORAN.EXE with `arguments` in `directory`; its exit status, or -1 when it did
// not start or end within a minute.
long runProgram(const std::string& arguments, const std::filesystem::path& directory) {
  const std::string program = besideThisProgram("VELMORAN.EXE");
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::string dir = directory.string();
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir.c_str(), &startup, &process))
    return -1;
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &status);
  else
    TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(status);
}

TEST(VelmoranProgram, RunsOneCommandStringUnderTheProgressDialog) {
  velm::testing::ScratchDir dir;
  velm::testing::writeBytes(dir.path() / "ERRORLOG.RPT", "an error of an earlier run\r\n");
  EXPECT_EQ(runProgram("run \"x1 0 0 0 0 0 0 0 0\"", dir.path()), 0);
  EXPECT_EQ(velm::testing::readBytes(dir.path() / "ERRORLOG.RPT"),
            "Error calling WINmassMode.\r\n");
  // The settings file is read, or made, in the Windows directory at start-up.
  char windows[MAX_PATH] = "";
  const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::string(windows, n)) /
                                      "VELMORAN.INI"));
}

}  // namespace
