#pragma once

// The MODULATION page: the two LFOs, the modulation envelope and the sixteen
// rows that say what moves what.

#include "editor/Panel.h"
#include "editor/Pick.h"
#include "editor/Tog.h"
#include "editor/Val.h"

#include <functional>

namespace smpui
{

class ModPanel : public Panel
{
public:
    using Field = std::function<float& (smp::Instrument&)>;

    explicit ModPanel (Ctx& c);
    ~ModPanel() override;

    void paint (juce::Graphics& g) override;

    // A value box on a float of the instrument, with its own merge id.
    Val* ival (juce::Rectangle<int> bounds, const char* caption, float min, float max, float def, Field field,
               Val::Formatter fmt, const char* help, float skew);

    // Where row r (0..15) lies: rows 1 to 8 on the left, 9 to 16 on the right.
    static juce::Point<int> rowOrigin (int row);

    // Where a row's controls lie from its origin, and how wide they are.
    struct Column { int x, width; };
    static constexpr Column sourceColumn { 22, 128 }, destinationColumn { 154, 148 }, amountColumn { 306, 70 },
                            clearColumn { 380, 24 };

    // The controls of one row, also owned in `items`.
    struct Row
    {
        Pick* source = nullptr;
        Pick* destination = nullptr;
        Val* amount = nullptr;
        Tog* clear = nullptr;
    };
    std::array<Row, smp::Instrument::numMods> rows;

    // The rows' title, and the names of their columns: each name sits over
    // its column of rows 9 to 16, clear of the title over rows 1 to 8.
    static constexpr const char* rowsTitle = "WHAT MOVES WHAT";
    struct ColumnName { const char* text; Column column; };
    static constexpr ColumnName columnNames[] { { "SOURCE", sourceColumn }, { "DESTINATION", destinationColumn },
                                                { "AMOUNT", amountColumn } };
    static constexpr const char* tip =
        "Quickest way in: right-click a control on the other tabs and choose a macro. MPE controllers: switch MPE on "
        "(right) and use Pressure and Slide here.";
};

} // namespace smpui
