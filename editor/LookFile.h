#pragma once

// "Look.txt" in the settings folder: "dark" or "light", no line end.

namespace smpui::lookFile
{

// True exactly when the file's trimmed text is "dark"; a missing or unreadable file is light.
bool readDark();

// Replaces the file's content (creating its folder); false when it could not be written.
bool write (bool dark);

} // namespace smpui::lookFile
