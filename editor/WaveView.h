#pragma once

// The waveform of the primary zone's sample with its start, end and loop
// markers: the markers are dragged by the mouse, the wheel zooms around the
// pointer and a double-click shows the whole sample again.

#include "editor/Ctx.h"
#include "editor/WaveDetail.h"

#include <memory>

namespace smpui
{

class WaveShading;

class WaveView : public juce::Component
{
public:
    // Markers a press can take.
    enum Marker { none = -1, startMarker = 0, endMarker = 1, loopStartMarker = 2, loopEndMarker = 3 };

    static constexpr float pickPixels = 9.0f;   // a marker is taken within this distance
    static constexpr int minGap = 16;           // frames kept between paired markers
    static constexpr int minFramesOnShow = 64;

    explicit WaveView (Ctx& c);
    ~WaveView() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    // Follows the sample on show (null: none). A different sample shows whole
    // and repaints; true when it was different.
    bool show (const smp::SamplePtr& sample);
    // True when `sample` is the one on show: the same object, not merely the same address.
    bool isShowing (const smp::SamplePtr& sample) const;
    // The play cursor in frames, -1 for none; repaints when it changes.
    void setCursor (int frame);

    // The view mapping for a sample of `frames` frames: the x of a frame, and
    // the frame under a pixel column (clamped to 0..frames).
    float xOf (double frame, int frames) const;
    int frameAt (float px, int frames) const;

    Ctx* ctx;
    double viewStart = 0.0, viewEnd = 1.0;
    std::weak_ptr<const smp::SampleData> shown;
    int cursor = -1;
    int drag = none;
    int gesture = 0;
    // The zone and sample a marker drag began on: a load that lands during
    // the drag changes the selection, and the drag must not follow it.
    int dragIndex = -1;
    std::weak_ptr<const smp::SampleData> dragSample;

private:
    WaveDetail detail;

    void paintWave (juce::Graphics& g, const smp::Zone& zone, const smp::SampleData& s, const WaveShading& shading);
    void paintMarker (juce::Graphics& g, float x, const juce::String& letter, juce::Colour colour, bool leftTag);

    JUCE_DECLARE_NON_COPYABLE (WaveView)
};

} // namespace smpui
