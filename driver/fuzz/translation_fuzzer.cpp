// Feeds the standard-mode translation handler (and behind it the workstation DOS and the
// shell) arbitrary registers and caller memory, as a program's wrong lengths and
// pointers would: nothing may read or write outside the caller's memory, the transfer
// blocks or the shell's buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell.h"
#include "shellcalls.h"
#include "startup.h"
#include "workstation_dos.h"

namespace {

using namespace brivane;

// A server that answers every request with as many bytes as the block's last byte says.
struct EchoLink : ServerLink {
  uint8_t request(uint8_t, const std::vector<uint8_t>& block, std::vector<uint8_t>& reply) override {
    reply.assign(block.empty() ? 0 : block.back() * 3u, 0x5A);
    return block.size() > 3 ? block[3] & 1 : 0;
  }
};

struct EchoNetwork : ServerConnector {
  uint8_t connect(const std::string& name, std::unique_ptr<ServerLink>& link) override {
    if (name.size() > 3) return kConnectNoSuchServer;
    link = std::make_unique<EchoLink>();
    return 0;
  }
};

struct Quiet : bvdrv::DriverPlatform {
  bool loadString(uint16_t, std::string&, std::size_t) override { return false; }
  int messageBox(bvdrv::Window, const std::string&, const std::string&, uint32_t) override { return 0; }
  bool noLoadDialog(const std::string&, bool&) override { return false; }
  bvdrv::Window focusWindow() override { return 0; }
  std::string windowsDirectory() override { return "/nonexistent"; }
  std::string systemDirectory() override { return "/nonexistent"; }
  void postMessage(bvdrv::Window, uint32_t, uint16_t, uint32_t) override {}
  bool installKeyboardHook() override { return false; }
  void removeKeyboardHook() override {}
};

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  EchoNetwork net;
  Shell shell(net);
  uint8_t id = 0;
  shell.attach("FS1", id);
  dos::WorkstationDos machine(&shell, dos::MachineSettings{dos::Mode::standard, true});
  Quiet platform;
  bvdrv::Driver d(machine, platform);
  if (bvdrv::checkShell(d) != bvdrv::kShellUsable) return 0;

  // The caller's memory: an exact-size heap copy behind a selector.
  std::vector<uint8_t> memory(data + 16, data + size);
  uint16_t sel = 0;
  if (memory.empty() || !machine.dpmiCreateSelector(memory.data(), memory.size(), sel)) return 0;
  dos::Regs r;
  r.ax = word(data);
  r.bx = word(data + 2);
  r.cx = word(data + 4);
  r.dx = word(data + 6);
  r.si = static_cast<uint16_t>(word(data + 8) % (memory.size() + 8));
  r.di = static_cast<uint16_t>(word(data + 10) % (memory.size() + 8));
  // Mostly the caller's selector, sometimes anything at all.
  r.ds = data[12] & 0x80 ? word(data + 12) : sel;
  r.es = data[14] & 0x80 ? word(data + 14) : sel;
  bvdrv::brivaneRequest(d, r);
  machine.dpmiFreeSelector(sel);
  return 0;
}
