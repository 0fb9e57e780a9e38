/*
 * Holds the one help::Module1 in a function-local static, so all benchmarks share a single game
 * window that gameWindow builds lazily and only closeGameWindow destroys.
 */
#include "bench_window.h"

#include "help/module1.h"

#include <memory>

namespace bench {

namespace {

std::unique_ptr<help::Module1>& module1() {
    static std::unique_ptr<help::Module1> module;
    return module;
}

} // namespace

game::Form1& gameWindow() {
    if (!module1()) {
        module1() = std::make_unique<help::Module1>();
        game::Form1& form = module1()->Form1();
        form.Timer1.setInterval(0);
        form.show();
    }
    return module1()->Form1();
}

void closeGameWindow() {
    module1().reset();
}

} // namespace bench
