// Feeds the register-level call arbitrary registers and buffers (as a caller's wrong
// lengths would): the shell must never read or write outside the buffers it is given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "shell.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  EchoNetwork net;
  Shell shell(net);
  uint8_t id = 0;
  shell.attach("FS1", id);
  ShellRegs r;
  r.ax = static_cast<uint16_t>(data[0] << 8 | data[1]);
  r.bx = static_cast<uint16_t>(data[2] << 8 | data[3]);
  r.cx = static_cast<uint16_t>(data[4] << 8 | data[5]);
  r.dx = static_cast<uint16_t>(data[6] << 8 | data[7]);
  const size_t inSize = data[8] % (size - 11 + 1);
  const size_t in2Size = data[9] % 64;
  const size_t outSize = data[10];
  data += 11;
  size -= 11;
  // Exact-size heap copies, so that a read or write past them is caught.
  std::vector<uint8_t> in(data, data + inSize);
  std::vector<uint8_t> in2(in2Size, 'A');
  std::vector<uint8_t> out(outSize, 0);
  if (outSize >= 2) {
    out[0] = data[inSize % size];
    out[1] = 0;
  }
  ShellBuffers b;
  b.in = in.empty() ? nullptr : in.data();
  b.inSize = in.size();
  b.in2 = in2.empty() ? nullptr : in2.data();
  b.in2Size = in2.size();
  b.out = out.empty() ? nullptr : out.data();
  b.outSize = out.size();
  shell.call(r, b);
  return 0;
}
