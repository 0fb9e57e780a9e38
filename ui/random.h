#pragma once

#include <cstdint>

namespace ui {

// The program's random-number generator. It starts every run in the same state, so the
// numbers drawn before the first reseeding are the same on every run.
class RandomGenerator {
public:
    // Reseeds from the clock.
    void randomize();
    // Reseeds from a given value; randomize() uses it with the time.
    void reseed(std::uint64_t seed);
    // The next number, uniform in [0, 1): 24 random bits, so every value is exact in single
    // precision and 1.0 can never come out.
    float next();

private:
    std::uint64_t state_ = 0x4b6f727261766e65; // fixed start state
};

} // namespace ui
