#pragma once

#include "ui/command_button.h"
#include "ui/form.h"

#include <QImage>

#include <functional>

namespace help {

// The help window: the help picture and a Close button. It is built afresh at every showing
// and destroyed when it closes.
class FrmInfo final : public ui::Form {
public:
    // closeClicked: what the Close button does (the startup module's Command1_Click); it is
    // given this window. owner: the game window when the help window pauses the game.
    explicit FrmInfo(std::function<void(ui::Form&)> closeClicked, ui::Form* owner = nullptr);

    ui::CommandButton& Command1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_; // the help picture at the scale of the last paint (help_picture.h)
};

} // namespace help
