#include "ui/random.h"

#include <chrono>

namespace ui {

namespace {

// SplitMix64: a fast generator with a 64-bit state whose outputs pass the usual statistical
// batteries; plenty for games.
std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

} // namespace

void RandomGenerator::randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    reseed(static_cast<std::uint64_t>(std::chrono::nanoseconds(now).count()));
}

void RandomGenerator::reseed(std::uint64_t seed) {
    // Mixing keeps consecutive clock readings from giving related sequences.
    state_ ^= seed;
    state_ = splitMix64(state_);
}

float RandomGenerator::next() {
    constexpr float twoToThe24 = 16777216.0F;
    return static_cast<float>(splitMix64(state_) >> 40) / twoToThe24;
}

} // namespace ui
