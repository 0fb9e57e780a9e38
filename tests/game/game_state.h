#pragma once

#include "game/form1.h"
#include "support/fake_services.h"
#include "ui/services.h"

#include <map>
#include <set>
#include <string>

namespace game_testing {

// Everything a player or a handler can see of a game, one named entry per property:
// "wall(3).top", "myself.fillColor", "zOrder", "chances", "lblScore" and so on. Comparing two
// of them tells which properties a handler changed.
using State = std::map<std::string, std::string>;

State stateOf(const game::Form1& form);
// The names whose values differ between the two states.
std::set<std::string> changedBetween(const State& before, const State& after);

// The names of the ceiling Heights, wall(0).height … wall(15).height.
std::set<std::string> ceilingHeights();

// A game on its own fake services, for runs that must start from the same state as another.
// Only one may exist at a time: it puts its services in place for its lifetime.
struct SeparateGame {
    SeparateGame() { form.load(); }

    testing_support::FakeServices fake;
    ui::ScopedServices scoped{fake};
    ui::Integer savedinterval;
    int helpShown = 0;
    game::Form1 form{game::HelpLink{savedinterval, [this] { ++helpShown; }}};
};

} // namespace game_testing
