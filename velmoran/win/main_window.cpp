/*
 * The main window's procedure, its creation and message loop, and the table that maps each dialog
 * of the command layer to the Win32 code that runs it. WM_CREATE allocates a MainWindowData for
 * the params passed through CreateWindowA and stores it in GWLP_USERDATA. Every later handler
 * reads it back through dataOf, and WM_NCDESTROY frees it. The same record serves as the
 * MainWindowActions that menu commands and dialogs call back into. win32Dialogs keeps a pointer to
 * the params, so they must outlive every dialog opened through the table.
 */
#include "main_window.h"

#include <functional>

#include "add_dialogs.h"
#include "entry_dialogs.h"
#include "help_window.h"
#include "iniparse.h"
#include "myio_dialog.h"
#include "other_dialogs.h"
#include "progress_dialog.h"
#include "resource.h"
#include "restriction_pages.h"
#include "selcrit_dialogs.h"
#include "startup.h"
#include "templ_dialog.h"
#include "useralg_dialog.h"
#include "viewlist_dialog.h"
#include "win32_boxes.h"

namespace velm::win {
namespace {

// The window's own records: its parameters and the background picture in a memory
// context (the old picture is put back before the context goes).
struct MainWindowData : forms::MainWindowActions {
  // WinMain's parameters, taken from lpCreateParams at WM_CREATE; not owned here.
  MainWindowParams* params = nullptr;
  HWND window = nullptr;
  // Memory context holding the picture; it stays null when the bitmap did not load, and paint then
  // draws nothing but the class background.
  HDC memory = nullptr;
  HBITMAP picture = nullptr;
  // The bitmap the memory context held before the picture was selected; destroy selects it back
  // before DeleteDC.
  HGDIOBJ oldPicture = nullptr;
  int pictureWidth = 0;
  int pictureHeight = 0;

