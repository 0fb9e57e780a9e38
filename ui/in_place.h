#pragma once

namespace ui {

// Puts an object in place behind one of the runtime's seams for its own lifetime, and the one
// there before back as it goes: the runtime reaches the object through the seam's pointer.
template <class T>
class ScopedInPlace {
public:
    ScopedInPlace(T*& seam, T& replacement) : seam_(seam), previous_(seam) { seam_ = &replacement; }
    ~ScopedInPlace() { seam_ = previous_; }
    ScopedInPlace(const ScopedInPlace&) = delete;
    ScopedInPlace& operator=(const ScopedInPlace&) = delete;

private:
    T*& seam_;
    T* previous_;
};

} // namespace ui
