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

// The most a code box takes from a file, in bytes of the file: 16 MB opens in a few seconds, where
// hundreds of megabytes froze the program for minutes and took gigabytes.
inline constexpr qint64 kCodeCapacity = qint64(16) << 20;

// Throws platform::EFileError naming the limit when the file holds more than the code box takes;
// only the file's size is looked at, nothing is read.
void CheckCodeCapacity(const QString& path);

// The whole file as the code box holds it: every CR, LF or CR LF one line break, NUL bytes kept.
// Throws platform::EFileError when the file cannot be read or is larger than kCodeCapacity.
QString LoadCodeText(const QString& path);

// The file an index line's item path names, as the disk takes it. Item paths are relative and
// stay inside the working folder's coffers folder: an absolute path, one that climbs out by "..",
// or one that a link below that folder leads elsewhere throws platform::EFileError, before
// anything is opened. The coffers folder itself may be a link; it is where the data live.
QString ItemFileOnDisk(const QString& itemPath);
