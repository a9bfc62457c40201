#pragma once
// What adding an item needs to know about files, without any control: the binary probe, the file
// rule of the file-browser add, loading a file as code text and naming the new item file.
#include <QString>
#include <QStringList>

// True when the file's first 8192 bytes hold a NUL byte. A file that cannot be read is not binary.
bool IsBinaryFile(const QString& path);

// Whether the file-browser add takes this path: an existing file with an extension.
bool IsAddableFile(const QString& path);

// The whole file as the code box holds it: every CR, LF or CR LF one line break, cut at a NUL.
// Throws platform::EFileError when the file cannot be read.
QString LoadCodeText(const QString& path);

// "coffers\" + coffer + "\" + file name, as index lines store it.
QString ItemPath(const QString& coffer, const QString& fileName);

// The item path for a new item: ItemPath(coffer, fileName), unless one of the taken paths already
// names that file; then the first free "Stem (n).ext", n = 2, 3, ... Paths compare ignoring case
// and separator style, so two entries never share a file on any file system.
QString FreeItemPath(const QString& coffer, const QString& fileName, const QStringList& taken);

// A field that would break the index line format: one holding "~", CR or LF.
bool BreaksIndexLine(const QString& field);