  // Posted rather than sent, so the close runs through close() after the current command has
  // returned.
  void closeWindow() override { PostMessageA(window, WM_CLOSE, 0, 0); }
  void setCaption(const std::string& caption) override {
    SetWindowTextA(window, caption.c_str());
  }
  void startProgram(const std::string& commandLine) override {
    startProgramShown(commandLine);  // without waiting; nothing comes back
  }
  void showHelp(int context) override { showHelpTopic(window, context); }
};

// Null for any message before WM_CREATE stores the pointer and after WM_NCDESTROY clears it; every
// handler checks for that.
MainWindowData* dataOf(HWND hWnd) {
  return reinterpret_cast<MainWindowData*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
}

// Keeps a coordinate within int16_t range for the settings record: a left edge of -40000 is stored
// as -32768, and 70000 as 32767.
int16_t clampToInt16(LONG v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

LRESULT onCreate(HWND hWnd, LPARAM lParam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  auto* data = new MainWindowData;  // freed at WM_NCDESTROY
  data->params = static_cast<MainWindowParams*>(create->lpCreateParams);
  // Set here, before CreateWindowA returns, so dialogOwner and the table's withContext find the
  // window from the first message on.
  data->params->window = hWnd;
  data->window = hWnd;
  SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
  const INISTRUCTURE& ini = data->params->state.iniStruct;
  // MoveWindow sends WM_MOVE and WM_SIZE, which now reach rememberPlacement because the data
  // pointer is already stored.
  MoveWindow(hWnd, ini.left, ini.top, ini.width, ini.height, TRUE);
  data->picture = LoadBitmapA(data->params->resources, BMP_DEMOBACK);
  if (data->picture != nullptr) {
    // The screen context is only needed to make a compatible memory context and is released at
    // once.
    HDC screen = GetDC(hWnd);
    data->memory = CreateCompatibleDC(screen);
    ReleaseDC(hWnd, screen);
    data->oldPicture = SelectObject(data->memory, data->picture);
    BITMAP info{};
    GetObjectA(data->picture, sizeof info, &info);
    data->pictureWidth = info.bmWidth;
    data->pictureHeight = info.bmHeight;
  }
  return 0;
}

// Move and size: the outer rectangle into the settings record. A minimised window's
// rectangle lies off the screen and is not kept.
void rememberPlacement(HWND hWnd) {
  MainWindowData* data = dataOf(hWnd);
  // A move or size message that arrives before WM_CREATE finds no data and is ignored.
  if (data == nullptr || IsIconic(hWnd)) return;
  RECT r{};
  if (!GetWindowRect(hWnd, &r)) return;
  INISTRUCTURE& ini = data->params->state.iniStruct;
  ini.left = clampToInt16(r.left);
  ini.top = clampToInt16(r.top);
  // Width and height come from the outer rectangle: left 100 and right 900 give a width of 800.
  ini.width = clampToInt16(r.right - r.left);
  ini.height = clampToInt16(r.bottom - r.top);
}

void paint(HWND hWnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hWnd, &ps);
  MainWindowData* data = dataOf(hWnd);
  if (data != nullptr && data->memory != nullptr) {
    RECT client{};
    GetClientRect(hWnd, &client);
    // Centred, unscaled; the offsets are cut toward zero as the division does.
    const int x = (client.right - data->pictureWidth) / 2;
    // Example: a client area 601 wide and a picture 200 wide give x = 200; a picture wider than
    // the client area gives a negative offset and is cropped on both sides.
    const int y = (client.bottom - data->pictureHeight) / 2;
    BitBlt(dc, x, y, data->pictureWidth, data->pictureHeight, data->memory, 0, 0, SRCCOPY);
  }
  EndPaint(hWnd, &ps);
}

// The placement is taken while the window still exists, then the whole settings record is written;
// without data nothing is saved, but the help window is still closed and the window destroyed.
void close(HWND hWnd) {
  MainWindowData* data = dataOf(hWnd);
  if (data != nullptr) {
    rememberPlacement(hWnd);
    const VelmoranState& state = data->params->state;
    saveINIStructure(state.iniStruct, state.iniFileName);
  }
  closeHelp();
  DestroyWindow(hWnd);
}

void destroy(HWND hWnd) {
  MainWindowData* data = dataOf(hWnd);
  if (data != nullptr && data->memory != nullptr) {
    SelectObject(data->memory, data->oldPicture);
    DeleteDC(data->memory);
    data->memory = nullptr;
  }
  if (data != nullptr && data->picture != nullptr) {
    DeleteObject(data->picture);
    data->picture = nullptr;
  }
  // Ends runMessageLoop, which returns this 0 from the WM_QUIT message.
  PostQuitMessage(0);
}

void command(HWND hWnd, int id) {
  MainWindowData* data = dataOf(hWnd);
  if (data == nullptr) return;
  // A fresh context for each command, from the shared main state, the dialog table and this
  // window's actions.
  forms::CommandContext ctx{data->params->main, data->params->dialogs, *data};
  forms::runMenuCommand(ctx, id);
}

}  // namespace

LRESULT CALLBACK WNDPROC_MAIN(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return onCreate(hWnd, lParam);
    case WM_MOVE:
    case WM_SIZE: rememberPlacement(hWnd); return 0;
    case WM_PAINT: paint(hWnd); return 0;
    // LOWORD carries the id for menu items and accelerators alike; the notification code in the
    // high word is dropped.
    case WM_COMMAND: command(hWnd, LOWORD(wParam)); return 0;
    case WM_CLOSE: close(hWnd); return 0;
    case WM_DESTROY: destroy(hWnd); return 0;
    case WM_NCDESTROY:
      // Last message the window gets; the pointer is cleared so nothing reads the freed record.
      delete dataOf(hWnd);
      SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
      return 0;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
  }
}

// Matches by class name only, whatever the caption.
HWND findRunningInstance() { return FindWindowA(kAppName, nullptr); }

