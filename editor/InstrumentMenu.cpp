/*
 * Builds the instrument menu, turns the chosen id into an action and carries out that action on
 * the processor. Actions that need a file run in two halves: the first opens a dialog through
 * launchChooser and returns at once, and the second, a method ending in Chosen, runs when a file
 * or folder comes back. Saving and exporting add a third stage, where SaveTarget settles the real
 * target before anything is written. Callbacks that may come late hold a SafePointer, since the
 * editor can close while a dialog is up.
 */
#include "editor/Root.h"

// The instrument menu and its file dialogs.

#include "editor/AskText.h"
#include "editor/Relink.h"
#include "model/FactoryInstruments.h"
#include "model/Names.h"
#include "model/SfzWriter.h"
#include "processor/SampProcessor.h"

namespace smpui
{

namespace
{
    // Ids start at 1 because a popup menu reports 0 when it is dismissed. factoryId is the base of
    // a run: built-in instrument i has id 100 + i, so 100 to 104 must stay free of other entries.
    enum MenuId
    {
        newId = 1, openId = 2, saveId = 3, saveAsId = 4, saveWithSamplesId = 5, exportId = 6,
        renameId = 7, findMissingId = 8, openFolderId = 9, factoryId = 100
    };

    const juce::String ownExtension { ".morvinsampler" };

    // Every kind the open dialog offers, in both letter cases: the framework's
    // own dialog matches patterns case-sensitively here.
    juce::String openPatterns()
    {
        const juce::StringArray kinds { "morvinsampler", "squarn", "sfz", "dspreset", "wav", "aif",
                                        "aiff", "flac", "ogg", "mp3", "w64", "bwf" };
        juce::StringArray patterns;
        for (const auto& k : kinds)
            patterns.add ("*." + k);
        for (const auto& k : kinds)
            patterns.add ("*." + k.toUpperCase());
        return patterns.joinIntoString (";");
    }

    // The absolute-path test comes first because juce::File expects a full path; a relative one
    // stops here without a File being made from it.
    bool isOpenFile (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    }

