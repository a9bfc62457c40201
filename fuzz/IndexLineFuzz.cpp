// The index-line reader with a load and rebuild round trip: a line read into an entry and
// written back reads as the same entry, and a second round trip writes the same line.
#include "CofferData.h"
#include "FuzzSupport.h"

namespace {
// The entry a loaded line gives; a line without fields reads as an entry of empty fields here,
// so its rebuilt line is checked too.
QStringList entryOf(const QString& line)
{
    QStringList fields;
    if (!ReadIndexLine(line, fields))
        fields = QStringList(kIndexFieldCount, QString());
    return fields;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(fuzz::bytes(data, size));
    QStringList pieces;
    SplitFields(line, QString(kFieldSeparator), pieces);
    for (const QString& p : pieces)
        fuzz::check(!p.isEmpty() && !p.contains(kFieldSeparator), "an empty piece or a separator in a piece");

    const QStringList entry = entryOf(line);
    const QString rebuilt = FormatIndexLine(entry);
    fuzz::check(entryOf(rebuilt) == entry, "a rebuilt line reads as another entry");
    fuzz::check(FormatIndexLine(entryOf(rebuilt)) == rebuilt, "a second round trip writes another line");
    return 0;
}
