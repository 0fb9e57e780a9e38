#include "ui/bell.h"

#include <QApplication>

#include <canberra.h>

#include <memory>

namespace ui {

namespace {

struct ContextDeleter {
    void operator()(ca_context* context) const { ca_context_destroy(context); }
};
using Context = std::unique_ptr<ca_context, ContextDeleter>;

// Opened at the first beep, not at start-up: most games never reach one before the player
// has seen the game window.
ca_context* soundTheme() {
    static const Context context = [] {
        ca_context* raw = nullptr;
        if (ca_context_create(&raw) != CA_SUCCESS) {
            return Context();
        }
        return Context(raw);
    }();
    return context.get();
}

} // namespace

void ringBell() {
    ca_context* context = soundTheme();
    if (context != nullptr &&
        ca_context_play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                        "Extra chance", nullptr) == CA_SUCCESS) {
        return;
    }
    QApplication::beep();
}

} // namespace ui
