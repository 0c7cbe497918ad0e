#include "model/PitchDetect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace smp
{

namespace
{
    // Sum of (a[j] - b[j])^2 over n values. 32 independent float lanes let
    // the compiler vectorise the loop without reassociating anything and keep
    // several additions in flight, so the result is the same on every build;
    // the lanes meet in double. A CPU with AVX-512 or AVX2 runs the same lanes
    // in wider registers; fused multiply-adds are kept out, so the sums stay
    // bit-identical. Sanitizer runtimes start too late for the clones' resolver,
    // so sanitizer builds keep the plain loop.
   #if defined (__GNUC__) && defined (__x86_64__) && ! defined (__clang__) && ! defined (MORVIN_SANITIZE)
    __attribute__ ((target_clones ("avx512f", "avx2", "default"), optimize ("fp-contract=off")))
   #endif
    double squaredDifference (const float* a, const float* b, int n) noexcept
    {
        constexpr int lanes = 32;
        float acc[lanes] {};
        int j = 0;

        for (; j + lanes <= n; j += lanes)
            for (int k = 0; k < lanes; ++k)
            {
                const float e = a[j + k] - b[j + k];
                acc[k] += e * e;
            }

        double sum = 0.0;

        for (int k = 0; k < lanes; ++k)
            sum += (double) acc[k];

        for (; j < n; ++j)
        {
            const double e = (double) a[j] - (double) b[j];
            sum += e * e;
        }

        return sum;
    }

    struct FrameResult
    {
        float note = -1.0f;
        float confidence = 0.0f;
    };

    // One analysis frame of `window` values from x, lags up to tauMax.
    FrameResult analyseFrame (const float* x, int window, int tauMin, int tauMax, double rate,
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

        // The first dip below the threshold, followed down to its bottom;
        // failing that, the deepest point of the range.
        constexpr double threshold = 0.12;
        int tau = -1;

        for (int t = tauMin; t < tauMax; ++t)
        {
            if (dn[(size_t) t] < threshold)
            {
                while (t + 1 < tauMax && dn[(size_t) t + 1] < dn[(size_t) t])
                    ++t;

                tau = t;
                break;
            }
        }

        if (tau < 0)
        {
            tau = tauMin;

            for (int t = tauMin + 1; t < tauMax; ++t)
                if (dn[(size_t) t] < dn[(size_t) tau])
                    tau = t;
        }

        double lag = tau;

        if (tau > 1 && tau < tauMax - 1)
            lag = refineLag (dn[(size_t) tau - 1], dn[(size_t) tau], dn[(size_t) tau + 1], tau);

        FrameResult result;
        result.confidence = (float) std::clamp (1.0 - dn[(size_t) tau], 0.0, 1.0);
        const double frequency = rate / std::max (lag, 1.0);
        result.note = (float) (69.0 + 12.0 * std::log2 (frequency / 440.0));
        return result;
    }
} // namespace

void differenceFunction (const float* x, int window, int maxLag, double* d) noexcept
{
    d[0] = 0.0;

    for (int tau = 1; tau <= maxLag; ++tau)
        d[tau] = squaredDifference (x, x + tau, window);
}

double refineLag (double a, double b, double c, int tau) noexcept
{
    const double q = a - 2.0 * b + c;

    if (std::abs (q) <= 1e-9)
        return tau;

    // Away from a true minimum the parabola's vertex can lie anywhere.
    const double shift = std::clamp (0.5 * (a - c) / q, -0.5, 0.5);
    return tau + shift;
}

float detectPitch (const float* mono, int count, double rate, float& confidence)
{
    confidence = 0.0f;

    if (mono == nullptr || count <= 0 || ! (rate > 0.0) || ! std::isfinite (rate))
        return -1.0f;

    // Decimate to at most about 48 kHz and look at the first six seconds only.
    const int factor = rate > 70000.0 ? 4 : (rate > 30000.0 ? 2 : 1);
    const auto used = (int) std::min (std::floor (6.0 * rate), (double) count);
    const int n = used / factor;

    if (n < 600)
        return -1.0f;

    std::vector<float> x ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        const float* in = mono + (size_t) i * (size_t) factor;
        float sum = 0.0f;

        for (int k = 0; k < factor; ++k)
            sum += in[k];

        x[(size_t) i] = sum / (float) factor;
    }

    const double r = rate / factor;
    const int window = std::min (n / 2, 2048);

    // Lags for 4200 Hz down to 27.5 Hz; the rate is capped before the int
    // conversion so that absurd rates cannot overflow.
    const int tauMin = std::max (2, (int) std::min (std::floor (r / 4200.0), (double) n));
    const int tauMax = (int) std::min ((double) (n - window - 1), std::floor (r / 27.5));

    if (tauMax < 3 * tauMin)
        return -1.0f;

    int peakAt = 0;
    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float m = std::abs (x[(size_t) i]);

        if (m > peak)
        {
            peak = m;
            peakAt = i;
        }
    }

    if (peak < 1e-4f)
        return -1.0f;

    const int lastStart = std::max (n - tauMax - 1 - window, 0);
    std::vector<double> d ((size_t) tauMax + 1), dn ((size_t) tauMax + 1);

    FrameResult frames[3];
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

        double energy = 0.0;

        for (int j = 0; j < window; ++j)
            energy += (double) frame[j] * frame[j];

        // A frame in the decay tail says little about the pitch.
        if (std::sqrt (energy / window) < 0.02 * peak)
            continue;

        frames[analysed++] = analyseFrame (frame, window, tauMin, tauMax, r, d, dn);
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
