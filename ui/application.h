#pragma once

namespace ui {

// Settings the windows rely on; call once the application object exists.
void prepareApplication();

} // namespace ui
