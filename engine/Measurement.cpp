/*
 * Turns a measurement into numFields floats and back; both functions keep one field order, so a
 * new field needs both changed and numFields raised.
 */
#include "Measurement.h"

#include <algorithm>
#include <cmath>

namespace Lexameter
{

std::array<float, Measurement::numFields> Measurement::toFloats() const
{
    const auto flag = [] (bool b) { return b ? 1.0f : 0.0f; };

    return { (float) kind, flag (finished), (float) pass, seconds,
             rms, peak, truePeak, noise,
             head, tail, flag (headSilent), flag (tailSilent),
             gapSilence, flag (noiseGated), (float) channels, flag (sameChannels),
             sampleRate, startSeconds };
}

// values must point to at least numFields floats.
Measurement Measurement::fromFloats (const float* v)
{
    const auto flag = [] (float f) { return f > 0.5f; };
    // Values from outside (a saved state) may hold anything; keep the cast defined.
    const auto whole = [] (float f) { return std::isfinite (f) ? (int) std::clamp (f, -2.0e9f, 2.0e9f) : 0; };

    Measurement m;
    // whole truncates toward zero (2.7 gives 2) and turns NaN or infinities into 0.
    m.kind = whole (v[0]);
    m.finished = flag (v[1]);
    m.pass = whole (v[2]);
    // Float fields pass through unchecked, NaN included.
    m.seconds = v[3];
    m.rms = v[4];
    m.peak = v[5];
    m.truePeak = v[6];
    m.noise = v[7];
    m.head = v[8];
    m.tail = v[9];
    m.headSilent = flag (v[10]);
    m.tailSilent = flag (v[11]);
    m.gapSilence = v[12];
    m.noiseGated = flag (v[13]);
    m.channels = whole (v[14]);
    m.sameChannels = flag (v[15]);
    m.sampleRate = v[16];
    m.startSeconds = v[17];
    return m;
}

} // namespace Lexameter
