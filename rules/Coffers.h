#pragma once
// What creating and removing a coffer may touch on disk, without any control: the names that stay
// inside the data folders and the deletion of a coffer's files.
#include <QString>

// True when CofferIndexFile(name) lies in the working folder and CofferFolder(name) inside the coffers
// folder: not empty, not ".", no separator, no ".." and no control character. Removal from the
// system deletes only there.
bool IsContainedCofferName(const QString& name);

// Deletes a coffer's index file, the files directly in its item folder and the folder when that is
// then empty. Nothing outside the working folder's index file and the coffers tree is touched;
// failures are ignored.
void DeleteCofferFromSystem(const QString& name);
