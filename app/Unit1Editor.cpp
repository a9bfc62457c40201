// The main window: opening, editing and saving items; the idle rules; view toggles.
#include "Unit1.h"

void TMainFrm::ConnectEditorHandlers()
{
}
