/*
 * Holds a control array's shapes by 16-bit index, adding a copy of element 0 to the frame for each
 * newly loaded index.
 */
#include "ui/control_array.h"

#include "ui/frame.h"

namespace ui {

ControlArray::ControlArray(Frame& frame, Shape& element0) : frame_(frame) {
    elements_.emplace(0, &element0);
}

Shape& ControlArray::operator()(Long index) const {
    const auto it = elements_.find(checkedIndex(index));
    if (it == elements_.end()) {
        throw RunTimeError(ErrorCode::ElementNotLoaded);
    }
    return *it->second;
}

void ControlArray::load(Long index) {
    const std::int16_t i = checkedIndex(index);
    // Loading an index that is already loaded, including 0, is a run-time error.
    if (elements_.contains(i)) {
        throw RunTimeError(ErrorCode::ElementAlreadyLoaded);
    }
    // Element 0 is always in the map: the constructor puts it there and nothing here removes it.
    Shape& element = frame_.add<Shape>(*elements_.at(0));
    element.setVisible(false);
    elements_.emplace(i, &element);
}

bool ControlArray::isLoaded(Long index) const {
    return elements_.contains(checkedIndex(index));
}

} // namespace ui
