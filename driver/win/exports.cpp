// The exported entry points of BRIVANE.DRV: jobs and queues, connections, errors and the
// life cycle. The dialogs' entry points are with their dialogs (connection_dialogs.cpp,
// capture_dialogs.cpp, options_dialogs.cpp, property_dialog.cpp, quick_dialogs.cpp).
#include <windows.h>

#include "brivane_main.h"
#include "connections.h"
#include "errors.h"
#include "job_files.h"
#include "print_jobs.h"
#include "queue_watch.h"
#include "shellcalls.h"
#include "startup.h"
#include "translate.h"

using bvdrv::Driver;
using bvdrv::win::driver;

namespace {

constexpr WORD kNotSupported = bvdrv::WNET_NOT_SUPPORTED;

}  // namespace

// The register record of BRIVANEREQUEST, as INT 21h takes and returns it.
struct BRIVANEREGS {
  WORD ax, bx, cx, dx, si, di, bp, ds, es, flags;
};

extern "C" {

// ---- print jobs and queues
WORD WINAPI WNETOPENJOB(LPSTR queue, LPSTR title, WORD copies, LPINT handle) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  if (!handle) return bvdrv::WNET_BAD_POINTER;
  uint16_t file = 0;
  const WORD result = bvdrv::wnetOpenJob(*d, queue, title, copies, file);
  if (result == bvdrv::WNET_SUCCESS) *handle = file;
  return result;
}

WORD WINAPI WNETCLOSEJOB(WORD handle, LPINT job, LPSTR queue) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  uint16_t number = 0;
  const WORD result = bvdrv::wnetCloseJob(*d, handle, job ? &number : nullptr, queue);
  if (result == bvdrv::WNET_SUCCESS && job) *job = number;
  return result;
}

WORD WINAPI WNETABORTJOB(WORD handle, LPSTR queue) {
  Driver* d = driver();
  return d ? bvdrv::wnetAbortJob(*d, handle, queue) : bvdrv::WNET_NET_ERROR;
}

WORD WINAPI WNETHOLDJOB(LPSTR queue, WORD job) {
  Driver* d = driver();
  return d ? bvdrv::wnetHoldJob(*d, queue, job) : bvdrv::WNET_NET_ERROR;
}

WORD WINAPI WNETRELEASEJOB(LPSTR queue, WORD job) {
  Driver* d = driver();
  return d ? bvdrv::wnetReleaseJob(*d, queue, job) : bvdrv::WNET_NET_ERROR;
}

WORD WINAPI WNETCANCELJOB(LPSTR queue, WORD job) {
  Driver* d = driver();
  return d ? bvdrv::wnetCancelJob(*d, queue, job) : bvdrv::WNET_NET_ERROR;
}

WORD WINAPI WNETSETJOBCOPIES(LPSTR queue, WORD job, WORD copies) {
  Driver* d = driver();
  return d ? bvdrv::wnetSetJobCopies(*d, queue, job, copies) : bvdrv::WNET_CANT_SET_COPIES;
}

WORD WINAPI WNETWATCHQUEUE(HWND window, LPSTR local, LPSTR user, WORD index) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  return bvdrv::wnetWatchQueue(*d, reinterpret_cast<bvdrv::Window>(window), local, user, index);
}

WORD WINAPI WNETUNWATCHQUEUE(LPSTR local) {
  Driver* d = driver();
  return d ? bvdrv::wnetUnwatchQueue(*d, local) : bvdrv::WNET_NET_ERROR;
}

WORD WINAPI WNETLOCKQUEUEDATA(LPSTR queue, LPSTR user, LPVOID* block) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  if (!block) return bvdrv::WNET_BAD_POINTER;
  const uint8_t* data = nullptr;
  const WORD result = bvdrv::wnetLockQueueData(*d, queue, user, data);
  *block = const_cast<uint8_t*>(data);
  return result;
}

WORD WINAPI WNETUNLOCKQUEUEDATA(LPSTR queue) {
  Driver* d = driver();
  return d ? bvdrv::wnetUnlockQueueData(*d, queue) : bvdrv::WNET_SUCCESS;
}

// The queue is viewed by the caller's own window (the print manager), never by the driver.
WORD WINAPI WNETVIEWQUEUEDIALOG(HWND, LPSTR) { return kNotSupported; }

// Not supported: the caller writes the job's data to the job file's handle.
WORD WINAPI WNETWRITEJOB(HANDLE, LPSTR, LPINT) { return kNotSupported; }

// ---- connections
WORD WINAPI WNETGETCONNECTION(LPSTR local, LPSTR remote, WORD* size) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  if (!size) return bvdrv::WNET_BAD_POINTER;
  return bvdrv::wnetGetConnection(*d, local, remote, *size);
}

WORD WINAPI WNETADDCONNECTION(LPSTR netPath, LPSTR password, LPSTR local) {
  Driver* d = driver();
  return d ? bvdrv::wnetAddConnection(*d, netPath, password, local) : bvdrv::WNET_NET_ERROR;
}

WORD WINAPI WNETCANCELCONNECTION(LPSTR name, BOOL force) {
  Driver* d = driver();
  return d ? bvdrv::wnetCancelConnection(*d, name, force != FALSE) : bvdrv::WNET_NET_ERROR;
}

// ---- capabilities, errors, user, directories
WORD WINAPI WNETGETCAPS(WORD index) { return bvdrv::wnetGetCaps(index); }

