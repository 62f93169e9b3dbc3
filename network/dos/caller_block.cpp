#include "caller_block.h"

namespace brivane {
namespace dos {

CallerBlock::CallerBlock(WorkstationDos& dos, std::size_t size) : dos_(dos), size_(size) {
  if (size == 0 || size > Memory::kSegmentSize) return;
  if (!dos.protectedMode()) {
    Regs r;
    r.ax = 0x4800;
    r.bx = static_cast<uint16_t>((size + 15) / 16);
    dos.int21(r);
    if (r.carry()) return;
    seg_ = r.ax;
    data_ = dos.memory().real(seg_, 0, size);
    return;
  }
  own_.assign(size, 0);
  if (dos.dpmiCreateSelector(own_.data(), size, seg_)) data_ = own_.data();
}

CallerBlock::~CallerBlock() {
  if (!data_) return;
  // What a program kept here (a password in a request block) does not outlive the block.
  volatile uint8_t* p = data_;
  for (std::size_t i = 0; i < size_; ++i) p[i] = 0;
  if (!dos_.protectedMode()) {
    Regs r;
    r.ax = 0x4900;
    r.es = seg_;
    dos_.int21(r);
  } else {
    dos_.dpmiFreeSelector(seg_);
  }
}

}  // namespace dos
}  // namespace brivane
