#include "model/PitchDetect.h"

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

// The difference function without the double loop over window and lags:
//
//   d(tau) = sum y[j]^2 + sum y[j+tau]^2 - 2 sum y[j] y[j+tau]      (j < window)
//
// The two energies are differences of prefix sums of squares; the last sum, a
// correlation, comes from real FFTs in double precision. The values are cut
// into cells of M; the transform of 2M values starting at cell h is the sum of
// the transforms of cells h and h + 1 (the second shifted by M, which is a
// sign change of every odd bin), so each cell is transformed once however
// many window cells and lag chunks use it. The window's own full cells serve
// both as the template and as the stretch it slides over.

namespace smp
{

namespace
{
    constexpr size_t minCell = 64;
    constexpr size_t maxCell = 4096;
    constexpr int maxSizeLog2 = 30;

    // Buffers of one thread, grown to the largest call it has made. fftw_malloc
    // gives the alignment the plans were made for; spectra are laid out at a
    // stride of whole 32-byte steps, so each of them keeps that alignment.
    struct Workspace
    {
        ~Workspace() { release(); }

        void reserve (size_t realSize, size_t sumSize, size_t spectrumCount, size_t spectrumStride)
        {
            if (realSize > realCapacity || sumSize > sumCapacity
                || spectrumCount * spectrumStride > spectrumCapacity)
            {
                release();
                values = fftw_alloc_real (realSize);
                sums = fftw_alloc_real (sumSize);
                spectra = fftw_alloc_complex (spectrumCount * spectrumStride);

                if (values == nullptr || sums == nullptr || spectra == nullptr)
                {
                    release();
                    throw std::bad_alloc();
                }

                realCapacity = realSize;
                sumCapacity = sumSize;
                spectrumCapacity = spectrumCount * spectrumStride;
            }
        }

        void release() noexcept
        {
            fftw_free (values);
            fftw_free (sums);
            fftw_free (spectra);
            values = sums = nullptr;
            spectra = nullptr;
            realCapacity = sumCapacity = spectrumCapacity = 0;
        }

        double* values = nullptr;           // one transform's real side
        double* sums = nullptr;             // prefix sums of squares
        fftw_complex* spectra = nullptr;    // cell spectra, then the cross spectrum
        size_t realCapacity = 0, sumCapacity = 0, spectrumCapacity = 0;
    };

    struct Plans
    {
        fftw_plan forward = nullptr;        // real values to half spectrum
        fftw_plan inverse = nullptr;        // half spectrum to real values, unnormalised
    };

    // FFTW's planner is not thread-safe, its execution with new arrays is: a
    // plan per size is made once under the lock and then shared by all threads.
    // Plans live as long as the process.
    class PlanCache
    {
    public:
        // FFTW's own lock around every planner call in the process covers
        // whatever else in it (a host, another plug-in) plans transforms.
        PlanCache() { fftw_make_planner_thread_safe(); }

        const Plans& get (int log2Size, Workspace& ws)
        {
            auto& slot = slots[log2Size];

            if (! slot.ready.load (std::memory_order_acquire))
            {
                const std::lock_guard<std::mutex> lock (planning);

                if (! slot.ready.load (std::memory_order_relaxed))
                {
                    // Estimated plans touch neither array and come out the same
                    // on every run, so results are repeatable.
                    const int n = 1 << log2Size;
                    Plans p;
                    p.forward = fftw_plan_dft_r2c_1d (n, ws.values, ws.spectra, FFTW_ESTIMATE);
                    p.inverse = fftw_plan_dft_c2r_1d (n, ws.spectra, ws.values, FFTW_ESTIMATE);

                    if (p.forward == nullptr || p.inverse == nullptr)
                    {
                        if (p.forward != nullptr)
                            fftw_destroy_plan (p.forward);

                        if (p.inverse != nullptr)
                            fftw_destroy_plan (p.inverse);

                        throw std::bad_alloc();
                    }

                    slot.plans = p;
                    slot.ready.store (true, std::memory_order_release);
                }
            }

            return slot.plans;
        }

    private:
        struct Slot
        {
            std::atomic<bool> ready { false };
            Plans plans;
        };

        std::mutex planning;
        Slot slots[maxSizeLog2 + 1];
    };

    PlanCache& planCache()
    {
        static PlanCache cache;
        return cache;
    }