WORD WINAPI WNETGETUSER(LPSTR user, WORD* size) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  if (!size) return bvdrv::WNET_BAD_POINTER;
  return bvdrv::wnetGetUser(*d, user, *size);
}

WORD WINAPI WNETGETERROR(LPINT error) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  uint16_t code = 0;
  const WORD result = bvdrv::wnetGetError(*d, code);
  if (result == bvdrv::WNET_SUCCESS) {
    if (!error) return bvdrv::WNET_BAD_POINTER;
    *error = code;
  }
  return result;
}

WORD WINAPI WNETGETERRORTEXT(WORD code, LPSTR buffer, WORD* size) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  if (!size) return bvdrv::WNET_BAD_POINTER;
  return bvdrv::wnetGetErrorText(*d, code, buffer, *size);
}

WORD WINAPI WNETGETDIRECTORYTYPE(LPSTR path, LPINT type) {
  Driver* d = driver();
  if (!d) return bvdrv::WNET_NET_ERROR;
  if (!type) return bvdrv::WNET_BAD_POINTER;
  uint16_t t = 0;
  const WORD result = bvdrv::wnetGetDirectoryType(*d, path, t);
  *type = t;
  return result;
}

WORD WINAPI WNETDIRECTORYNOTIFY(HWND, LPSTR, WORD operation) {
  return bvdrv::wnetDirectoryNotify(operation);
}

// ---- life cycle
WORD WINAPI ENABLE() {
  if (Driver* d = driver()) bvdrv::enableDriver(*d);
  return 1;
}

WORD WINAPI DISABLE() {
  if (Driver* d = driver()) bvdrv::disableDriver(*d);
  return 1;
}

int WINAPI WEP(int) {
  if (Driver* d = driver()) {
    bvdrv::wepDriver(*d);
    bvdrv::win::noteWep();
  }
  return 1;
}

// ---- the broadcast window of the pop-up program
void WINAPI SETBSERVER(HWND window) {
  if (Driver* d = driver()) bvdrv::setBServer(*d, reinterpret_cast<bvdrv::Window>(window));
}

void WINAPI CLEARBSERVER() {
  if (Driver* d = driver()) bvdrv::clearBServer(*d);
}

// ---- the shell entry points
void WINAPI BRIVANEREQUEST(BRIVANEREGS* regs) {
  Driver* d = driver();
  if (!d || !regs) return;
  bvdrv::Regs r;
  r.ax = regs->ax; r.bx = regs->bx; r.cx = regs->cx; r.dx = regs->dx;
  r.si = regs->si; r.di = regs->di; r.bp = regs->bp; r.ds = regs->ds; r.es = regs->es;
  r.flags = regs->flags;
  bvdrv::brivaneRequest(*d, r);
  regs->ax = r.ax; regs->bx = r.bx; regs->cx = r.cx; regs->dx = r.dx;
  regs->si = r.si; regs->di = r.di; regs->bp = r.bp; regs->ds = r.ds; regs->es = r.es;
  regs->flags = r.flags;
}

// The far pointers are segment (or selector) in the high word, offset in the low word.
WORD WINAPI PBRIVANEREQUEST(WORD ax, WORD bx, WORD cx, WORD dx, DWORD dsSi, DWORD esDi) {
  Driver* d = driver();
  if (!d) return 0xFF;
  return bvdrv::pBrivaneRequest(*d, ax, bx, cx, dx,
                                bvdrv::FarPtr{HIWORD(dsSi), LOWORD(dsSi)},
                                bvdrv::FarPtr{HIWORD(esDi), LOWORD(esDi)});
}

// Conventional memory for a program's buffers, as Windows' GlobalDosAlloc gives it: the
// program's memory of this emulated machine lives in the driver's workstation, so the
// host program asks the driver. The answer: the real-mode segment in the high word, the
// selector (real mode: the segment again) in the low word; 0 when there is none. The
// far pointer a program passes in its mode is the low word, offset 0.
DWORD WINAPI HOSTDOSALLOC(WORD bytes, LPVOID* address) {
  Driver* d = driver();
  if (!d || !address || bytes == 0) return 0;
  const uint16_t paragraphs = static_cast<uint16_t>((bytes + 15u) / 16u);
  uint16_t seg = 0, sel = 0;
  if (d->dos.protectedMode()) {
    if (!d->dos.dpmiAllocDosMemory(paragraphs, seg, sel)) return 0;
  } else {
    bvdrv::Regs r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    d->dos.int21(r);
    if (r.carry()) return 0;
    seg = sel = r.ax;
  }
  *address = d->dos.resolve(bvdrv::FarPtr{sel, 0}, bytes);
  return static_cast<DWORD>(MAKELONG(sel, seg));
}

// Gives back what HOSTDOSALLOC gave (its answer).
void WINAPI HOSTDOSFREE(DWORD block) {
  Driver* d = driver();
  if (!d || block == 0) return;
  if (d->dos.protectedMode()) {
    d->dos.dpmiFreeDosMemory(LOWORD(block));
    return;
  }
  bvdrv::Regs r;
  r.ax = 0x4900;
  r.es = HIWORD(block);
  d->dos.int21(r);
}

// The shell's time while the broadcast notification is installed (not an export).
void CALLBACK ShellTimeProc(HWND, UINT, UINT_PTR, DWORD) {
  if (Driver* d = driver()) bvdrv::giveShellTime(*d);
}

// Exported as TIMERPROC, a name windows.h takes for a type: the queue-watch timer.
void CALLBACK DriverTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (Driver* d = driver()) bvdrv::queueWatchTick(*d);
}
}  // extern "C"
