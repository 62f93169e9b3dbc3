/*
 * Shows a message box by text id or by text; without boxes it gives the cautious answer.
 */
#include "msgbox.h"

#include "texts.h"

namespace velm {

MbAnswer cautiousAnswer(MbButtons buttons) {
  switch (buttons) {
    case MbButtons::Ok: return MbAnswer::Ok;
    case MbButtons::YesNo: return MbAnswer::No;
    case MbButtons::OkCancel:
    case MbButtons::YesNoCancel: return MbAnswer::Cancel;
  }
  // Reached only for a value outside the enumeration.
  return MbAnswer::Cancel;
}

MbAnswer messageBox(MessageBoxes* boxes, const std::string& text, int captionId, MbIcon icon,
                    MbButtons buttons) {
  if (boxes == nullptr) return cautiousAnswer(buttons);
  // Caption id 0 gives an empty caption.
  const std::string caption = captionId != 0 ? loadText(captionId) : std::string();
  return boxes->show(text, caption, icon, buttons);
}

MbAnswer messageBox(MessageBoxes* boxes, int textId, int captionId, MbIcon icon,
                    MbButtons buttons) {
  return messageBox(boxes, loadText(textId), captionId, icon, buttons);
}

}  // namespace velm
