#include "help/module1.h"

#include "help/frm_info.h"

#include <memory>

namespace help {

Module1::Module1()
    : form1_([this] {
          return std::make_unique<game::Form1>(
              game::HelpLink{savedinterval, [this] { showFrmInfo(); }});
      }) {
}

// The help window first, on its own; the game window once it has closed, however it was
// closed.
void Module1::Main() {
    showFrmInfo();
    Form1().show();
}

void Module1::showFrmInfo() {
    FrmInfo frmInfo([this](ui::Form& me) { Command1_Click(me); });
    frmInfo.showModal();
}

// Resumes the tick at the interval it had before the pause (1000 ms when there was none). At
// the first Close, naming the game window's timer is what creates the game window.
void Module1::Command1_Click(ui::Form& frmInfo) {
    if (savedinterval == 0) {
        savedinterval = 1000;
    }
    Form1().Timer1.setInterval(savedinterval);
    frmInfo.unload();
}

} // namespace help
