// The main window: creating, switching and removing coffers.
#include "Unit1.h"

void TMainFrm::ConnectCofferHandlers()
{
}