    // Sum of n doubles in four interleaved runs, so that the additions do not
    // wait for each other.
    template <typename Term>
    double sumOf (size_t n, Term term) noexcept
    {
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        size_t i = 0;

        for (; i + 4 <= n; i += 4)
        {
            s0 += term (i);
            s1 += term (i + 1);
            s2 += term (i + 2);
            s3 += term (i + 3);
        }

        for (; i < n; ++i)
            s0 += term (i);

        return (s0 + s1) + (s2 + s3);
    }
    // sums[i] = value(0)^2 + .. + value(i - 1)^2 for i = 0 .. n. Four quarters
    // are summed side by side, then each is lifted by the ones before it:
    // a single running sum would wait on every addition.
    template <typename Value>
    void prefixSumsOfSquares (size_t n, Value value, double* sums) noexcept
    {
        const size_t quarter = n / 4;
        double run[4] {};
        sums[0] = 0.0;

        for (size_t i = 0; i < quarter; ++i)
            for (size_t c = 0; c < 4; ++c)
            {
                const size_t at = c * quarter + i;
                const double v = value (at);
                run[c] += v * v;
                sums[at + 1] = run[c];
            }

        for (size_t at = 4 * quarter; at < n; ++at)
        {
            const double v = value (at);
            run[3] += v * v;
            sums[at + 1] = run[3];
        }

        double below = run[0];

        for (size_t c = 1; c < 4; ++c)
        {
            const size_t from = c * quarter + 1;
            const size_t to = c < 3 ? (c + 1) * quarter : n;

            for (size_t i = from; i <= to; ++i)
                sums[i] += below;

            below += run[c];
        }
    }

