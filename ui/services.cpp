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

ScopedServices::ScopedServices(Services& replacement) : previous_(current()) {
    current() = &replacement;
}

ScopedServices::~ScopedServices() {
    current() = previous_;
}

} // namespace ui
