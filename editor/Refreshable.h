#pragma once

namespace smpui
{

// A control that re-reads what it shows from its functions and repaints only
// when something it shows has changed.
class Refreshable
{
public:
    virtual ~Refreshable() = default;
    virtual void refresh() = 0;
};

} // namespace smpui
