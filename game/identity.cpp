#include "game/identity.h"

namespace game {

ui::ProgramInfo identity() {
    return {
        .name = "Korravane",
        .command = "korravane",
        // The launcher entry, icon and metainfo are named after it (assets/desktop/).
        .desktopFileName = KORRAVANE_APP_ID,
        .errorHeadline = "The game stopped because of an error.",
    };
}

} // namespace game