    // The cross spectrum of two neighbouring template cells u0, u1 against
    // stretch cells v0, v1, v2: conj (u0) (v0 + (-1)^k v1) + conj (u1) (v1 +
    // (-1)^k v2) for bins k = 0 .. bins - 1 (an odd count), written to product
    // or added to it. Even and odd bins are taken in pairs so that no bin
    // needs a sign of its own, and both templates in one pass so that the
    // product is stored once.
    template <bool accumulate>
    void crossSpectrum (const fftw_complex* u0, const fftw_complex* u1,
                        const fftw_complex* v0, const fftw_complex* v1, const fftw_complex* v2,
                        size_t bins, fftw_complex* product) noexcept
    {
        const auto bin = [&] (size_t k, double sign)
        {
            const double ar = v0[k][0] + sign * v1[k][0], ai = v0[k][1] + sign * v1[k][1];
            const double br = v1[k][0] + sign * v2[k][0], bi = v1[k][1] + sign * v2[k][1];
            double re = u0[k][0] * ar + u0[k][1] * ai + (u1[k][0] * br + u1[k][1] * bi);
            double im = u0[k][0] * ai - u0[k][1] * ar + (u1[k][0] * bi - u1[k][1] * br);

            if constexpr (accumulate)
            {
                re += product[k][0];
                im += product[k][1];
            }

            product[k][0] = re;
            product[k][1] = im;
        };

        size_t k = 0;

        for (; k + 1 < bins; k += 2)
        {
            bin (k, 1.0);
            bin (k + 1, -1.0);
        }

        for (; k < bins; ++k)
            bin (k, 1.0);
    }
} // namespace

void differenceFunction (const float* x, int window, int maxLag, double* d)
{
    d[0] = 0.0;

    if (maxLag <= 0)
        return;

    if (window <= 0)
    {
        std::fill (d + 1, d + maxLag + 1, 0.0);
        return;
    }

    const auto w = (size_t) window;
    const auto lags = (size_t) maxLag;
    const size_t total = w + lags;      // x[0 .. total) is read

    // A cell long enough for all lags in one chunk where that is affordable.
    size_t cell = minCell;
    int log2Size = 7;

    while (cell < lags + 1 && cell < maxCell)
    {
        cell *= 2;
        ++log2Size;
    }

    const size_t size = 2 * cell;                       // transform length
    const size_t bins = cell + 1;                       // size / 2 + 1
    const size_t stride = cell + 2;                     // bins rounded up to an even count
    const size_t fullCells = w / cell;                  // window cells without a cut
    const size_t windowCells = (w + cell - 1) / cell;
    const size_t cells = (total + cell - 1) / cell;     // cells holding any value
    const size_t chunks = (lags + 1 + cell - 1) / cell; // chunks of lags 0 .. maxLag
    const size_t ringSize = windowCells + 2;

    if (log2Size > maxSizeLog2)
        throw std::bad_alloc();

    // Spectra: the window cells, a ring of stretch cells, one of zeros (for
    // missing cells), the cross spectrum.
    thread_local Workspace ws;
    ws.reserve (size, w + cell + 1, windowCells + ringSize + 2, stride);
    const Plans& plans = planCache().get (log2Size, ws);

    fftw_complex* const templates = ws.spectra;
    fftw_complex* const ring = ws.spectra + windowCells * stride;
    fftw_complex* const zeros = ring + ringSize * stride;
    fftw_complex* const product = zeros + stride;
    std::fill (&zeros[0][0], &zeros[0][0] + 2 * bins, 0.0);

    // d does not change when a constant is taken off every value. Taking off
    // the mean keeps an offset out of the energies, whose size sets the
    // rounding of the correlation; a constant signal gives exact zeros.
    const double mean = sumOf (total, [x] (size_t i) { return (double) x[i]; }) / (double) total;
    const auto y = [x, mean] (size_t i) { return (double) x[i] - mean; };

    // Transforms y over [first, end), zero-padded to the transform length.
    const auto transform = [&] (size_t first, size_t end, fftw_complex* out)
    {
        const size_t n = end > first ? end - first : 0;

        for (size_t i = 0; i < n; ++i)
            ws.values[i] = y (first + i);

        std::fill (ws.values + n, ws.values + size, 0.0);
        fftw_execute_dft_r2c (plans.forward, ws.values, out);
    };

    for (size_t g = 0; g < windowCells; ++g)
        transform (g * cell, std::min ((g + 1) * cell, w), templates + g * stride);

    // The spectrum of stretch cell h, zeros past the last value. The
    // window's full cells are their own templates.
    size_t transformed = fullCells;

    const auto stretchCell = [&] (size_t h) -> const fftw_complex*
    {
        if (h >= cells)
            return zeros;

        if (h < fullCells)
            return templates + h * stride;

        for (; transformed <= h; ++transformed)
            transform (transformed * cell, std::min ((transformed + 1) * cell, total),
                       ring + (transformed % ringSize) * stride);

        return ring + (h % ringSize) * stride;
    };

    const double frameEnergy = sumOf (w, [&y] (size_t j) { return y (j) * y (j); });
    const double scale = 1.0 / (double) size;

    for (size_t chunk = 0; chunk < chunks; ++chunk)
    {
        // Lags first .. last of this chunk, against the values from `first` on.
        const size_t first = chunk * cell;
        const size_t last = std::min (first + cell - 1, lags);

        // Cross spectrum: each template cell against the 2M values from the
        // matching stretch cell on, two template cells at a time.
        for (size_t g = 0; g < windowCells; g += 2)
        {
            const bool pair = g + 1 < windowCells;
            const fftw_complex* v0 = stretchCell (g + chunk);
            const fftw_complex* v1 = stretchCell (g + chunk + 1);
            const fftw_complex* v2 = pair ? stretchCell (g + chunk + 2) : zeros;
            const fftw_complex* u0 = templates + g * stride;
            const fftw_complex* u1 = pair ? templates + (g + 1) * stride : zeros;

            if (g == 0)
                crossSpectrum<false> (u0, u1, v0, v1, v2, bins, product);
            else
                crossSpectrum<true> (u0, u1, v0, v1, v2, bins, product);
        }

        fftw_execute_dft_c2r (plans.inverse, product, ws.values);

        // Energies of the shifted windows: prefix sums over the values these
        // lags reach.
        const size_t reach = std::min (last + w, total) - first;
        prefixSumsOfSquares (reach, [&y, first] (size_t i) { return y (first + i); }, ws.sums);

        for (size_t tau = std::max (first, (size_t) 1); tau <= last; ++tau)
        {
            const size_t k = tau - first;
            const double value = frameEnergy + (ws.sums[k + w] - ws.sums[k]) - 2.0 * scale * ws.values[k];

            // A sum of squares; rounding can take a near-zero one below 0.
            d[tau] = std::max (value, 0.0);
        }
    }
}

} // namespace smp
