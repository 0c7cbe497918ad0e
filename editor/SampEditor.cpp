#include "editor/SampEditor.h"

#include "processor/SampProcessor.h"

SampleQuarnEditor::SampleQuarnEditor (SampleQuarnProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    root = std::make_unique<smpui::Root> (p);
    addAndMakeVisible (*root);

    // Clicks anywhere but in a text field give the key commands back to the editor.
    root->addMouseListener (this, true);

    setWantsKeyboardFocus (true);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    // A host keeps the window at the root's shape. The standalone window's size
    // is also set by the desktop's window manager, which may refuse that shape;
    // a fixed shape would then make the two resize each other for ever, so
    // there the editor takes any size and centres the scaled root in it.
    if (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        getConstrainer()->setFixedAspectRatio ((double) smpui::Root::width / smpui::Root::height);

    setSize (smpui::Root::width, smpui::Root::height);
}

SampleQuarnEditor::~SampleQuarnEditor()
{
    root->removeMouseListener (this);
    root.reset();
}

void SampleQuarnEditor::paint (juce::Graphics& g)
{
    if (root == nullptr)
    {
        g.fillAll (juce::Colours::white);
        return;
    }

    // The root paints its own background; only what it leaves uncovered (a
    // window of another shape) is filled here.
    g.excludeClipRegion (root->getBoundsInParent().reduced (1));
    g.fillAll (root->ctx.bg);
}

void SampleQuarnEditor::resized()
{
    if (root == nullptr)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = juce::jmin (w / (float) smpui::Root::width, h / (float) smpui::Root::height);
    root->setBounds (0, 0, smpui::Root::width, smpui::Root::height);
    root->setTransform (juce::AffineTransform::scale (s).translated ((w - s * (float) smpui::Root::width) / 2.0f,
                                                                     (h - s * (float) smpui::Root::height) / 2.0f));
}

void SampleQuarnEditor::mouseDown (const juce::MouseEvent& e)
{
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return;

    if (isShowing())
        grabKeyboardFocus();
}

bool SampleQuarnEditor::keyPressed (const juce::KeyPress& key)
{
    using juce::ModifierKeys;
    const auto mods = key.getModifiers().getRawFlags()
                    & (ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier | ModifierKeys::altModifier
                       | ModifierKeys::commandModifier);
    const int command = ModifierKeys::commandModifier;
    const int code = key.getKeyCode();
    const bool z = code == 'z' || code == 'Z';
    auto& ctx = root->ctx;

    if (z && mods == command)
    {
        processor.undo();
        ctx.pull();
        return true;
    }

    if (z && mods == (command | ModifierKeys::shiftModifier))
    {
        processor.redo();
        ctx.pull();
        return true;
    }

    if ((code == 'a' || code == 'A') && mods == command)
    {
        const int layer = ctx.layer();
        std::vector<int> all;
        for (int i = 0; i < (int) ctx.snapshot->zones.size(); ++i)
            if (ctx.snapshot->zones[(size_t) i].layer == layer)
                all.push_back (i);
        processor.selection = std::move (all);
        return true;
    }

    if ((code == 's' || code == 'S') && mods == command)
    {
        const auto path = processor.currentFile.get();

        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            ctx.say (processor.saveInstrument (juce::File (path), false) ? "Saved " + juce::File (path).getFileName()
                                                            : juce::String ("Couldn't save"));
        else
            root->save (false);

        return true;
    }

    if ((code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) && mods == 0)
    {
        if (processor.selection.empty())
            return false;

        deleteSelection();
        return true;
    }

    return false;
}

void SampleQuarnEditor::deleteSelection()
{
    auto& ctx = root->ctx;
    auto indices = processor.selection;
    auto copy = std::make_shared<smp::Instrument> (*processor.current);

    std::sort (indices.begin(), indices.end(), std::greater<int>());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());

    for (int i : indices)
        if (i >= 0 && i < (int) copy->zones.size())
            copy->zones.erase (copy->zones.begin() + i);

    processor.commit (std::move (copy), 0);
    ctx.pull();
    processor.selection.clear();
}

bool SampleQuarnEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

int SampleQuarnEditor::dropKey (int x, int y) const
{
    // Back into the root's 1280 by 800 space, whole pixels towards zero.
    const auto t = root->getTransform();
    const double s = t.mat00;
    const int rx = (int) ((x - t.mat02) / s), ry = (int) ((y - t.mat12) / s);
    const auto& m = smpui::Root::mapBounds;

    if (! m.contains (rx, ry))
        return -1;

    return juce::jlimit (0, 127, (int) ((rx - m.getX()) / (m.getWidth() / 128.0)));
}

void SampleQuarnEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    processor.addFilesAsync (files, juce::jlimit (0, 7, (int) processor.currentLayer), dropKey (x, y));
}
