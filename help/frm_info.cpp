#include "help/frm_info.h"

#include "help/help_picture_view.h"

#include <utility>

namespace help {

// The picture comes first, so the Close button lies above it.
FrmInfo::FrmInfo(std::function<void(ui::Form&)> closeClicked)
    : ui::Form(QStringLiteral("Help"), 5205, 5970, QAccessible::Dialog),
      picture(*new HelpPictureView(*this)),
      Command1(*new ui::CommandButton(*this, 3720, 5235, 1080, 405, QStringLiteral("Close"))) {
    // Where the picture does not reach, the window shows the button face.
    setBackgroundRole(QPalette::Button);
    // The picture is all the window has to say: a screen reader reads the window's description
    // as the window opens, at start-up and at every F1.
    setAccessibleDescription(picture.accessibleDescription());
    Command1.onClick([this, clicked = std::move(closeClicked)] { clicked(*this); });
    Command1.setFocus();
}

} // namespace help
