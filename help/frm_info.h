#pragma once

#include "ui/command_button.h"
#include "ui/form.h"

#include <functional>

namespace help {

class HelpPictureView;

// The help window: the help picture and a Close button. It is built afresh at every showing
// and destroyed when it closes. To a screen reader it is a dialog.
class FrmInfo final : public ui::Form {
public:
    // closeClicked: what the Close button does (the startup module's Command1_Click); it is
    // given this window.
    explicit FrmInfo(std::function<void(ui::Form&)> closeClicked);

    HelpPictureView& picture;
    ui::CommandButton& Command1;
};

} // namespace help
