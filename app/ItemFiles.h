#pragma once
// What adding an item needs to know about files, without any control: the binary probe, the file
// rule of the file-browser add and loading a file as code text. Naming the new item file is the
// coffer data's rule (CofferData.h).
#include <QString>
#include <QStringList>

// True when the file's first 8192 bytes hold a NUL byte. A file that cannot be read is not binary.
bool IsBinaryFile(const QString& path);

// Whether the file-browser add takes this path: an existing file with an extension.
bool IsAddableFile(const QString& path);

// The whole file as the code box holds it: every CR, LF or CR LF one line break, NUL bytes kept.
// Throws platform::EFileError when the file cannot be read.
QString LoadCodeText(const QString& path);
