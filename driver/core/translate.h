// Standard mode: the translation handler that lets every protected-mode program reach
// the real-mode shell (buffers copied through two blocks of conventional memory), and the
// broadcast notification of each mode.
#pragma once

#include "driver.h"

namespace bvdrv {

constexpr std::size_t kTransferBlockSize = 576;

// Allocates the two transfer blocks; false when conventional memory is short.
bool allocateTransferBlocks(Driver& d);
// Switches into translation mode: installs the handler on INT 21h (keeping the previous
// vector) and allocates the driver's real-mode callback.
void startTranslation(Driver& d);
// The handler itself, as INT 21h enters it.
void translationHandler(Driver& d, Regs& r);

// Broadcast notification.
void installNotification(Driver& d);
// `careful`: the multiplex vector is put back only if it still points to the driver.
void removeNotification(Driver& d, bool careful);
// Posts the notice to the registered window (good for one notice).
void postNotice(Driver& d, uint16_t cx);
// The shell's time (the platform's once-a-second call while the notification is
// installed): a message that waits on a server is signalled now.
void giveShellTime(Driver& d);

}  // namespace bvdrv
