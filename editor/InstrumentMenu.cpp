#include "editor/Root.h"

// The instrument menu and its file dialogs.

namespace smpui
{

void Root::fileMenu() {}
void Root::open (bool) {}
void Root::save (bool) {}
void Root::exportSfz() {}
void Root::relink() {}

} // namespace smpui
