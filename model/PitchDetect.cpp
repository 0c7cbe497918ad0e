#include "model/PitchDetect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace smp
{

namespace
{
    // Each of n values is the plain average of `factor` consecutive inputs,
    // added in order.
    template <int factor>
    void decimate (const float* in, int n, float* out) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float* group = in + (size_t) i * factor;
            float sum = 0.0f;

            for (int k = 0; k < factor; ++k)
                sum += group[k];

            out[i] = sum / (float) factor;
        }
    }

    // max |x[i]| over n values (NaNs are passed over), in eight lanes.
    float largestMagnitude (const float* x, int n) noexcept
    {
        float lanes[8] {};
        int i = 0;

        for (; i + 8 <= n; i += 8)
            for (int k = 0; k < 8; ++k)
                lanes[k] = std::max (lanes[k], std::abs (x[i + k]));

        for (; i < n; ++i)
            lanes[0] = std::max (lanes[0], std::abs (x[i]));

        return *std::max_element (lanes, lanes + 8);
    }

    // Sum of squares in double, in four interleaved runs so that the additions
    // do not wait for each other.
    double sumOfSquares (const float* x, int n) noexcept
    {
        double s[4] {};
        int i = 0;

        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k)
                s[k] += (double) x[i + k] * x[i + k];

        for (; i < n; ++i)
            s[0] += (double) x[i] * x[i];

        return (s[0] + s[1]) + (s[2] + s[3]);
    }

    // One analysis frame of `window` values from x, lags up to tauMax.
    PitchFrame analyseFrame (const float* x, int window, int tauMin, int tauMax, double rate,
                             std::vector<double>& d, std::vector<double>& dn)
    {
        differenceFunction (x, window, tauMax, d.data());

        // Cumulative-mean normalisation: d'(tau) = d(tau) * tau / sum(d(1..tau)).
        double running = 0.0;
        dn[0] = 1.0;

        for (int tau = 1; tau <= tauMax; ++tau)
        {
            running += d[(size_t) tau];
            dn[(size_t) tau] = running > 1e-12 ? d[(size_t) tau] * tau / running : 1.0;
        }

        // The lag is chosen on d' rounded to 2^-34: lags whose d' is equal but
        // for the rounding of the sums (a lone click gives the same d' at
        // every lag it does not reach) then tie, and the earliest of them is
        // taken as it would be for exact sums, not whichever rounding favours.
        // Refinement and confidence use d' as it is. (d' is finite and not
        // negative; the cap keeps the integer in range and lies far above
        // any d' that could be chosen.)
        const auto level = [&dn] (int t) { return (int64_t) (std::min (dn[(size_t) t], 0x1p28) * 0x1p34 + 0.5); };
        const auto threshold = (int64_t) (0.12 * 0x1p34 + 0.5);
        int tau = -1;

        for (int t = tauMin; t < tauMax; ++t)
        {
            if (level (t) < threshold)
            {
                while (t + 1 < tauMax && level (t + 1) < level (t))
                    ++t;

                tau = t;
                break;
            }
        }

        if (tau < 0)
        {
            tau = tauMin;

            for (int t = tauMin + 1; t < tauMax; ++t)
                if (level (t) < level (tau))
                    tau = t;
        }

        double lag = tau;

        if (tau > 1 && tau < tauMax - 1)
            lag = refineLag (dn[(size_t) tau - 1], dn[(size_t) tau], dn[(size_t) tau + 1], tau);

        PitchFrame result;
        result.lag = tau;
        result.confidence = std::clamp (1.0 - dn[(size_t) tau], 0.0, 1.0);
        const double frequency = rate / std::max (lag, 1.0);
        result.note = 69.0 + 12.0 * std::log2 (frequency / 440.0);
        return result;
    }
} // namespace

