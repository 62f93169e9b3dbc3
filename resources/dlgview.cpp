// DLGVIEW.EXE DLG_NAME [out.bmp]: opens a dialog template of VELMRES.DLL (looked for next
// to this program) for the people who work on the dialogs. Without out.bmp the dialog is
// shown until it is closed; with out.bmp a picture of it is saved and the program ends.
// The arrow buttons of the username-algorithm dialog are drawn from their bitmaps, as the
// program draws them; every other control shows what its template gives it.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "resource.h"

namespace {

// One owner-drawn arrow button: its control id, and whether it takes the up or the down bitmaps.
struct Arrow {
  int id;
  bool up;
};

// Twelve entries: the up and down buttons of the six counters of the username-algorithm dialog.
const Arrow kArrows[] = {
    {IDC_ALG_FIRSTCHARS_UP, true},   {IDC_ALG_FIRSTCHARS_DOWN, false},
    {IDC_ALG_MIDDLECHARS_UP, true},  {IDC_ALG_MIDDLECHARS_DOWN, false},
    {IDC_ALG_LASTCHARS_UP, true},    {IDC_ALG_LASTCHARS_DOWN, false},
    {IDC_ALG_FIRSTORDER_UP, true},   {IDC_ALG_FIRSTORDER_DOWN, false},
    {IDC_ALG_MIDDLEORDER_UP, true},  {IDC_ALG_MIDDLEORDER_DOWN, false},
    {IDC_ALG_LASTORDER_UP, true},    {IDC_ALG_LASTORDER_DOWN, false},
};

// Shared with viewProc through DWLP_USER. lib is the loaded VELMRES.DLL that the bitmaps come
// from; modal decides how close ends the dialog.
struct ViewState {
  HMODULE lib = nullptr;
  bool modal = false;
};

// Controls whose id is not in kArrows, and arrows whose bitmap fails to load, are left undrawn.
// The bitmap is loaded for each paint, stretched to fill the button whatever its size (for example
// 16x16 into 20x14), and deleted again.
void drawArrow(const ViewState& view, const DRAWITEMSTRUCT& item) {
  for (const Arrow& a : kArrows) {
    if (static_cast<int>(item.CtlID) != a.id) continue;
    bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const char* name = a.up ? (pressed ? BMP_UPARROW_H : BMP_UPARROW)
                            : (pressed ? BMP_DOWNARROW_H : BMP_DOWNARROW);
    HBITMAP bitmap = LoadBitmapA(view.lib, name);
    if (bitmap == nullptr) return;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(item.hDC);
    // The old object is put back before DeleteDC, so the bitmap is no longer selected when it is
    // deleted.
    HGDIOBJ old = SelectObject(mem, bitmap);
    const RECT& r = item.rcItem;
    SetStretchBltMode(item.hDC, COLORONCOLOR);
    StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0,
               bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    return;
  }
}

// A dialog from DialogBoxParamA must end with EndDialog for that call to return; a modeless one
// from CreateDialogParamA is destroyed.
void close(HWND dlg, const ViewState& view, int result) {
  if (view.modal) {
    EndDialog(dlg, result);
  } else {
    DestroyWindow(dlg);
  }
}

// The ViewState pointer arrives as lParam of WM_INITDIALOG and is stored in DWLP_USER. Messages
// handled before that read null, hence the null checks.
INT_PTR CALLBACK viewProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  auto view = reinterpret_cast<const ViewState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      return TRUE;
    case WM_DRAWITEM:
      if (view != nullptr) drawArrow(*view, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // Only OK and Cancel close the dialog; the button id becomes the result.
      if (view != nullptr && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        close(dlg, *view, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      if (view != nullptr) close(dlg, *view, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

// Keeps the program path up to its last slash or backslash and appends file, so
// C:\TOOLS\DLGVIEW.EXE gives C:\TOOLS\VELMRES.DLL. With no separator, npos plus 1 wraps to 0 and
// file alone is returned.
std::string besideThisProgram(const char* file) {
  char exe[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path(exe, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + file;
}

// Lets the window system paint everything that is pending.
void settle(HWND hwnd) {
  // Twenty rounds, each draining the queue, forcing a repaint of all children, flushing batched
  // GDI calls and sleeping 25 ms: at least half a second.
  for (int round = 0; round < 20; ++round) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    Sleep(25);
  }
}

// Writes an uncompressed 24-bit file; GetDIBits converts the bitmap's pixels to that format.
bool writeBitmapFile(const char* path, HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, as bitmap files are
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // Each row is padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded up to
  // 304.
  DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  info.biSizeImage = stride * static_cast<DWORD>(height);
  std::vector<BYTE> bits(info.biSizeImage);
  if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(),
                 reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS))
    return false;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  // The pixels follow the two headers directly, since a 24-bit image has no palette.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  // The unique_ptr closes the file on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path, "wb"), std::fclose);
  if (!out) return false;
  return std::fwrite(&file, sizeof file, 1, out.get()) == 1 &&
         std::fwrite(&info, sizeof info, 1, out.get()) == 1 &&
         std::fwrite(bits.data(), 1, bits.size(), out.get()) == bits.size();
}

// Copies the dialog, frame and caption included, from the screen.
bool savePicture(HWND dlg, const char* path) {
  // The dialog's rectangle is copied from the screen DC, so whatever lies on top of it would be
  // captured; main shows it topmost and lets it settle first.
  RECT r;
  GetWindowRect(dlg, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // The bitmap is deselected before writeBitmapFile, because GetDIBits needs a bitmap that is not
  // selected into a DC.
  SelectObject(mem, old);
  bool ok = writeBitmapFile(path, mem, bitmap, width, height);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace

// With only a dialog name the dialog is shown modally; an output name saves a picture instead.
// Exit status is 2 for bad usage and 1 for any failure.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: DLGVIEW DLG_NAME [out.bmp]\n");
    return 2;
  }
  ViewState view;
  std::string libPath = besideThisProgram("VELMRES.DLL");
  view.lib = LoadLibraryA(libPath.c_str());
  if (view.lib == nullptr) {
    std::fprintf(stderr, "DLGVIEW: cannot load %s\n", libPath.c_str());
    return 1;
  }
  int status = 0;
  if (argc == 2) {
    view.modal = true;
    // DialogBoxParamA returns -1 when the dialog cannot be created; otherwise it returns once
    // close calls EndDialog.
    if (DialogBoxParamA(view.lib, argv[1], nullptr, viewProc,
                        reinterpret_cast<LPARAM>(&view)) == -1) {
      std::fprintf(stderr, "DLGVIEW: no dialog %s in VELMRES.DLL\n", argv[1]);
      status = 1;
    }
  } else {
    HWND dlg = CreateDialogParamA(view.lib, argv[1], nullptr, viewProc,
                                  reinterpret_cast<LPARAM>(&view));
    if (dlg == nullptr) {
      std::fprintf(stderr, "DLGVIEW: no dialog %s in VELMRES.DLL\n", argv[1]);
      status = 1;
    } else {
      // The dialog is made topmost at 8,8 and shown, so nothing covers it when the screen is
      // copied.
      SetWindowPos(dlg, HWND_TOPMOST, 8, 8, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
      settle(dlg);
      if (!savePicture(dlg, argv[2])) {
        std::fprintf(stderr, "DLGVIEW: cannot write %s\n", argv[2]);
        status = 1;
      }
      DestroyWindow(dlg);
    }
  }
  // The library is freed only after the dialog is gone, since drawArrow loads bitmaps from it
  // while painting.
  FreeLibrary(view.lib);
  return status;
}
