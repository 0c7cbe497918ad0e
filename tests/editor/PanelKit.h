#pragma once

// What the page tests share: finding a page's controls by their captions,
// samples small enough to build in a test, and counting the pixels of a
// colour in a region of a picture.

#include "editor/Knob.h"
#include "editor/Panel.h"
#include "editor/Pick.h"
#include "editor/Tog.h"
#include "editor/Val.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace edtest
{

inline juce::String captionOf (juce::Component* c)
{
    if (auto* t = dynamic_cast<smpui::Tog*> (c)) return t->caption;
    if (auto* v = dynamic_cast<smpui::Val*> (c)) return v->caption;
    if (auto* p = dynamic_cast<smpui::Pick*> (c)) return p->caption;
    if (auto* k = dynamic_cast<smpui::Knob*> (c)) return k->caption;
    return {};
}

// The nth control of type T (counting from 0, in the order the panel built
// them) whose caption reads `caption`; fails the test when there is none.
template <typename T>
T& control (smpui::Panel& panel, const juce::String& caption, int nth = 0)
{
    for (auto* c : panel.items)
        if (auto* t = dynamic_cast<T*> (c))
            if (captionOf (c) == caption && nth-- == 0)
                return *t;

    ADD_FAILURE() << "no control captioned " << caption;
    throw std::runtime_error ("control not found");
}

// A mono sine of `frames` frames at 44.1 kHz with its analysis fields set.
inline smp::SamplePtr sine (int frames, float bpm = 0.0f, float pitch = -1.0f, bool missing = false)
{
    auto s = std::make_shared<smp::SampleData>();
    s->buffer.setSize (1, frames);
    for (int i = 0; i < frames; ++i)
        s->buffer.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 44100.0));
    s->sampleRate = 44100.0;
    s->path = "/nowhere/sine.wav";
    s->name = "sine";
    s->bpm = bpm;
    s->pitch = pitch;
    s->missing = missing;
    return s;
}

inline smp::Zone zoneOn (int layer, int lo, smp::SamplePtr sample)
{
    smp::Zone z;
    z.layer = layer;
    z.lo = z.hi = z.root = lo;
    z.sample = std::move (sample);
    return z;
}

// How many pixels of `area` lie within `tolerance` (per channel) of `colour`.
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++n;
        }

    return n;
}

// The editor drawn whole, in root coordinates (the editor starts at 1280 by 800).
inline juce::Image rootPicture (juce::Component& root)
{
    return root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f);
}

} // namespace edtest