bool registerMainWindowClass(HINSTANCE instance, HMODULE resources) {
  WNDCLASSA wc{};
  // Both redraw flags repaint the whole client area on every resize, which the centred picture
  // needs.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = WNDPROC_MAIN;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(resources, ICON_DEMOICON);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // The system-colour convention: a colour index plus one stands for that colour's brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kAppName;
  return RegisterClassA(&wc) != 0;
}

HWND createMainWindow(HINSTANCE instance, MainWindowParams& params, const std::string& caption) {
  const INISTRUCTURE& ini = params.state.iniStruct;
  // The address of params becomes lpCreateParams, read by onCreate.
  HWND hWnd = CreateWindowA(kAppName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            ini.left, ini.top, ini.width, ini.height, nullptr, nullptr, instance,
                            &params);
  if (hWnd == nullptr) return nullptr;
  // The menu comes from the resource module, not from the instance; without it the window runs
  // with no menu.
  HMENU menu = LoadMenuA(params.resources, MENU_DEMOMENU);
  if (menu != nullptr) SetMenu(hWnd, menu);
  return hWnd;
}

int runMessageLoop(HWND window, HACCEL accelerators) {
  MSG msg;
  BOOL got;
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
    // GetMessageA returns -1 on failure and 0 on WM_QUIT, whose wParam is the exit code returned
    // below.
    if (got == -1) return -1;
    // The main window's keys act in the main window only (Alt+F4 in the help window
    // closes the help window, not the program).
    const bool mine = msg.hwnd != nullptr && GetAncestor(msg.hwnd, GA_ROOT) == window;
    if (mine && accelerators != nullptr && TranslateAcceleratorA(window, accelerators, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

HWND dialogOwner(const MainWindowParams& params) {
  HWND active = GetActiveWindow();
  // A disabled active window is skipped, and so is an active window of another thread, so the
  // owner is always a window this thread can use.
  if (active != nullptr && IsWindowEnabled(active) &&
      GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId())
    return active;
  return params.window;
}

// Each entry opens its dialog by calling dialogOwner at that moment, not when the table is built;
// entries not set here stay empty.
forms::DialogTable win32Dialogs(MainWindowParams& params) {
  using forms::Dialog;
  forms::DialogTable table;
  HMODULE lib = params.resources;
  MainWindowParams* p = &params;
  // The progress and adding dialogs report a bool, turned into the table's 1 or 0.
  table[static_cast<int>(Dialog::Status)] = [lib, p](forms::MainWindowState& m) {
    return runProgressDialog(lib, dialogOwner(*p), m.state, ProgressDialog::Status) ? 1 : 0;
  };
  table[static_cast<int>(Dialog::FileOpen)] = [lib, p](forms::MainWindowState& m) {
    return runFileDialog(lib, dialogOwner(*p), m, FileDialogKind::Open);
  };
  table[static_cast<int>(Dialog::FileSave)] = [lib, p](forms::MainWindowState& m) {
    return runFileDialog(lib, dialogOwner(*p), m, FileDialogKind::Save);
  };
  table[static_cast<int>(Dialog::Viewer)] = [lib, p](forms::MainWindowState& m) {
    return runViewListDialog(lib, dialogOwner(*p), m);
  };
  // The dialogs that open others through the table work with the commands' context.
  auto withContext = [p](forms::MainWindowState& m, auto run) -> int {
    // Before the main window exists, or after its data is gone, these dialogs return 0 without
    // opening.
    MainWindowData* data = p->window != nullptr ? dataOf(p->window) : nullptr;
    if (data == nullptr) return 0;
    forms::CommandContext ctx{m, p->dialogs, *data};
    return run(ctx);
  };
  table[static_cast<int>(Dialog::TemplateList)] = [lib, p, withContext](forms::MainWindowState& m) {
    return withContext(m, [&](forms::CommandContext& ctx) {
      return runTemplateListDialog(lib, dialogOwner(*p), ctx);
    });
  };
  table[static_cast<int>(Dialog::Restrictions)] = [lib, p, withContext](forms::MainWindowState& m) {
    return withContext(m, [&](forms::CommandContext& ctx) {
      return runRestrictionPages(lib, dialogOwner(*p), ctx);
    });
  };
  table[static_cast<int>(Dialog::SelectTemplate)] = [lib, p](forms::MainWindowState& m) {
    return runSelectTemplateDialog(lib, dialogOwner(*p), m);
  };
  // The selection and restriction-entry dialogs: owned by the window that opens them,
  // opening their own next dialogs through this table.
  auto host = [lib, p](forms::MainWindowState& m) {
    DialogHost h;
    h.resources = lib;
    h.owner = dialogOwner(*p);
    h.main = &m;
    h.table = &p->dialogs;
    return h;
  };
  // The table is captured by reference only while registering; each stored entry copies host and
  // the open function and keeps no reference to the local table.
  auto entry = [&table, host](Dialog d, std::function<int(const DialogHost&)> open) {
    table[static_cast<std::size_t>(d)] = [host, open](forms::MainWindowState& m) { return open(host(m)); };
  };
  entry(Dialog::Sure, runSureDialog);
  entry(Dialog::Group, runGroupDialog);
  entry(Dialog::Today, [](const DialogHost& h) { return runDateDialog(h, forms::DateDialog::Today); });
  entry(Dialog::Expiration, [](const DialogHost& h) { return runDateDialog(h, forms::DateDialog::Expiration); });
  entry(Dialog::Login, [](const DialogHost& h) { return runDateDialog(h, forms::DateDialog::Login); });
  entry(Dialog::SelectUser, runSelectUserDialog);
  entry(Dialog::RestrictionChoice, runRestrictionChoiceDialog);
  entry(Dialog::ChangePassword, runChangePasswordDialog);
  entry(Dialog::Groups, runGroupsDialog);
  entry(Dialog::NewGroup, [](const DialogHost& h) {
    std::string created;
    // The created name is dropped; through the table only the 1 or 0 result comes back.
    return runNewGroupDialog(h, created);
  });
  entry(Dialog::Volumes, runVolumesDialog);
  entry(Dialog::HomeDirectory, runHomeDialog);
  entry(Dialog::LoginScript, [](const DialogHost& h) { return runPathDialog(h, forms::PathDialog::LoginScript); });
  entry(Dialog::BatchFile, [](const DialogHost& h) { return runPathDialog(h, forms::PathDialog::BatchFile); });
  table[static_cast<int>(Dialog::AddUser)] = [lib, p](forms::MainWindowState& m) {
    // The add dialogs get the dialog table to open further dialogs themselves.
    return runAddUserDialog(lib, dialogOwner(*p), m, p->dialogs, AddDialogKind::List);
  };
  table[static_cast<int>(Dialog::AddUserIndividual)] = [lib, p](forms::MainWindowState& m) {
    return runAddUserDialog(lib, dialogOwner(*p), m, p->dialogs, AddDialogKind::Individual);
  };
  table[static_cast<int>(Dialog::AddingProgress)] = [lib, p](forms::MainWindowState& m) {
    return runAddingProgressDialog(lib, dialogOwner(*p), m.state) ? 1 : 0;
  };
  table[static_cast<int>(Dialog::UserAlgorithm)] = [lib, p](forms::MainWindowState& m) {
    return runUserAlgorithmDialog(lib, dialogOwner(*p), m);
  };
  table[static_cast<int>(Dialog::Server)] = [lib, p](forms::MainWindowState& m) {
    return runServerDialog(lib, dialogOwner(*p), m);
  };
  table[static_cast<int>(Dialog::Pellixor)] = [lib, p](forms::MainWindowState& m) {
    return runPellixorDialog(lib, dialogOwner(*p), m, p->dialogs);
  };
  // About needs no state, only its owner.
  table[static_cast<int>(Dialog::About)] = [lib, p](forms::MainWindowState&) {
    return runAboutDialog(lib, dialogOwner(*p));
  };
  return table;
}

}  // namespace velm::win
