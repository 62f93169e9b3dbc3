// The one way every program of the system shows a message box: the text and caption are
// texts of the string table, named by their ids (IDS_...); a name, path or number that
// belongs to the message is joined to the text by the caller.
#pragma once

#include <string>

#include "ui.h"

namespace velm {

// The answer a box gives when it cannot be shown or nobody answers: OK for an OK box,
// No for Yes/No, else Cancel. Never a Yes the user did not give.
MbAnswer cautiousAnswer(MbButtons buttons);

// Shows text `textId` (or the text `text`) captioned with text `captionId` (0: the
// platform's own caption) on `boxes`. Without boxes (null) nothing is shown and the
// cautious answer comes back.
MbAnswer messageBox(MessageBoxes* boxes, int textId, int captionId, MbIcon icon,
                    MbButtons buttons = MbButtons::Ok);
MbAnswer messageBox(MessageBoxes* boxes, const std::string& text, int captionId, MbIcon icon,
                    MbButtons buttons = MbButtons::Ok);

}  // namespace velm
