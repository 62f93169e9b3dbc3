// The command interpreter on Windows: COMSPEC started with "/c" and the command, in the
// given folder, on the program's own console; the program waits for it to end.
#include <windows.h>

#include <string>
#include <vector>

#include "batchcmd.h"

namespace velm::pellixor {

int runCommand(const Interpreter& interpreter, const std::string& command,
               const std::string& directory, std::string* why) {
  if (interpreter.kind == Interpreter::Kind::None) {
    if (why != nullptr) *why = "No command interpreter is set (COMSPEC).";
    return -1;
  }
  std::string line = "\"" + interpreter.program + "\" " + interpreter.runSwitch + " " + command;
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      directory.c_str(), &startup, &process)) {
    if (why != nullptr)
      *why = "Cannot start the command interpreter " + interpreter.program + " (error " +
             std::to_string(GetLastError()) + ").";
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const BOOL known = GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!known) {
    if (why != nullptr) *why = "The exit status of the batch file is unknown.";
    return -1;
  }
  return static_cast<int>(code & 0x7FFFFFFF);
}

}  // namespace velm::pellixor
