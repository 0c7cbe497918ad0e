/*
 * Keeps the dark or light choice as one word in a text file, with reading and writing sharing one
 * path helper.
 */
#include "editor/LookFile.h"

#include "model/FileReplace.h"
#include "processor/Brand.h"

namespace smpui::lookFile
{

namespace
{
    juce::File file()
    {
        return qw::brand::appDataFile ("Look.txt", "Look.txt");
    }
}

bool readDark()
{
    const auto f = file();
    return f.existsAsFile() && f.loadFileAsString().trim() == "dark";
}

bool write (bool dark)
{
    const auto f = file();
    // The folder has to exist before the replace, so a failed creation ends here.
    return f.getParentDirectory().createDirectory().wasOk() && smp::replaceFileWithText (f, dark ? "dark" : "light");
}

} // namespace smpui::lookFile
