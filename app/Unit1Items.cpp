// The main window: renaming, deleting and rearranging entries.
#include "Unit1.h"

void TMainFrm::ConnectItemHandlers()
{
}
