/*
 * A static pointer picks the services in use. It points at the desktop implementation until
 * ScopedServices swaps it.
 */
#include "ui/services.h"

#include "ui/desktop_services.h"

namespace ui {

namespace {

Services*& current() {
    static ui::DesktopServices desktop;
    static Services* inUse = &desktop;
    return inUse;
}

} // namespace

Services& services() {
    return *current();
}

ScopedServices::ScopedServices(Services& replacement) : ScopedInPlace(current(), replacement) {
}

} // namespace ui
