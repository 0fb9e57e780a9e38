/*
 * Builds and loads the fixture's game window; its help link counts each help request in helpShown,
 * then calls onHelp if one is set.
 */
#include "support/game_fixture.h"

namespace testing_support {

GameFixture::GameFixture() {
    form_ = std::make_unique<game::Form1>(game::HelpLink{savedinterval, [this] {
                                                             ++helpShown;
                                                             if (onHelp) {
                                                                 onHelp();
                                                             }
                                                         }});
    form_->load();
}

void press(game::Form1& form, int keyCode, int shift) {
    // The key handler takes its arguments by reference, so plain ints are wrapped in locals first.
    ui::Integer code = keyCode;
    ui::Integer state = shift;
    form.Form_KeyDown(code, state);
}

} // namespace testing_support
