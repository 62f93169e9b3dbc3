// The spooler: a file printed to a port (LPT1..LPT3) or a queue (SERVER/QUEUE) as Windows'
// spooler prints: WNETOPENJOB, the document written to the job file's handle through
// this program's DOS in pieces, WNETCLOSEJOB (WNETABORTJOB when a piece is refused).
//   PRINT FILE LPT1 | SERVER/QUEUE [TITLE] [COPIES]
// The job file's handle is the workstation shell's: the writes reach it when this program
// and the driver share the workstation's resident shell, as every program of a workstation
// does.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "caller_block.h"
#include "host_commands.h"
#include "host_dialog.h"
#include "host_driver.h"
#include "process_machine.h"
#include "resident_shell.h"
#include "spool_core.h"

namespace nethost {
namespace {

using Args = std::vector<std::string>;
using OpenJob = WORD(WINAPI*)(LPSTR, LPSTR, WORD, LPINT);
using CloseJob = WORD(WINAPI*)(WORD, LPINT, LPSTR);
using AbortJob = WORD(WINAPI*)(WORD, LPSTR);

// The driver's job entry points and this program's DOS.
class DriverJobCalls : public JobCalls {
 public:
  uint16_t openJob(const std::string& queue, const std::string& title, uint16_t copies,
                   uint16_t& handle) override {
    std::string q = queue, t = title;
    int file = 0;
    const WORD r = entry<OpenJob>(1)(&q[0], &t[0], copies, &file);
    handle = static_cast<uint16_t>(file);
    return r;
  }
  bool write(uint16_t handle, const uint8_t* data, std::size_t size, uint16_t& dosError) override {
    brivane::dos::WorkstationDos& dos = brivane::dos::processWorkstation();
    brivane::dos::CallerBlock block(dos, size);
    if (!block.ok()) {
      dosError = 8;  // not enough memory
      return false;
    }
    if (size) std::memcpy(block.data(), data, size);
    brivane::dos::Regs r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(size);
    r.ds = block.ptr().seg;
    r.dx = block.ptr().off;
    dos.int21(r);
    dosError = r.carry() ? r.ax : 0;
    return !r.carry() && r.ax == size;
  }
  uint16_t closeJob(uint16_t handle, uint16_t& job, std::string& queueName) override {
    int number = 0;
    char name[49] = {};
    const WORD r = entry<CloseJob>(2)(handle, &number, name);
    job = static_cast<uint16_t>(number);
    queueName = name;
    return r;
  }
  uint16_t abortJob(uint16_t handle, const std::string& queue) override {
    std::string q = queue;
    return entry<AbortJob>(3)(handle, &q[0]);
  }
};

bool readFile(const std::string& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

struct Printed {
  std::string line;  // "PRINT result job queue" on success; "PRINT result text" on failure
  std::string text;  // the same for the user
};

Printed failed(uint16_t result, const std::string& text) {
  return {"PRINT " + std::to_string(result) + " " + escape(text), text};
}

Printed printFile(const std::string& file, const std::string& destination, std::string title,
                  uint16_t copies) {
  std::vector<uint8_t> document;
  if (!readFile(file, document)) return failed(2, "Cannot read " + file + ".");
  // Without the workstation's resident shell the driver's shell is its own: no other
  // program reaches the job file's handle, so no job is begun.
  if (brivane::residentShellFolder().empty()) {
    return failed(2, "The job file is written through the workstation's resident shell, "
                     "and this workstation has none (BRIVANE_SHELL).");
  }
  if (title.empty()) title = titleOfFile(file);
  DriverJobCalls calls;
  const SpoolResult r = spoolDocument(calls, destination, title, copies, document);
  if (r.result != 0) return failed(r.result, r.failure + ": " + wnetErrorText(r.result));
  return {"PRINT 0 " + std::to_string(r.job) + " " + r.queueName,
          title + " is job " + std::to_string(r.job) + " in the queue " + r.queueName + "."};
}

std::string printCommand(HWND owner, const Args& args) {
  if (!owner) {
    if (args.size() < 2) return "PRINT 5 usage: PRINT FILE LPT1|SERVER/QUEUE [TITLE] [COPIES]";
    const int copies = args.size() > 3 ? std::atoi(args[3].c_str()) : 1;
    return printFile(args[0], args[1], args.size() > 2 ? args[2] : "",
                     static_cast<uint16_t>(copies > 0 ? copies : 1))
        .line;
  }
  std::vector<DialogField> fields = {{"&File:", 101, "", false, false},
                                     {"&Printer:", 102, "LPT1", false, true},
                                     {"&Title:", 103, "", false, false},
                                     {"&Copies:", 104, "1", false, false}};
  if (!runFieldsDialog(owner, "Print File", fields)) return "PRINT cancelled";
  const int copies = std::atoi(fields[3].value.c_str());
  const Printed p = printFile(fields[0].value, fields[1].value, fields[2].value,
                              static_cast<uint16_t>(copies > 0 ? copies : 1));
  const UINT icon = p.line.compare(0, 8, "PRINT 0 ") == 0 ? MB_ICONINFORMATION : MB_ICONEXCLAMATION;
  MessageBoxA(owner, p.text.c_str(), "Spooler", MB_OK | icon);
  return p.line;
}

}  // namespace

CommandTable printCommands() {
  return {{"&Print", "&Print File...", "PRINT", printCommand, false}};
}

}  // namespace nethost
