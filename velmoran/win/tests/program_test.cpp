// VELMORAN.EXE as a black box: one command string run under its progress dialog, in the
// current directory it was started in.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "scratch_dir.h"

namespace {

std::string besideThisProgram(const std::string& name) {
  char exe[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const std::string path(exe, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + name;
}

// The message boxes of one process: their texts noted, each answered OK (as a person
// who reads them would).
struct BoxesOfProcess {
  DWORD process = 0;
  std::vector<std::string> texts;
};

BOOL CALLBACK noteText(HWND hwnd, LPARAM texts) {
  char cls[16] = "", text[512] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(hwnd, text, sizeof text) > 0)
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
  return TRUE;
}

BOOL CALLBACK answerBox(HWND hwnd, LPARAM param) {
  auto* boxes = reinterpret_cast<BoxesOfProcess*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  char cls[16] = "", caption[64] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (owner != boxes->process || std::string(cls) != "#32770" || !IsWindowVisible(hwnd) ||
      std::string(caption) != "Error")
    return TRUE;
  EnumChildWindows(hwnd, noteText, reinterpret_cast<LPARAM>(&boxes->texts));
  PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// Runs VELMORAN.EXE with `arguments` in `directory`, answering its message boxes (their
// texts into `shown`); its exit status, or -1 when it did not start or end within a
// minute.
long runProgram(const std::string& arguments, const std::filesystem::path& directory,
                std::vector<std::string>* shown = nullptr) {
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
  BoxesOfProcess boxes;
  boxes.process = process.dwProcessId;
  bool ended = false;
  for (int k = 0; k < 200 && !ended; ++k) {
    ended = WaitForSingleObject(process.hProcess, 300) == WAIT_OBJECT_0;
    if (!ended) EnumWindows(answerBox, reinterpret_cast<LPARAM>(&boxes));
  }
  if (ended)
    GetExitCodeProcess(process.hProcess, &status);
  else
    TerminateProcess(process.hProcess, 1);
  if (shown != nullptr) *shown = boxes.texts;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(status);
}

TEST(VelmoranProgram, RunsOneCommandStringUnderTheProgressDialog) {
  velm::testing::ScratchDir dir;
  velm::testing::writeBytes(dir.path() / "ERRORLOG.RPT", "an error of an earlier run\r\n");
  // No network here: the start-up says so, as the program's start-up does, and goes on;
  // the dispatch then starts the error log afresh.
  std::vector<std::string> shown;
  EXPECT_EQ(runProgram("run \"x1 0 0 0 0 0 0 0 0\"", dir.path(), &shown), 0);
  EXPECT_EQ(velm::testing::readBytes(dir.path() / "ERRORLOG.RPT"),
            "Error calling WINmassMode.\r\n");
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Error loading Brivane Calls.  The program cannot run.  View the "
                       "errorlog.rpt file to see the problem.",
                       "No servers found--Cannot run program without a server!"}));
  // The settings file is read, or made, in the Windows directory at start-up.
  char windows[MAX_PATH] = "";
  const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::string(windows, n)) /
                                      "VELMORAN.INI"));
}

}  // namespace
