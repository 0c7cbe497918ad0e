#pragma once

// What the editor tests share: a processor with its editor, synthesised mouse
// and key events delivered to the real handlers, and snapshot pixels.

#include "editor/SampEditor.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace edtest
{

using juce::ModifierKeys;

// A processor and its editor at the window's start size. The look is light
// unless asked; "Look.txt" is neither read nor written.
struct Rig
{
    explicit Rig (bool dark = false, bool emptyInstrument = false)
    {
        processor.dark = dark;
        if (emptyInstrument)
            processor.commit (std::make_shared<smp::Instrument>(), 0);
        editor = std::make_unique<SampleQuarnEditor> (processor);
    }

    ~Rig()
    {
        editor.reset();
    }

    smpui::Root& root() { return *editor->root; }
    smpui::Ctx& ctx() { return editor->root->ctx; }

    // Replaces the instrument (one undo step) and lets the editor see it.
    void setInstrument (const smp::Instrument& i)
    {
        processor.commit (std::make_shared<smp::Instrument> (i), 0);
        root().refreshAll();
    }

    SampleQuarnProcessor processor;
    std::unique_ptr<SampleQuarnEditor> editor;
};

inline juce::MouseInputSource mouseSource()
{
    return juce::Desktop::getInstance().getMainMouseSource();
}

// A mouse event at `pos` in `c`'s own coordinates; `down` is where the press was.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, ModifierKeys mods = {},
                                 int clicks = 1, juce::Point<float> down = { -1.0f, -1.0f })
{
    if (down.x < 0.0f)
        down = pos;

    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (mouseSource(), pos, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, down, now, clicks, pos != down);
}

inline const ModifierKeys left { ModifierKeys::leftButtonModifier };
inline const ModifierKeys right { ModifierKeys::rightButtonModifier };

inline void press (juce::Component& c, float x, float y, ModifierKeys mods = left)
{
    c.mouseDown (mouseAt (c, { x, y }, mods));
}

// A press at `from`, moves to `to` in `steps` steps and, when asked, the release there.
inline void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, ModifierKeys mods = left,
                  int steps = 4, bool release = true)
{
    c.mouseDown (mouseAt (c, from, mods));
    for (int i = 1; i <= steps; ++i)
        c.mouseDrag (mouseAt (c, from + (to - from) * ((float) i / (float) steps), mods, 1, from));
    if (release)
        c.mouseUp (mouseAt (c, to, mods.withoutMouseButtons(), 1, from));
}

inline void click (juce::Component& c, float x, float y, ModifierKeys mods = left)
{
    c.mouseDown (mouseAt (c, { x, y }, mods));
    c.mouseUp (mouseAt (c, { x, y }, mods.withoutMouseButtons()));
}

inline void doubleClick (juce::Component& c, float x, float y, ModifierKeys mods = left)
{
    click (c, x, y, mods);
    c.mouseDown (mouseAt (c, { x, y }, mods, 2));
    c.mouseUp (mouseAt (c, { x, y }, mods.withoutMouseButtons(), 2));
    c.mouseDoubleClick (mouseAt (c, { x, y }, mods.withoutMouseButtons(), 2));
}

inline void wheel (juce::Component& c, float x, float y, float deltaY)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    c.mouseWheelMove (mouseAt (c, { x, y }), w);
}

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The colour of one pixel of a component as drawn with its children.
inline juce::Colour pixel (juce::Component& c, int x, int y)
{
    return snapshot (c).getPixelAt (x, y);
}

// Keeps a picture for a person to look at (when MORVIN_EDITOR_PICTURES names a folder).
inline void keepPicture (juce::Component& c, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVIN_EDITOR_PICTURES", {});
    if (! juce::File::isAbsolutePath (folder))
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (snapshot (c), out);
}

// Runs the message loop until `done` holds or about `ms` milliseconds pass.
template <typename Condition>
bool waitFor (Condition done, int ms = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

} // namespace edtest