    constexpr int openFiles = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    constexpr int openFolders = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    // The dialog's own overwrite warning stays off: it would ask about the
    // name before the extension goes on. saveChosen and exportChosen ask
    // about the file really written.
    constexpr int saveFiles = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
}

// Built afresh for each showing, so the two greyed-out states are current: Save needs a file that
// still exists on disk, and the missing-samples entry needs at least one missing sample in the
// snapshot.
juce::PopupMenu Root::buildFileMenu() const
{
    juce::PopupMenu factory;
    for (int i = 0; i < 5; ++i)
        factory.addItem (factoryId + i, smp::factoryNames[i]);

    juce::PopupMenu m;
    m.addItem (newId, "New, empty");
    m.addItem (openId, "Open...  (Morvin Sampler, SFZ, Decent Sampler, or any audio file)");
    m.addItem (openFolderId, "Open a folder of samples...");
    m.addSubMenu ("Built-in instruments", factory);
    m.addSeparator();
    m.addItem (saveId, "Save", isOpenFile (ctx.processor.currentFile.get()));
    m.addItem (saveAsId, "Save as...");
    m.addItem (saveWithSamplesId, "Save with its samples...  (one folder you can move, back up or share)");
    m.addItem (exportId, "Export as SFZ...");
    m.addSeparator();
    m.addItem (renameId, "Rename...");
    m.addItem (findMissingId, "Find missing samples...", ctx.snapshot->missing() > 0);
    return m;
}

void Root::fileMenu()
{
    juce::Component::SafePointer<Root> safe (this);
    auto options = juce::PopupMenu::Options();
    if (instrumentButton != nullptr)
        options = options.withTargetComponent (instrumentButton);

    // The menu returns before a choice is made, so the callback goes through the SafePointer and
    // does nothing if the Root has been deleted meanwhile.
    buildFileMenu().showMenuAsync (options.withMousePosition(), [safe] (int id)
    {
        if (safe != nullptr)
            safe->fileMenuChosen (id);
    });
}

// An id that matches no branch, such as the 0 of a dismissed menu, falls through to the final pull
// and changes nothing. The branches that open a dialog also reach that pull straight away, so
// their later callbacks must refresh the context themselves.
void Root::fileMenuChosen (int id)
{
    auto& p = ctx.processor;

    if (id == newId)
        startInstrument (-1);
    else if (id >= factoryId && id < factoryId + 5)
        startInstrument (id - factoryId);
    else if (id == openId)
        open (false);
    else if (id == openFolderId)
        open (true);
    else if (id == saveId)
    {
        // The menu item's check is not relied on here. The unchecked File constructor accepts
        // whatever path is stored, and the && keeps saveInstrument from being called unless that
        // path is absolute.
        const auto path = p.currentFile.get();
        const auto file = juce::File::createFileWithoutCheckingPath (path);
        const bool saved = juce::File::isAbsolutePath (path) && p.saveInstrument (file, false);
        ctx.say (saved ? "Saved " + file.getFileName() : juce::String ("Couldn't save"));
    }
    else if (id == saveAsId)
        save (false);
    else if (id == saveWithSamplesId)
        save (true);
    else if (id == exportId)
        exportSfz();
    else if (id == renameId)
    {
        juce::Component::SafePointer<Root> safe (this);
        askText (this, "Name this instrument", ctx.snapshot->name, [safe] (const juce::String& name)
        {
            if (safe != nullptr)
                safe->renameTo (name);
        });
    }
    else if (id == findMissingId)
        relink();

    ctx.pull();
}

// A negative index gives an empty instrument, and 0 to 4 a built-in one. The message comes last
// because it reads the name of the instrument just committed.
void Root::startInstrument (int factoryIndex)
{
    auto& p = ctx.processor;

    // Outside the history: UNDO brings the old instrument back, not these.
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (param->getDefaultValue());
    // Solo is kept in the processor and not in the instrument, so a mask left from the old layers
    // would otherwise carry over to the new ones.
    p.soloMask.store (0);

    auto fresh = factoryIndex < 0 ? std::make_shared<smp::Instrument>()
                                  : std::make_shared<smp::Instrument> (smp::factoryInstrument (factoryIndex));
    p.commit (std::move (fresh), 0);

    // The file, layer and selection belong to the instrument just replaced. With the old path left
    // in place, Save would write the new instrument over the old one's file.
    p.currentFile = juce::String();
    p.currentLayer = 0;
    p.selection.clear();
    ctx.pull();

    ctx.say (factoryIndex < 0 ? juce::String ("New instrument: drop some samples in") : "Loaded " + p.current->name);
}

// Outer spaces are dropped and a blank name is ignored, so "  Bass " becomes "Bass" while "   "
// leaves the name and the history alone.
void Root::renameTo (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return;

    auto copy = std::make_shared<smp::Instrument> (*ctx.processor.current);
    copy->name = trimmed;
    ctx.processor.commit (std::move (copy), 0);
    ctx.pull();
}

//==============================================================================
void Root::launchChooser (const juce::String& title, const juce::File& start, const juce::String& patterns, int mode,
                          std::function<void (Root&, const juce::File&)> then)
{
    // The framework's own dialog: it needs no desktop helper program. A new
    // dialog replaces the one before, which then never calls back.
    ctx.chooser = std::make_unique<juce::FileChooser> (title, start, patterns, false);

    // The chooser belongs to the context and not to this Root, so its callback has to check that
    // the Root is still there.
    juce::Component::SafePointer<Root> safe (this);
    ctx.chooser->launchAsync (mode, [safe, then = std::move (then)] (const juce::FileChooser& chooser)
    {
        // A cancelled dialog gives an empty File, which ends the action here without a message.
        const auto result = chooser.getResult();
        if (safe != nullptr && result != juce::File())
            then (*safe, result);
    });
}

// Characters that file names can't hold are removed before the extension goes on: "Kick/Snare"
// with ".sfz" suggests "KickSnare.sfz".
juce::File Root::saveStartFile (const juce::String& extension) const
{
    return SampleQuarnProcessor::userFolder().getChildFile (juce::File::createLegalFileName (ctx.snapshot->name)
                                                           + extension);
}

// Both dialogs lead to openChosen, which hands files and folders alike to the processor. The
// folder dialog passes no patterns, as there are no file names to filter.
void Root::open (bool folder)
{
    if (folder)
        launchChooser ("Open a folder of samples", SampleQuarnProcessor::userFolder(), {}, openFolders,
                       [] (Root& r, const juce::File& f) { r.openChosen (f); });
    else
        launchChooser ("Open an instrument or a sample", SampleQuarnProcessor::userFolder(), openPatterns(), openFiles,
                       [] (Root& r, const juce::File& f) { r.openChosen (f); });
}

void Root::save (bool withSamples)
{
    launchChooser (withSamples ? "Save the instrument and its samples" : "Save the instrument",
                   saveStartFile (ownExtension), "*" + ownExtension, saveFiles,
                   [withSamples] (Root& r, const juce::File& f) { r.saveChosen (f, withSamples); });
}

void Root::exportSfz()
{
    launchChooser ("Export as SFZ (with its samples)", saveStartFile (".sfz"), "*.sfz", saveFiles,
                   [] (Root& r, const juce::File& f) { r.exportChosen (f); });
}

void Root::relink()
{
    launchChooser ("Where are the samples now? Pick a folder; sub-folders are searched too",
                   SampleQuarnProcessor::userFolder(), {}, openFolders,
                   [] (Root& r, const juce::File& f) { r.relinkChosen (f); });
}

//==============================================================================
void Root::openChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto error = ctx.processor.openFile (chosen);
    // The pull must come before the message, which takes the loaded name from the snapshot. An
    // empty error text means the file was opened.
    ctx.pull();
    ctx.say (error.isNotEmpty() ? error : "Loaded " + ctx.snapshot->name);
}

