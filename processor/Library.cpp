#include "processor/Library.h"

namespace smp
{

Library::Library (juce::File libraryFile) : file (std::move (libraryFile)) {}

Library::~Library() = default;

} // namespace smp