double refineLag (double a, double b, double c, int tau) noexcept
{
    const double q = a - 2.0 * b + c;

    if (std::abs (q) <= 1e-9)
        return tau;

    // Away from a true minimum the parabola's vertex can lie anywhere.
    const double shift = std::clamp (0.5 * (a - c) / q, -0.5, 0.5);
    return tau + shift;
}

float detectPitch (const float* mono, int count, double rate, float& confidence, PitchFrames* seen)
{
    confidence = 0.0f;

    if (seen != nullptr)
        seen->count = 0;

    if (mono == nullptr || count <= 0 || ! (rate > 0.0) || ! std::isfinite (rate))
        return -1.0f;

    // Decimate to at most about 48 kHz and look at the first six seconds only.
    const int factor = rate > 70000.0 ? 4 : (rate > 30000.0 ? 2 : 1);
    const auto used = (int) std::min (std::floor (6.0 * rate), (double) count);
    const int n = used / factor;

    if (n < 600)
        return -1.0f;

    std::vector<float> x ((size_t) n);

    switch (factor)
    {
        case 1:  std::copy_n (mono, n, x.data()); break;
        case 2:  decimate<2> (mono, n, x.data()); break;
        default: decimate<4> (mono, n, x.data()); break;
    }

    const double r = rate / factor;
    const int window = std::min (n / 2, 2048);

    // Lags for 4200 Hz down to 27.5 Hz; the rate is capped before the int
    // conversion so that absurd rates cannot overflow.
    const int tauMin = std::max (2, (int) std::min (std::floor (r / 4200.0), (double) n));
    const int tauMax = (int) std::min ((double) (n - window - 1), std::floor (r / 27.5));

    if (tauMax < 3 * tauMin)
        return -1.0f;

    // The largest magnitude, then the first place it occurs: two passes the
    // compiler can vectorise rather than one it cannot.
    const float peak = largestMagnitude (x.data(), n);
    int peakAt = 0;

    while (peakAt < n && std::abs (x[(size_t) peakAt]) != peak)
        ++peakAt;

    if (peakAt == n)
        peakAt = 0;     // nothing but NaNs

    if (peak < 1e-4f)
        return -1.0f;

    const int lastStart = std::max (n - tauMax - 1 - window, 0);
    std::vector<double> d ((size_t) tauMax + 1), dn ((size_t) tauMax + 1);

    // The combining below works on the notes and confidences as stored.
    struct Found
    {
        float note, confidence;
    };

    Found frames[3] {};
    int analysed = 0;
    int previousStart = -1;

    for (double offset : pitchFrameOffsets)
    {
        const auto wanted = (int64_t) peakAt + (int64_t) std::floor (offset * r);
        const auto start = (int) std::clamp (wanted, (int64_t) 0, (int64_t) lastStart);

        if (start == previousStart)
            continue;

        previousStart = start;
        const float* frame = x.data() + start;

        const double energy = sumOfSquares (frame, window);

        // A frame in the decay tail says little about the pitch.
        if (std::sqrt (energy / window) < 0.02 * peak)
            continue;

        auto found = analyseFrame (frame, window, tauMin, tauMax, r, d, dn);
        found.start = start;
        frames[analysed] = { (float) found.note, (float) found.confidence };

        if (seen != nullptr)
            seen->frame[seen->count++] = found;

        ++analysed;
    }

    if (analysed == 0)
        return -1.0f;

    int best = 0;

    for (int i = 1; i < analysed; ++i)
        if (frames[i].confidence > frames[best].confidence)
            best = i;

    const float bestNote = frames[best].note;
    int agreeing = 0;

    for (int i = 0; i < analysed; ++i)
        if (frames[i].confidence >= 0.75f && std::abs (frames[i].note - bestNote) <= 0.7f)
            ++agreeing;

    // A pitch that only one frame supports is trusted less.
    confidence = frames[best].confidence;

    if (agreeing <= 1)
        confidence *= analysed == 1 ? 0.85f : 0.5f;

    return bestNote;
}

} // namespace smp
