// The driver's dialog and hook procedures, exported by ordinal.
#pragma once

#include <windows.h>

#include <string>

namespace bvdrv {
namespace win {

// NOLOAD: the text shown and the state of "Disable warning when network not running".
struct NoLoadState {
  std::string text;
  bool disable;
};

}  // namespace win
}  // namespace bvdrv

extern "C" {
INT_PTR CALLBACK NOLOADDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ATTACHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DETACHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
extern "C" {
INT_PTR CALLBACK RESTOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ATTACHMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PERMDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
