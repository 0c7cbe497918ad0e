#pragma once

// A component put on the test display's desktop, with mouse events sent in
// through its window as the window system's would come: the framework hands
// each to the component under the pointer and then to that component's mouse
// listeners, counts the clicks and starts the drags itself. Every event
// carries a time of its own, and separate clicks lie far apart, so they are
// never taken for a double-click.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace edtest
{

class DesktopMouse
{
public:
    explicit DesktopMouse (juce::Component& window)
        : top (window)
    {
        // A temporary window is left alone by the window manager, and off the
        // screen the real pointer never enters it and sends events of its own.
        top.setTopLeftPosition (-8000, -8000);
        top.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        top.setVisible (true);
        EXPECT_NE (top.getPeer(), nullptr);
        pause();
    }

    ~DesktopMouse()
    {
        if (held)
            send (last, {}, 20);
        top.removeFromDesktop();
    }

    // A press at `at` in `c`'s coordinates, the pointer moved there first.
    void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys button = leftButton())
    {
        last = where (c, at);
        send (last, {}, 1);
        send (last, button, 1);
        buttons = button;
        held = true;
    }

    // A move with the button still down.
    void moveTo (juce::Component& c, juce::Point<float> at)
    {
        last = where (c, at);
        send (last, buttons, 20);
    }

    // The release, `afterMs` after the last event.
    void release (juce::Component& c, juce::Point<float> at, int afterMs = 20)
    {
        last = where (c, at);
        held = false;
        send (last, {}, afterMs);
    }

    // A press and its release, long after any earlier click.
    void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys button = leftButton())
    {
        pause();
        press (c, at, button);
        release (c, at);
    }

    void doubleClick (juce::Component& c, juce::Point<float> at)
    {
        pause();
        press (c, at);
        release (c, at);
        press (c, at);
        release (c, at);
    }

    // A press at `from`, moved to `to` in `steps` steps, the button still down.
    void drag (juce::Component& c, juce::Point<float> from, juce::Component& target, juce::Point<float> to,
               int steps = 6)
    {
        pause();
        press (c, from);
        const auto start = where (c, from), end = where (target, to);
        for (int i = 1; i <= steps; ++i)
        {
            last = start + (end - start) * ((float) i / (float) steps);
            send (last, buttons, 20);
        }
    }

    // Lets a gap pass that no double-click spans. The clock stays ahead of
    // the real one, which the framework's own made-up moves are stamped with.
    void pause() { now() = juce::jmax (now(), juce::Time::currentTimeMillis()) + 2000; }

private:
    static juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

    // One clock for every window of the run, never going back.
    static juce::int64& now()
    {
        static juce::int64 t = 0;
        return t;
    }

    juce::Point<float> where (juce::Component& c, juce::Point<float> at) const { return top.getLocalPoint (&c, at); }

    void send (juce::Point<float> at, juce::ModifierKeys mods, int afterMs)
    {
        now() += afterMs;
        if (auto* peer = top.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    now());
    }

    juce::Component& top;
    juce::Point<float> last;
    juce::ModifierKeys buttons;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (DesktopMouse)
};

} // namespace edtest
