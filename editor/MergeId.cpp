/*
 * Steps one process-wide counter, so ids repeat after 899 calls.
 */
#include "editor/MergeId.h"

namespace smpui
{

int nextMergeId()
{
    static int counter = 100;
    counter = counter >= 999 ? 101 : counter + 1;
    return counter;
}

} // namespace smpui
