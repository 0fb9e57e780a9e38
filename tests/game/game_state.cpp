/*
 * Turns a Form1 into a flat map of property names to printed values, so that tests can take one
 * snapshot before a handler runs and one after, and compare them. Each loaded wall element and the
 * box give the same seven shape entries. The stacking becomes a single string of names, back to
 * front. The counters, the timers and the two status captions follow as single entries.
 * changedBetween compares two snapshots key by key, and ceilingHeights names the entries a scroll
 * is expected to change.
 */
#include "game/game_state.h"

#include <QString>

#include <cstdio>

namespace game_testing {

namespace {

// Nine significant digits are enough to tell apart any two single-precision values, and %g drops
// trailing zeros, so 4205 prints as "4205" and 3620.5 as "3620.5".
std::string exact(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

void addShape(State& state, const std::string& name, const ui::Shape& shape) {
    state[name + ".left"] = exact(shape.left());
    state[name + ".top"] = exact(shape.top());
    state[name + ".width"] = exact(shape.width());
    state[name + ".height"] = exact(shape.height());
    state[name + ".visible"] = shape.visible() ? "true" : "false";
    state[name + ".fillColor"] = std::to_string(shape.fillColor().value());
    state[name + ".fillStyle"] = std::to_string(static_cast<int>(shape.fillStyle()));
}

std::string wallName(int index) {
    return "wall(" + std::to_string(index) + ")";
}

// Back to front, by name.
std::string stackingOf(const game::Form1& form) {
    std::map<const ui::Control*, std::string> names = {{&form.Image1, "Image1"},
                                                       {&form.myself, "myself"}};
    // Walls are named from index 0 up to the first index that is not loaded.
    for (int i = 0; form.wall.isLoaded(i); ++i) {
        names[&form.wall(i)] = wallName(i);
    }
    std::string order;
    for (const ui::Control* control : form.boundary.zOrder()) {
        // A control in the stacking that is neither Image1, the box nor a loaded wall prints as
        // "?", so the string still changes when such a control is added or moved.
        order += names.contains(control) ? names.at(control) : std::string("?");
        order += ' ';
    }
    return order;
}

} // namespace

State stateOf(const game::Form1& form) {
    State state;
    for (int i = 0; form.wall.isLoaded(i); ++i) {
        addShape(state, wallName(i), form.wall(i));
    }
    addShape(state, "myself", form.myself);
    state["zOrder"] = stackingOf(form);
    state["maxwalls"] = std::to_string(form.maxwalls.value());
    state["chances"] = std::to_string(form.chances.value());
    state["score"] = std::to_string(form.score.value());
    state["nextbonus"] = std::to_string(form.nextbonus.value());
    state["Timer1.interval"] = std::to_string(form.Timer1.interval().value());
    state["Timer1.active"] = form.Timer1.isActive() ? "true" : "false";
    state["Timer2.active"] = form.Timer2.isActive() ? "true" : "false";
    state["lblScore"] = form.lblScore.caption().toStdString();
    state["lblChances"] = form.lblChances.caption().toStdString();
    return state;
}

// A name present on only one side counts as changed, whether it was added or removed.
std::set<std::string> changedBetween(const State& before, const State& after) {
    std::set<std::string> changed;
    for (const auto& [name, value] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != value) {
            changed.insert(name);
        }
    }
    for (const auto& [name, value] : before) {
        if (!after.contains(name)) {
            changed.insert(name);
        }
    }
    return changed;
}

// Elements 0 to 15 are the ceiling columns; a tick changes their heights, so tests leave these
// entries out when they compare states.
std::set<std::string> ceilingHeights() {
    std::set<std::string> names;
    for (int c = 0; c <= 15; ++c) {
        names.insert(wallName(c) + ".height");
    }
    return names;
}

} // namespace game_testing
