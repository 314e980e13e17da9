/*
 * Makes the game's sounds by calculation, with no audio files. synthesise_clip() looks a name up
 * in a table of recipes, lets the recipe fill a float buffer, smooths the seam of a loop or the
 * ends of a one-shot, and scales the result to 16-bit samples. The recipes are built from a few
 * small parts: seeded noise, filters, envelopes and sine or saw waves. Filters and noise carry
 * state from sample to sample, so a recipe makes its own and runs through the buffer once, in
 * order.
 */
#include "app/desktop/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/clip_names.h"

namespace citybus {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Small deterministic noise, so every run sounds the same.
struct Noise {
    // Must never be 0: the shifts and xors below would keep it at 0 for good, which is why a seed
    // of 0 becomes 1.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto -1 to 1: the largest state divides to about 2, less 1 gives
        // 1.
        return static_cast<float>(state) / 2147483647.5f - 1.0f;
    }
};

struct LowPass {
    float a = 1, y = 0;
    // The higher the cutoff, the closer a comes to 1 and the faster y follows the input. At 44100
    // samples a second, for instance, a 300 Hz cutoff gives a of about 0.042.
    LowPass(float cutoff, float sr) : a(1 - std::exp(-kTau * cutoff / sr)) {}
    float operator()(float x) { return y += a * (x - y); }
};

