// rand_s: the system's random source.
#define _CRT_RAND_S
#include <stdlib.h>

#include "resident_platform.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace brivane {
namespace resident {
namespace {

std::string lastError(const std::string& what) {
  return what + ": error " + std::to_string(GetLastError());
}

}  // namespace

SharedFile::~SharedFile() {
  // Released in reverse order of creation: the view, then the mapping object, then the file.
  if (data_) UnmapViewOfFile(data_);
  if (mapping_) CloseHandle(reinterpret_cast<HANDLE>(mapping_));
  if (file_ != -1) CloseHandle(reinterpret_cast<HANDLE>(file_));
}

bool SharedFile::open(const std::string& path, std::size_t size, bool create,
                      std::string& error) {
  // A view of a file, not a named section: Wine maps a writable file view as a shared
  // mapping of the host file, so the shell and every program of the workstation (and the
  // native tools) meet in the same bytes; a named section would stay within one Wine
  // server.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = lastError(path);
    return false;
  }
  // Stored before the checks below so the destructor closes the handle on each failure that
  // follows.
  file_ = reinterpret_cast<intptr_t>(file);
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(file, &length)) {
    error = lastError(path);
    return false;
  }
  // CREATE_ALWAYS has already emptied an existing file; moving the end of file to size grows it to
  // exactly size bytes, and the view is zeroed again once mapped.
  if (create) {
    LARGE_INTEGER want{};
    want.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(file, want, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
      error = lastError(path);
      return false;
    }
  } else if (static_cast<std::size_t>(length.QuadPart) < size) {
    error = path + ": not the shell's tables";
    return false;
  }
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(size), nullptr);
  if (!mapping) {
    error = lastError(path);
    return false;
  }
  mapping_ = reinterpret_cast<intptr_t>(mapping);
  void* p = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
  if (!p) {
    error = lastError(path);
    return false;
  }
  data_ = static_cast<uint8_t*>(p);
  size_ = size;
  if (create) std::memset(data_, 0, size);
  return true;
}

bool takeLock(const std::string& path) {
  // Opened without sharing and never closed: the lock lasts as long as the process.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // With share mode 0, a later open of the same file by another process fails with a sharing
  // violation while this handle stays open, which gives false there.
  return h != INVALID_HANDLE_VALUE;
}

bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error) {
  // Each part goes in double quotes so a path with spaces stays one argument: a program
  // C:\p\BVSHELL.EXE and an argument Z:\w give "C:\p\BVSHELL.EXE" "Z:\w".
  std::string line = "\"" + program + "\"";
  for (const std::string& a : args) line += " \"" + a + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessA may write into its command-line buffer, hence the writable &line[0]; FALSE
  // keeps this process's handles from being inherited, and DETACHED_PROCESS gives the shell no
  // console.
  if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &pi)) {
    error = lastError(program);
    return false;
  }
  // Closing these handles does not stop the process; this code keeps no tie to it.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

std::string moduleFolder() {
  HMODULE self = nullptr;
  // Finds the module that holds this function's code, the DLL when linked into one; the reference
  // count stays unchanged, so nothing has to release it.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&moduleFolder), &self);
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  // GetModuleFileNameA returns MAX_PATH when the name was cut; that case becomes an empty string,
  // which has no slash and so yields the current folder.
  std::string p(path, n < MAX_PATH ? n : 0);
  const auto slash = p.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

const char* shellProgramName() { return "BVSHELL.EXE"; }

bool makeFolder(const std::string& path, std::string& error) {
  std::error_code ec;
  // An existing folder is taken as it is; only a missing one is made.
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    error = path + ": " + ec.message();
    return false;
  }
  return true;
}

bool writePrivateFile(const std::string& path, const std::string& text, std::string& error) {
  const std::string temp = path + ".new";
  HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = lastError(temp);
    return false;
  }
  DWORD written = 0;
  const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size();
  CloseHandle(h);
  // MOVEFILE_REPLACE_EXISTING lets the new file take the place of an existing path; on any failure
  // the temporary is deleted.
  if (!ok || !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = lastError(path);
    DeleteFileA(temp.c_str());
    return false;
  }
  return true;
}

uint32_t processId() { return GetCurrentProcessId(); }

void sleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

std::string randomToken() {
  std::string t;
  char hex[9];
  for (int i = 0; i < 4; ++i) {
    unsigned int v = 0;
    // When rand_s fails, the word is built from the tick count and the process id instead.
    if (rand_s(&v) != 0) v = static_cast<unsigned>(GetTickCount()) ^ (GetCurrentProcessId() << 16);
    std::snprintf(hex, sizeof hex, "%08x", v);
    t += hex;
  }
  return t;
}

}  // namespace resident
}  // namespace brivane
