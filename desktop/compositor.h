#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// The interfaces the Wayland compositor named by WAYLAND_DISPLAY offers (its registry's
// globals, such as "xdg_wm_base"), asked on a connection of this call's own; none where no
// compositor answers, or where the connection is one handed over by WAYLAND_SOCKET, which only
// Qt may take.
std::optional<std::vector<std::string>> compositorInterfaces();

// Whether a compositor that offers these interfaces draws its windows' title bars: one that
// offers server-side decorations (zxdg_decoration_manager_v1) does, at Qt's request; one that
// offers none leaves them to the program. Where the interfaces are unknown, Qt is left to find out.
bool compositorDrawsTitleBars(const std::optional<std::vector<std::string>>& interfaces);

} // namespace desktop
