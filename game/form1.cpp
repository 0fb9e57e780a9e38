#include "game/form1.h"

#include <utility>

namespace game {

Form1::Form1(HelpLink help)
    : ui::Form(QString::fromUtf8(form1Caption), form1ClientWidth, form1ClientHeight),
      Form1Layout(static_cast<QWidget&>(*this)), help_(std::move(help)) {
    Timer1.onTimer([this] { Timer1_Timer(); });
    // Timer2 runs no code, so it gets no handler and is never armed.
}

} // namespace game
