// The text list reader on any bytes, mixed encodings included: what is read from a file equals
// decoding the bytes, a list or memo written from it reads back as the same text, and lines written
// back in the code pages they were read in read back in them.
#include "FuzzSupport.h"
#include "TextFile.h"

#include <QFile>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::enterScratchFolder();
    const QByteArray input = fuzz::bytes(data, size);
    {
        QFile f(QStringLiteral("in.txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(input);
    }
    const TextLines read = readTextFile(QStringLiteral("in.txt"));
    // NUL bytes included: nothing of the file is left out.
    const TextLines decoded = splitLines(decodeText(input));
    fuzz::check(read.lines == decoded.lines && read.endsWithBreak == decoded.endsWithBreak, "file and bytes differ");
    for (const QString& line : read.lines)
        fuzz::check(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0xFFFD)),
                    "a break or a replacement character in a line");

    QFile::remove(QStringLiteral("list.lst"));
    saveStrings(QStringLiteral("list.lst"), read.lines);
    fuzz::check(loadStrings(QStringLiteral("list.lst")) == read.lines, "a list does not read back");
    saveStrings(QStringLiteral("list.lst"), read.lines);
    fuzz::check(loadStrings(QStringLiteral("list.lst")) == read.lines, "a list saved over itself changed");

    // Lines read as Windows-1252 go back in it: the same lines come back, each in its code page.
    TextFileOrigin none;
    QFile::remove(QStringLiteral("kept.cdb"));
    saveMemoText(QStringLiteral("kept.cdb"), read, none);
    const TextLines kept = readTextFile(QStringLiteral("kept.cdb"));
    fuzz::check(kept.lines == read.lines && kept.cp1252 == read.cp1252, "a line changed its code page");

    saveMemoText(QStringLiteral("in.txt"), read.memoText());
    fuzz::check(readTextFile(QStringLiteral("in.txt")).memoText() == read.memoText(), "a memo does not read back");
    return 0;
}
