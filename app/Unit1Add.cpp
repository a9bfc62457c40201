// The main window: adding items; the language manager command.
#include "Unit1.h"

void TMainFrm::ConnectAddHandlers()
{
}
