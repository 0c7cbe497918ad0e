/*
 * Builds the menu for one modulation destination and carries out the item chosen from it. show
 * opens the menu that build makes and hands the result to choose, which edits a copy of the
 * processor's instrument, commits it, pulls and reports in words. Links are rows of the
 * instrument's modulation table, each with a source, a destination and an amount.
 */
#include "editor/MacroLinkMenu.h"

#include "model/Names.h"
#include "processor/SampProcessor.h"

namespace smpui::macroLink
{

namespace
{
    constexpr int firstMacroSource = smp::modsrc::macro1;
}

juce::String destName (int dest)
{
    return juce::isPositiveAndBelow (dest, smp::Names::dests.size()) ? smp::Names::dests[dest] : juce::String();
}

juce::PopupMenu build (const Ctx& ctx, int dest)
{
    const auto name = destName (dest);
    juce::PopupMenu macros;

    for (int k = 0; k < smp::Instrument::numMacros; ++k)
        macros.addItem (firstMacroId + k, ctx.snapshot->macroNames[(size_t) k]);

    bool linked = false;
    // A row counts whatever its source is, not only when a macro drives it.
    for (const auto& m : ctx.snapshot->mods)
        linked = linked || (m.dst == dest && m.src != smp::modsrc::none);

    juce::PopupMenu menu;
    menu.addSubMenu ("Link a macro to " + name, macros);
    menu.addItem (removeId, "Remove everything that moves " + name, linked);
    return menu;
}

void choose (Ctx& ctx, int dest, int result)
{
    const auto name = destName (dest);
    auto& proc = ctx.processor;

    if (result >= firstMacroId && result < firstMacroId + smp::Instrument::numMacros)
    {
        const int k = result - firstMacroId;
        auto copy = std::make_shared<smp::Instrument> (*proc.current);
        bool placed = false;

        for (auto& m : copy->mods)
        {
            // A free row has neither source nor destination; a half-filled one is left alone. The
            // first free row is taken.
            if (m.src == smp::modsrc::none && m.dst == smp::moddst::none)
            {
                // Item 102 gives k = 2, the third macro, linked at an amount of 0.5.
                m = { firstMacroSource + k, dest, 0.5f };
                placed = true;
                break;
            }
        }

        // Committed also when every row is taken: the step changes nothing.
        proc.commit (std::move (copy), 0);
        ctx.pull();
        ctx.say (placed ? ctx.snapshot->macroNames[(size_t) k] + " now moves " + name + " (set how much on the MOD tab)"
                        : juce::String ("All 16 modulation rows are in use"));
    }
    else if (result == removeId)
    {
        auto copy = std::make_shared<smp::Instrument> (*proc.current);

        for (auto& m : copy->mods)
            if (m.dst == dest)
                m = {};

        proc.commit (std::move (copy), 0);
        ctx.pull();
        ctx.say ("Links removed");
    }
}

void show (Ctx& ctx, int dest, juce::Component& target)
{
    // Only the target is guarded; ctx is held as a plain pointer and has to live as long as the
    // target does.
    juce::Component::SafePointer<juce::Component> safe (&target);
    auto* c = &ctx;

    build (ctx, dest).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                     [safe, c, dest] (int result)
                                     {
                                         if (safe != nullptr && result != 0)
                                             choose (*c, dest, result);
                                     });
}

} // namespace smpui::macroLink
