// The two user-interface services the portable core reaches: message boxes and the
// progress window. Each program gives its own side (Win32 dialogs, the terminal, or a
// recorder in tests); the core holds only non-owning pointers to them.
#pragma once

#include <string>

namespace velm {

enum class MbIcon { None, Information, Exclamation, Question, Stop };
enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MbAnswer { Ok, Cancel, Yes, No };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows `text` captioned `caption` and returns the button the user chose.
  virtual MbAnswer show(const std::string& text, const std::string& caption, MbIcon icon,
                        MbButtons buttons) = 0;
};

// The dialog that receives progress and error texts (`ghWnd`): controls 201..206.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void setItemText(int control, const std::string& text) = 0;
  virtual std::string itemText(int control) const = 0;
  // Takes every waiting message off the queue and dispatches it (repaints, Cancel).
  virtual void pump() = 0;
};

}  // namespace velm
