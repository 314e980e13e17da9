#pragma once
// The run's one random generator, seeded once (--seed), so a run repeats exactly.

#include <cstdint>
#include <random>

namespace citybus {

class Random {
public:
    explicit Random(uint64_t seed = 1) : m_gen(seed), m_seed(seed) {}
    void seed(uint64_t s) {
        m_gen.seed(s);
        m_seed = s;
    }
    // The seed it was last given: a kit can seed a generator of its own from it without drawing
    // from this one, so adding the kit leaves every other draw of the run as it was.
    uint64_t initial_seed() const { return m_seed; }
    // Uniform integer in [min, max_exclusive); min when the range is empty.
    int range(int min, int max_exclusive) {
        if (max_exclusive <= min) return min;
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min);
        return static_cast<int>(min + static_cast<int64_t>(m_gen() % span));
    }
    // Uniform float in [min, max].
    float range(float min, float max) {
        double u = (m_gen() >> 11) * (1.0 / 9007199254740992.0);
        return static_cast<float>(min + (max - min) * u);
    }
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 m_gen;
    uint64_t m_seed;
};

}  // namespace citybus
