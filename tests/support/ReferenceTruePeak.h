/*
 * Brute-force 8× oversampling true-peak detector: a 384-tap windowed sinc is split into eight
 * 48-tap phases. For each frame, every phase runs over the last 48 samples of each channel,
 * keeping the largest magnitude for the frame and overall.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace Lexameter::test
{

/** The true-peak detector in its plainest form: every phase summed product by product, in
    order, for every frame. The fast detector must give exactly its results. */
class ReferenceTruePeak
{
public:
    ReferenceTruePeak()
    {
        const double pi = 3.14159265358979323846;
        for (int i = 0; i < 384; ++i)
        {
            // Taps are centred between 191 and 192, so x runs from −23.9375 to 23.9375 in steps of
            // 1/8; tap i goes to phase i % 8, slot i / 8.
            const double x = (i - 191.5) * 0.125;
            const double s = std::abs (x) < 1e-9 ? 1.0 : std::sin (pi * x) / (pi * x);
            const double theta = 2.0 * pi * i / 383.0;
            // This is the 4-term Blackman-Harris window.
            const double w = 0.35875 - 0.48829 * std::cos (theta) + 0.14128 * std::cos (2 * theta) - 0.01168 * std::cos (3 * theta);
            kernel[i % 8][i / 8] = (float) (w * s);
        }
        for (auto& phase : kernel)
        {
            float sum = 0.0f;
            for (int k = 0; k < 48; ++k)
                sum = sum + phase[k];
            // Each phase is scaled to sum to 1, giving unity DC gain at every phase.
            for (int k = 0; k < 48; ++k)
                phase[k] = phase[k] / sum;
        }
    }

    /** Returns the largest |output| of this frame. */
    float process (float left, float right, int numChannels)
    {
        float m = 0.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            const float x = c == 0 ? left : right;
            history[c][writeIndex] = x;
            // Each sample is stored twice, 48 apart, so indices writeIndex+1 to writeIndex+48 hold
            // the last 48 samples contiguously, with the newest at k = 0.
            history[c][writeIndex + 48] = x;
            for (int p = 0; p < 8; ++p)
            {
                float y = 0.0f;
                for (int k = 0; k < 48; ++k)
                {
                    const float product = kernel[p][k] * history[c][writeIndex + 48 - k];
                    y = y + product;
                }
                m = std::max (m, std::abs (y));
            }
        }
        writeIndex = (writeIndex + 1) % 48;
        maxAbs = std::max (maxAbs, m);
        return m;
    }

    float kernel[8][48];
    float history[2][96] {};
    int writeIndex = 0;
    float maxAbs = 0.0f;
};

} // namespace Lexameter::test
