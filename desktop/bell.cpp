#include "desktop/bell.h"

#include <QApplication>

#include <canberra.h>
#include <dlfcn.h>

namespace desktop {

// The desktop's sound-theme library, libcanberra, opened at run time.
class SoundTheme {
public:
    SoundTheme() {
        void* library = dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            return;
        }
        create_ = reinterpret_cast<Create>(dlsym(library, "ca_context_create"));
        play_ = reinterpret_cast<Play>(dlsym(library, "ca_context_play"));
        destroy_ = reinterpret_cast<Destroy>(dlsym(library, "ca_context_destroy"));
        if (create_ == nullptr || play_ == nullptr || destroy_ == nullptr ||
            create_(&context_) != CA_SUCCESS) {
            context_ = nullptr;
        }
    }
    // The library, once loaded, stays loaded for the rest of the process: it and the sound
    // server's client libraries it brings in keep allocations of their own from their first
    // use, which unloading them would strand.
    ~SoundTheme() {
        if (context_ != nullptr) {
            destroy_(context_);
        }
    }
    SoundTheme(const SoundTheme&) = delete;
    SoundTheme& operator=(const SoundTheme&) = delete;

    bool playBell() {
        return context_ != nullptr &&
               play_(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                     "Extra chance", nullptr) == CA_SUCCESS;
    }

private:
    using Create = int (*)(ca_context**);
    using Play = int (*)(ca_context*, std::uint32_t, ...);
    using Destroy = int (*)(ca_context*);

    Create create_ = nullptr;
    Play play_ = nullptr;
    Destroy destroy_ = nullptr;
    ca_context* context_ = nullptr;
};

Bell::Bell() = default;
Bell::~Bell() = default;

void Bell::ring() {
    if (!theme_) {
        theme_ = std::make_unique<SoundTheme>();
    }
    if (!theme_->playBell()) {
        QApplication::beep();
    }
}

} // namespace desktop
