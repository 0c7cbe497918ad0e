#pragma once

// Monophonic pitch detector: a normalised difference function over up to
// three short frames taken just after the loudest point of the first six
// seconds.

namespace smp
{

// Seconds after the peak at which the analysis frames start.
inline constexpr double pitchFrameOffsets[3] { 0.03, 0.12, 0.25 };

// One frame the detector analysed: its first decimated frame, the lag it
// chose before refinement, and the note and confidence that frame gave.
struct PitchFrame
{
    int start = 0;
    int lag = 0;
    double note = -1.0;
    double confidence = 0.0;
};

// The analysed frames in the order they were taken (at most three).
struct PitchFrames
{
    PitchFrame frame[3];
    int count = 0;
};

// Detected pitch of `count` mono frames at `rate` as a fractional MIDI note
// (69 = 440 Hz), or -1 when none was found. `confidence` gets 0..1 in every
// case (0 when the signal was too short, too quiet or had no usable frame).
// `frames`, when given, receives what each analysed frame found.
float detectPitch (const float* mono, int count, double rate, float& confidence, PitchFrames* frames = nullptr);

// d[tau] = sum over j < window of (x[j] - x[j + tau])^2 for tau = 1 .. maxLag,
// summed in double precision; d[0] is set to 0. x must hold window + maxLag
// values, d maxLag + 1. Safe to call from several threads at once.
void differenceFunction (const float* x, int window, int maxLag, double* d);

// Parabolic refinement of an integer lag from the normalised difference at
// tau - 1, tau and tau + 1. The result stays within half a sample of tau even
// when the three points do not bracket a minimum.
double refineLag (double a, double b, double c, int tau) noexcept;

} // namespace smp