// Two-pole band pass (peak gain 1): formants, tyre hiss.
struct BandPass {
    float b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(float freq, float q, float sr) { tune(freq, q, sr); }
    // Replaces the coefficients but keeps the sample history, so voice() can change vowel in
    // mid-sound. The middle input coefficient of this filter is zero and is left out.
    void tune(float freq, float q, float sr) {
        float w = kTau * freq / sr;
        float alpha = std::sin(w) / (2 * q);
        float a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float operator()(float x) {
        float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values must be shifted before the newer ones overwrite them.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Stays within 0 to 1 for negative input too: -0.25 gives 0.75.
float frac(float x) { return x - std::floor(x); }
float decay(float t, float rate) { return t < 0 ? 0 : std::exp(-t * rate); }
// 0 before `at`, a 4 ms rise, then exponential decay: a struck or knocked sound.
float strike(float t, float at, float rate) {
    float u = t - at;
    if (u < 0) return 0;
    return std::min(1.0f, u / 0.004f) * std::exp(-u * rate);
}
// Note 69 is 440 Hz and twelve steps double it: 81 gives 880 Hz, 72 about 523 Hz.
float semitone(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

using Recipe = void (*)(std::vector<float>& out, float sr);

// A diesel: a knock per firing, its harmonics and a rumble that follows the firings. The vehicle
// plays it at a pitch that follows the revolutions.
void diesel(std::vector<float>& out, float sr, float firing, float knock, float rumble_amount,
            uint32_t seed) {
    Noise noise(seed);
    LowPass rumble_lp(300, sr), body(1400, sr);
    // The average of exp(-6x) for x from 0 to 1, about 0.166. Taking it off each pulse keeps the
    // knocks from pushing the whole wave off centre.
    const float mean_pulse = (1 - std::exp(-6.0f)) / 6;
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        // The firing rate wavers by 1.5 % twice a second. Adding up the phase, rather than
        // multiplying the rate by t, keeps the wave free of jumps as the rate changes.
        phase += firing * (1 + 0.015f * std::sin(kTau * 2 * t)) / sr;
        float pulse = std::exp(-frac(phase) * 6) - mean_pulse;
        float tone = 0.5f * std::sin(kTau * phase) + 0.25f * std::sin(2 * kTau * phase) +
                     0.12f * std::sin(3 * kTau * phase);
        // The pulse runs from about 0.83 down to -0.16 within a firing, so with 0.3 added the
        // noise swells at each knock and never quite vanishes.
        float rumble = rumble_lp(noise.next()) * (pulse + 0.3f) * rumble_amount;
        out[i] = body(knock * pulse + 0.5f * tone + rumble);
    }
}

void engine(std::vector<float>& out, float sr) { diesel(out, sr, 36, 0.7f, 2.5f, 11); }

void engine_high_off(std::vector<float>& out, float sr) {
    diesel(out, sr, 95, 0.25f, 4, 12);
    Noise noise(13);
    LowPass hiss(2500, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        // The inner sine bends the whistle by 3 * 2 pi, about 19 Hz, either side of 2400 Hz once a
        // second.
        float whistle = 0.07f * std::sin(kTau * (2400 * t + 3 * std::sin(kTau * t)));
        // Adds to what diesel() has already written, so diesel() must run first.
        out[i] += whistle + 0.15f * hiss(noise.next());
    }
}

void horn(std::vector<float>& out, float sr) {
    LowPass lp(2800, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        // The half-cycle offset makes both saw waves start at 0 instead of at -1.
        float a = 2 * frac(311 * t + 0.5f) - 1;
        float b = 2 * frac(370 * t + 0.5f) - 1;
        out[i] = lp(0.5f * a + 0.5f * b);
    }
}

// Compressed air, then the leaf hitting its stop.
void pneumatic_door(std::vector<float>& out, float sr, float hiss_end, float thunk_at, float thunk,
                    uint32_t seed) {
    Noise noise(seed);
    LowPass lp(1800, sr), thud_lp(400, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        float n = noise.next();
        // Noise minus its low-passed self leaves the high part, the hiss.
        float high = n - lp(n);
        // Rises over 50 ms, holds until hiss_end, then dies away at rate 8.
        float env = std::min(1.0f, t / 0.05f) * (t < hiss_end ? 1.0f : decay(t - hiss_end, 8));
        // The 70 Hz sine counts from thunk_at, so it starts at zero together with its envelope.
        float knock = thunk * (strike(t, thunk_at, 14) * std::sin(kTau * 70 * (t - thunk_at)) +
                               0.6f * strike(t, thunk_at, 50) * thud_lp(n));
        float rattle = 0.2f * thunk * strike(t, thunk_at + 0.06f, 30) * std::sin(kTau * 180 * t);
        out[i] = 0.45f * high * env + knock + rattle;
    }
}

// The blow comes 0.2 s after the hiss starts to fade; on closing, below, 0.25 s after, and louder
// against the hiss.
void door_open(std::vector<float>& out, float sr) { pneumatic_door(out, sr, 0.8f, 1.0f, 0.8f, 21); }
void door_close(std::vector<float>& out, float sr) { pneumatic_door(out, sr, 0.5f, 0.75f, 1.0f, 22); }

// Ding, dong, dong: the stop is announced.
void chime(std::vector<float>& out, float sr) {
    const float at[] = {0.0f, 0.45f, 0.9f};
    const float freq[] = {784, 659, 523};
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        float v = 0;
        for (int k = 0; k < 3; ++k) {
            float u = t - at[k];
            // A slow decay lets the notes overlap: after 0.45 s the first still has exp(-1.26),
            // about 0.28, of its strength when the second sounds.
            float e = strike(t, at[k], 2.8f);
            v += e * (std::sin(kTau * freq[k] * u) + 0.3f * std::sin(2 * kTau * freq[k] * u) +
                      0.08f * std::sin(3 * kTau * freq[k] * u));
        }
        out[i] = v;
    }
}

// Distant traffic swelling and easing (twice per loop), a low hum, two birds.
void ambience(std::vector<float>& out, float sr) {
    Noise noise(31);
    LowPass brown(120, sr), mid_lp(900, sr), mid_hp(300, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        float n = noise.next();
        float mid = mid_lp(n);
        // Taking the part below 300 Hz from the part below 900 Hz leaves the band between.
        mid -= mid_hp(mid);
        // Period 3 s, ranging from 0.2 to 1.
        float swell = 0.6f + 0.4f * std::sin(kTau * t / 3);
        float v = 1.6f * brown(n) + 0.5f * mid * swell;
        for (float c : {1.3f, 4.1f}) {
            // A chirp lasts 0.12 s and climbs from 3200 to 4160 Hz, the slope of its phase being
            // 3200 + 8000u. The last sine is half a wave over that time, so it starts and ends
            // silent.
            float u = t - c;
            if (u > 0 && u < 0.12f)
                v += 0.08f * std::sin(kTau * (3200 * u + 4000 * u * u)) * std::sin(kTau * u / 0.24f);
        }
        out[i] = v;
    }
}

void tyre(std::vector<float>& out, float sr) {
    Noise noise(41);
    BandPass band(900, 2, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        // The squeal swings about 188 Hz (6 * 2 pi * 5) either side of 1250 Hz, five times a
        // second.
        float squeal = 0.25f * std::sin(kTau * (1250 * t + 6 * std::sin(kTau * 5 * t)));
        out[i] = 1.5f * band(noise.next()) * (0.8f + 0.2f * std::sin(kTau * 3 * t)) + squeal;
    }
}

void retarder(std::vector<float>& out, float sr) {
    Noise noise(51);
    LowPass hum(200, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        float whine =
            std::sin(kTau * 520 * t) + 0.5f * std::sin(kTau * 1040 * t) + 0.2f * std::sin(kTau * 1560 * t);
        // The last factor makes whine and hum tremble together between 0.7 and 1, seven times a
        // second.
        out[i] = (0.5f * whine + 1.5f * hum(noise.next())) * (0.85f + 0.15f * std::sin(kTau * 7 * t));
    }
}

// An eight-second tune of sixteen notes over a bass line, with a light hi-hat.
void radio(std::vector<float>& out, float sr) {
    const int melody[16] = {72, 74, 76, 79, 76, 74, 72, 69, 72, 74, 76, 79, 81, 79, 76, 74};
    const int bass[8] = {48, 48, 53, 53, 55, 55, 48, 43};
    Noise noise(61);
    LowPass hat_lp(6000, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        // Lead notes last half a second and bass notes a second, so sixteen of one and eight of
        // the other both fill 8 s. At t = 3.7 the beat is 7 (note 79, u = 0.2) and the bar is 3
        // (note 53).
        int beat = static_cast<int>(t / 0.5f);
        float u = t - beat * 0.5f;
        float f = semitone(melody[beat % 16]);
        // A triangle wave: -1 when frac is 0, 1 when it is 0.5. Each note starts at -1, but the
        // rise in strike() hides that step.
        float tri = 1 - 4 * std::abs(frac(f * u) - 0.5f) * 1.0f;
        float lead = tri * strike(u, 0, 4);
        int bar = static_cast<int>(t);
        float bu = t - bar;
        float low = std::sin(kTau * semitone(bass[bar % 8]) * bu) * strike(bu, 0, 2.5f);
        float qu = t - std::floor(t / 0.25f) * 0.25f;
        float n = noise.next();
        float hat = (n - hat_lp(n)) * strike(qu, 0, 60);
        out[i] = 0.45f * lead + 0.5f * low + 0.3f * hat;
    }
}

// The garage with the companion: a slow, warm tune, sixteen notes on an electric piano over soft
// chords and a brushed beat, eight seconds round.
void garage_music(std::vector<float>& out, float sr) {
    const int melody[16] = {76, 79, 81, 79, 76, 74, 72, 74, 76, 79, 84, 83, 81, 79, 76, 79};
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    Noise noise(111);
    LowPass pad_lp(900, sr), brush_lp(5000, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        int beat = static_cast<int>(t / 0.5f);
        float u = t - beat * 0.5f;
        float f = semitone(melody[beat % 16]);
        // A bell-like piano: the tone and its octave, the octave fading first.
        float keys =
            (std::sin(kTau * f * u) * strike(u, 0, 3) + 0.4f * std::sin(kTau * 2 * f * u) * strike(u, 0, 8));
        // Four chords of 2 s each, the same 8 s as the melody.
        int bar = static_cast<int>(t / 2);
        float pad = 0;
        for (int n : chords[bar % 4]) {
            float pf = semitone(n);
            // Two saw waves per note, the second 0.3 % sharp, drift in and out of step and thicken
            // the chord. They run on t, not on the time within the bar.
            pad += 1 - 2 * frac(pf * t) + (1 - 2 * frac(pf * 1.003f * t));
        }
        pad = pad_lp(pad) * (0.7f + 0.3f * std::sin(kTau * 0.25f * t));
        float qu = t - std::floor(t / 0.5f) * 0.5f;
        float n = noise.next();
        // A bright brush halfway through each beat and a softer, unfiltered tap on the beat.
        float brush = (n - brush_lp(n)) * strike(qu, 0.25f, 25) + 0.4f * n * strike(qu, 0, 40);
        out[i] = 0.5f * keys + 0.12f * pad + 0.12f * brush;
    }
}

// The firings slow to a halt, then the engine settles on its mounts.
void engine_stop(std::vector<float>& out, float sr) {
    Noise noise(71);
    LowPass body(1200, sr), thud_lp(300, sr);
    const float mean_pulse = (1 - std::exp(-6.0f)) / 6;
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        // Falls from 1 to 0 over 1.2 s and scales both speed and loudness.
        float run = std::max(0.0f, 1 - t / 1.2f);
        // Starts at 36 firings a second, the rate engine() uses, and is down to about 15 at 0.6 s.
        // The remaining 4 a second is not heard, since run is 0 by then.
        phase += (4 + 32 * std::pow(run, 1.5f)) / sr;
        float pulse = std::exp(-frac(phase) * 6) - mean_pulse;
        float v = run * (0.7f * pulse + 0.4f * std::sin(kTau * phase));
        // The settling thud begins at 1.2 s, just as the firings reach silence.
        v += strike(t, 1.2f, 10) * (0.8f * std::sin(kTau * 50 * (t - 1.2f)) + 0.5f * thud_lp(noise.next()));
        out[i] = body(v);
    }
}

// The till: a click of the drawer and a bell.
void buy(std::vector<float>& out, float sr) {
    Noise noise(81);
    LowPass lp(3000, sr);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        float n = noise.next();
        float click = (n - lp(n)) * strike(t, 0, 70);
        float u = t - 0.05f;
        // The bell enters 50 ms after the click, with u counted from that moment so its sines
        // start at zero.
        float bell = strike(t, 0.05f, 5) * (std::sin(kTau * 1568 * u) + 0.6f * std::sin(kTau * 2093 * u) +
                                            0.3f * std::sin(kTau * 2637 * u));
        out[i] = 0.8f * click + 0.5f * bell;
    }
}

