/*
 * Opens a separate, short-lived Wayland connection to list the names of the compositor's globals,
 * then looks in that list for the xdg decoration manager. The unique_ptr's deleter closes the
 * connection on every return. Withdrawals are ignored, because the list is read only once.
 */
#include "desktop/compositor.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace desktop {

namespace {

void announced(void* names, wl_registry* /*registry*/, std::uint32_t /*name*/,
               const char* interface, std::uint32_t /*version*/) {
    static_cast<std::vector<std::string>*>(names)->emplace_back(interface);
}

void withdrawn(void* /*names*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {
}

constexpr wl_registry_listener registryListener{announced, withdrawn};

struct Disconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

} // namespace

std::optional<std::vector<std::string>> compositorInterfaces() {
    if (std::getenv("WAYLAND_SOCKET") != nullptr) {
        return std::nullopt; // connecting would take the socket from Qt
    }
    const std::unique_ptr<wl_display, Disconnect> display(wl_display_connect(nullptr));
    if (!display) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &names);
    // The roundtrip makes the compositor announce its globals, which announced appends to names
    // before it returns. A negative result means the connection failed.
    const bool answered = wl_display_roundtrip(display.get()) >= 0;
    wl_registry_destroy(registry);
    if (!answered) {
        return std::nullopt;
    }
    return names;
}

bool compositorDrawsTitleBars(const std::optional<std::vector<std::string>>& interfaces) {
    // When the compositor could not be asked, it is taken to draw title bars.
    return !interfaces ||
           std::ranges::find(*interfaces, "zxdg_decoration_manager_v1") != interfaces->end();
}

} // namespace desktop
