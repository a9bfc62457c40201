// The index-line splitter with a load and rebuild round trip: a line read into an entry and
// written back reads as the same entry, and a second round trip writes the same line.
#include "FuzzSupport.h"
#include "app/Unit1.h"

namespace {
constexpr int kFields = 5; // title, author, language, date, item path

// The entry a loaded line gives: pieces beyond the last field stay with it, as the load keeps them.
QStringList entryOf(const QString& line)
{
    QStringList pieces;
    TMainFrm::SplitString(line, QStringLiteral("~"), pieces);
    QStringList entry;
    for (int i = 0; i < kFields; ++i)
        entry << pieces.value(i);
    if (pieces.size() > kFields)
        entry[kFields - 1] = pieces.mid(kFields - 1).join(u'~');
    return entry;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(fuzz::bytes(data, size));
    QStringList pieces;
    TMainFrm::SplitString(line, QStringLiteral("~"), pieces);
    for (const QString& p : pieces)
        fuzz::check(!p.isEmpty() && !p.contains(u'~'), "an empty piece or a separator in a piece");

    const QStringList entry = entryOf(line);
    const QString rebuilt = entry.join(u'~');
    fuzz::check(entryOf(rebuilt) == entry, "a rebuilt line reads as another entry");
    fuzz::check(entryOf(rebuilt).join(u'~') == rebuilt, "a second round trip writes another line");
    return 0;
}