// A passenger murmuring a few syllables: a glottal buzz through two vowel formants.
void voice(std::vector<float>& out, float sr, float pitch, uint32_t seed) {
    struct Vowel {
        float f1, f2;
    };
    const Vowel vowels[] = {{800, 1200}, {500, 1900}, {300, 2300}, {500, 900}, {350, 800}};
    Noise noise(seed);
    BandPass form1(800, 6, sr), form2(1200, 8, sr);
    LowPass breath(1500, sr);
    const float syllable = 0.19f;
    // No syllable has this number, so the first sample picks a vowel.
    int current = -1;
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        int s = static_cast<int>(t / syllable);
        if (s != current) {
            current = s;
            // next() lies within -1 to 1, so the value cast is 0 to 2000 and never negative; the 5
            // must match the number of vowels. The draw comes from the same noise as the breath,
            // so the seed also decides the syllables.
            const Vowel& v = vowels[static_cast<uint32_t>(noise.next() * 1000 + 1000) % 5];
            form1.tune(v.f1, 6, sr);
            form2.tune(v.f2, 8, sr);
        }
        float local = (t - s * syllable) / syllable;
        // A rounded hump over the first 85 % of the syllable, then about 28 ms of silence before
        // the next.
        float env = local < 0.85f ? std::sqrt(std::sin(std::numbers::pi_v<float> * local / 0.85f)) : 0;
        phase += pitch * (1 + 0.08f * std::sin(kTau * 1.5f * t)) / sr;
        // A falling saw wave is rich in harmonics, which gives the two formant filters something
        // to shape.
        float buzz = 1 - 2 * frac(phase) + 0.1f * breath(noise.next());
        out[i] = env * (1.2f * form1(buzz) + 0.8f * form2(buzz));
    }
}

