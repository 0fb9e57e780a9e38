#pragma once

#include "ui/numbers.h"
#include "ui/shape.h"

#include <cstdint>
#include <map>

namespace ui {

class Frame;

// A control array of shapes. Element 0 comes from the window's design; loading element i makes
// a copy of element 0 that stays invisible until it is made visible. Indices are 16-bit signed.
class ControlArray {
public:
    ControlArray(Frame& frame, Shape& element0);

    // The element at an index; an index out of the 16-bit range is an Overflow, an element
    // that is not loaded a run-time error.
    Shape& operator()(Long index) const;
    void load(Long index);
    bool isLoaded(Long index) const;

private:
    static std::int16_t checkedIndex(Long index) { return Integer::from(index).value(); }

    Frame& frame_;
    std::map<std::int16_t, Shape*> elements_;
};

} // namespace ui