void Root::saveChosen (const juce::File& chosen, bool withSamples)
{
    if (chosen == juce::File())
        return;

    juce::Component::SafePointer<Root> safe (this);
    // The write happens inside the callback, with the target that confirm hands back and not the
    // name typed in the dialog. withSamples is captured by value because this method may have
    // returned by then.
    SaveTarget::confirm (SaveTarget::fileFor (chosen, ownExtension), askReplace,
                         [safe, withSamples] (const juce::File& target)
                         {
                             if (safe == nullptr)
                                 return;

                             auto& r = *safe;
                             if (r.ctx.processor.saveInstrument (target, withSamples))
                                 r.ctx.say ("Saved " + target.getFileName()
                                            + (withSamples ? " with its samples beside it" : ""));
                             else
                                 r.ctx.say ("Couldn't write that file");
                         });
}

void Root::exportChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    juce::Component::SafePointer<Root> safe (this);
    const auto chosenName = chosen.getFileName();

    SaveTarget::confirm (SaveTarget::fileFor (chosen, ".sfz"), askReplace,
                         [safe, chosenName] (const juce::File& target)
                         {
                             if (safe == nullptr)
                                 return;

                             auto& p = safe->ctx.processor;
                             const auto instrument = p.current;
                             // Collecting comes before writing because writeSfz needs the
                             // resulting renames to refer to the samples. Both steps use the same
                             // instrument, so the names in the file match the ones collected.
                             const auto renames = p.collectSamples (*instrument, target);

                             // Copies already made stay beside the target either way.
                             if (smp::writeSfz (*instrument, target, renames))
                                 safe->ctx.say ("Exported " + chosenName + ": opens in any SFZ player");
                             else
                                 safe->ctx.say ("Couldn't write that file");
                         });
}

void Root::relinkChosen (const juce::File& chosen)
{
    if (! chosen.isDirectory())
        return;

    auto& p = ctx.processor;
    int found = 0;

    // With nothing missing, the folder is not indexed and no commit is made, which keeps an empty
    // step out of the history; the message then reports 0 found.
    if (p.current->missing() > 0)
    {
        const auto index = Relink::index (chosen);
        auto copy = std::make_shared<smp::Instrument> (*p.current);
        found = Relink::apply (*copy, index, [&p] (const juce::String& path) { return p.sample (path); });
        p.commit (std::move (copy), 0);
    }

    // The count of samples still missing is read from the snapshot, so the relinked instrument has
    // to be pulled first. If 3 of 5 are found, the message says 3 found, 2 still missing.
    ctx.pull();
    ctx.say (juce::String (found) + " found, " + juce::String (ctx.snapshot->missing()) + " still missing");
}

} // namespace smpui