// The three passengers differ in base pitch and in seed, so their syllables differ too.
void voice1(std::vector<float>& out, float sr) { voice(out, sr, 130, 91); }
void voice2(std::vector<float>& out, float sr) { voice(out, sr, 210, 92); }
void voice3(std::vector<float>& out, float sr) { voice(out, sr, 165, 93); }

struct Entry {
    std::string_view name;
    Recipe recipe;
};

// The names must match those in game_clips(), since synthesise_clip() takes the loop flag from
// there. Recipes may use any level, as the result is scaled at the end.
constexpr Entry kRecipes[] = {
    {"engine", engine},
    {"engine_high_off", engine_high_off},
    {"horn", horn},
    {"door_open", door_open},
    {"door_close", door_close},
    {"chime", chime},
    {"ambience", ambience},
    {"tyre", tyre},
    {"retarder", retarder},
    {"radio", radio},
    {"garage_music", garage_music},
    {"engine_stop", engine_stop},
    {"buy", buy},
    {"voice1", voice1},
    {"voice2", voice2},
    {"voice3", voice3},
};

// The pointer leads into the static table, so it stays valid; null means there is no such recipe.
const Entry* find_recipe(std::string_view name) {
    for (const Entry& e : kRecipes)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

bool has_clip_recipe(std::string_view name) { return find_recipe(name) != nullptr; }

// Returns an empty vector for an unknown name, for a duration that is not finite and positive, or
// for a sample rate that is not positive. Otherwise there is at least one sample, however short
// the clip.
std::vector<int16_t> synthesise_clip(std::string_view name, float duration, int sample_rate) {
    const Entry* e = find_recipe(name);
    if (!e || !std::isfinite(duration) || duration <= 0 || sample_rate <= 0) return {};
    const float sr = static_cast<float>(sample_rate);
    const size_t n = std::max<size_t>(1, static_cast<size_t>(std::lround(duration * sr)));

    // A loop is made a little longer and its overhang cross-faded into its head: the last sample
    // then runs straight on into the first.
    bool loop = false;
    // A name that is not in the list is treated as a one-shot.
    for (const GameClip& c : game_clips())
        if (c.name == name) loop = c.loop;
    // 50 ms, or a quarter of the clip if that is shorter. The recipe simply runs on past the end
    // to fill it.
    const size_t overlap = loop ? std::min(n / 4, static_cast<size_t>(0.05f * sr)) : 0;
    std::vector<float> x(n + overlap, 0.0f);
    e->recipe(x, sr);
    for (size_t i = 0; i < overlap; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(overlap);
        // At i = 0 the sample is wholly x[n], the one that naturally follows x[n - 1]; the weight
        // then moves over to the clip's own head.
        x[i] = x[i] * w + x[n + i] * (1 - w);
    }
    x.resize(n);
    if (!loop) {
        // Short fades so a one-shot starts and ends at rest.
        const size_t in = std::min(n / 2, static_cast<size_t>(0.002f * sr));
        const size_t out = std::min(n / 2, static_cast<size_t>(0.01f * sr));
        // 2 ms in and 10 ms out, each at most half the clip. Index 0 has weight 0, so the first
        // and last samples are silent; a one-sample clip gets no fade and so no division by zero.
        for (size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
        for (size_t i = 0; i < out; ++i) x[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }

    float peak = 0;
    for (float v : x) peak = std::max(peak, std::abs(v));
    // Brings the loudest sample to 85 % of full scale, about 27852. An all-silent buffer gets gain
    // 0 instead of a division by zero.
    const float gain = peak > 0 ? 0.85f * 32767.0f / peak : 0;
    std::vector<int16_t> samples(n);
    for (size_t i = 0; i < n; ++i)
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(x[i] * gain), -32767L, 32767L));
    return samples;
}

}  // namespace citybus
