#pragma once

#include "ui/form.h"

#include <functional>
#include <memory>
#include <utility>

namespace ui {

// Holds a window that is created on first use: naming it when it does not exist builds it and
// runs its load handler before the caller goes on.
template <class F>
class FormSlot {
public:
    explicit FormSlot(std::function<std::unique_ptr<F>()> make) : make_(std::move(make)) {}

    F& operator()() {
        if (!exists()) {
            form_ = make_();
            form_->load();
        }
        return *form_;
    }

    bool exists() const { return form_ != nullptr && form_->isLoaded(); }

private:
    std::function<std::unique_ptr<F>()> make_;
    std::unique_ptr<F> form_;
};

} // namespace ui
