#include "FileSizeLimit.h"
#include "WorkDir.h"

#include "Exceptions.h"
#include "TextFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <cstring>
#include <unistd.h>

using namespace platform;
using testsupport::age;
using testsupport::FileStamp;
using testsupport::stampOf;
using testsupport::TempWorkDir;

struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
    bool endsWithBreak;
};

TEST(TextFile, ReadsEveryLineEndingAndKeepsNulBytes)
{
    const QString longLine(10000, QLatin1Char('x'));
    const std::vector<ReadCase> cases = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}, true},
        {"lone lf", "a\nb\n", {"a", "b"}, true},
        {"lone cr", "a\rb", {"a", "b"}, false},
        {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}, false},
        {"no final break", "a\r\nb", {"a", "b"}, false},
        {"blank lines kept", "\r\n\r\nx\r\n", {"", "", "x"}, true},
        {"empty", "", {}, false},
        {"nul is a character",
         QByteArray("a\r\nb\0c\r\nd", 10),
         {"a", QString("b") + QChar(0) + "c", QString("d") + QChar(0)},
         false},
        {"long line whole", longLine.toUtf8() + "\r\n", {longLine}, true},
    };
    TempWorkDir dir;
    for (const auto& c : cases) {
        dir.write("t.txt", c.bytes);
        const TextLines got = readTextFile("t.txt");
        EXPECT_EQ(got.lines, c.lines) << c.name;
        EXPECT_EQ(got.endsWithBreak, c.endsWithBreak) << c.name;
    }
}

TEST(TextFile, ListAndMemoWritesGiveExactBytes)
{
    TempWorkDir dir;
    saveStrings("l.lst", {"a", "", "b"});
    EXPECT_EQ(dir.read("l.lst"), QByteArray("a\r\n\r\nb\r\n"));
    saveStrings("e.lst", {});
    EXPECT_EQ(dir.read("e.lst"), QByteArray());

    saveMemoText("m.txt", "a\nb");
    EXPECT_EQ(dir.read("m.txt"), QByteArray("a\r\nb"));
    saveMemoText("m2.txt", "a\nb\n");
    EXPECT_EQ(dir.read("m2.txt"), QByteArray("a\r\nb\r\n"));
    saveMemoText("m3.txt", "");
    EXPECT_EQ(dir.read("m3.txt"), QByteArray());

    // A memo loaded from a file gives the file back as it was, ending included.
    for (const QByteArray& bytes : {QByteArray("x\r\ny"), QByteArray("x\r\ny\r\n"), QByteArray("\r\n")}) {
        dir.write("in.txt", bytes);
        saveMemoText("out.txt", readTextFile("in.txt").memoText());
        EXPECT_EQ(dir.read("out.txt"), bytes);
    }
}

// The bytes a memo write must give: every CR LF, lone CR and lone LF as one CR LF.
QByteArray CrlfBytes(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

// Lines are written as their memo text would be, also where a break inside a line meets the
// break between lines and where the text goes out in several pieces.
TEST(TextFile, MemoLinesWriteAsTheirJoinedText)
{
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QStringLiteral("line %1 caf\u00e9%2").arg(i).arg(i % 7 == 0 ? "\r" : (i % 11 == 0 ? "\n\r" : ""));
    const std::vector<std::pair<QStringList, bool>> cases = {
        {{}, false},
        {{}, true},
        {{""}, false},
        {{""}, true},
        {{"a", ""}, true},
        {{"a\r", "b"}, false},
        {{"a\r", "\nb"}, true},
        {{"\r\r\n", "\n\r"}, false},
        {{"a\rb\r\nc\n\nd"}, false},
        {many, true},
        {{QString(300000, QLatin1Char('x')) + "\r"}, true},
        // Lone surrogates on either side of a break, and a replacement character of the text's own.
        {{QString("a") + QChar(0xD800), QChar(0xDC00) + QString("b\r"), QString("\n") + QChar(0xD800),
          QString::fromUtf8("\xEF\xBF\xBD caf\xC3\xA9 \xF0\x9F\x98\x80")},
         true},
    };
    TempWorkDir dir;
    for (const auto& [lines, endsWithBreak] : cases) {
        const QString memo = TextLines{lines, endsWithBreak, {}}.memoText();
        saveMemoText("lines.cdb", lines, endsWithBreak);
        saveMemoText("text.cdb", memo);
        EXPECT_EQ(dir.read("lines.cdb"), CrlfBytes(memo)) << lines.join('|').left(60).toStdString();
        EXPECT_EQ(dir.read("text.cdb"), CrlfBytes(memo)) << lines.join('|').left(60).toStdString();
    }
}

// A NUL byte in an item or an index (a crash can leave a run of them) is data: what follows it
// comes back, and a save of what was read gives the file back byte for byte.
TEST(TextFile, NulBytesAndWhatFollowsThemSurviveReadAndSave)
{
    const QByteArray item("head\0tail\r\nmore\0", 17);
    QByteArray index = "A~a~C~1/1/01~coffers\\T\\A.cci\r\n";
    index += QByteArray(300, '\0') + "\r\nB~b~C~1/1/01~coffers\\T\\B.cci\r\nC~c";
    index += '\0';
    index += "~C~1/1/01~coffers\\T\\C.cci\r\n";
    TempWorkDir dir;
    dir.write("item.cci", item);
    saveMemoText("item.cci", readTextFile("item.cci").memoText());
    EXPECT_EQ(dir.read("item.cci"), item);
    dir.write("T.cdb", index);
    const TextLines lines = readTextFile("T.cdb");
    ASSERT_EQ(lines.lines.size(), 4);
    EXPECT_TRUE(lines.lines[2].startsWith("B~b"));
    saveMemoText("T.cdb", lines.lines, lines.endsWithBreak);
    EXPECT_EQ(dir.read("T.cdb"), index);
    saveStrings("T.lst", lines.lines);
    EXPECT_EQ(dir.read("T.lst"), index);
    // Cp1252 lines keep their NUL bytes too.
    const QByteArray mixed("caf\xe9\0x\r\nok\r\n", 12);
    dir.write("m.lst", mixed);
    saveStrings("m.lst", loadStrings("m.lst"));
    EXPECT_EQ(loadStrings("m.lst"), (QStringList{QString::fromUtf8("caf\u00e9") + QChar(0) + "x", "ok"}));
}

// A read marks the lines it took as Windows-1252, counted as the reading rules count lines; a
// write given the marks puts those lines back in it as they were, and a character that code page
// lacks, typed into such a line since, as UTF-8.
TEST(TextFile, LinesReadAsWindows1252GoBackInIt)
{
    TempWorkDir dir;
    dir.write("w.cdb", "caf\xe9\r\n\r\nok \xc3\xa9\rna\xefve \x80\x81\x9f\n\n\xc3Gr\xf6\xdf.");
    TextFileOrigin origin;
    TextLines text = readTextFile("w.cdb", &origin);
    EXPECT_EQ(text.cp1252, (QList<bool>{true, false, false, true, false, true}));
    text.lines[5] += QString::fromUtf8(" \u2615 \u20ac");
    saveMemoText("w.cdb", text, origin);
    EXPECT_EQ(
        dir.read("w.cdb"),
        QByteArray("caf\xe9\r\n\r\nok \xc3\xa9\r\nna\xefve \x80\x81\x9f\r\n\r\n\xc3Gr\xf6\xdf. \xe2\x98\x95 \x80"));
    dir.write("u.cdb", "caf\xc3\xa9\r\n");
    EXPECT_TRUE(readTextFile("u.cdb").cp1252.isEmpty());
}

TEST(TextFile, InvalidUtf8IsReadAsWindows1252)
{
    TempWorkDir dir;
    dir.write("w.txt", "caf\xe9 \x80\r\n");
    EXPECT_EQ(loadStrings("w.txt"), QStringList{QString::fromUtf8("café €")});
    dir.write("u.txt", "caf\xc3\xa9\r\n");
    EXPECT_EQ(loadStrings("u.txt"), QStringList{QString::fromUtf8("café")});
}

// Each line is decoded on its own, so one foreign line garbles nothing else, and a save of what
// was read keeps every character.
TEST(TextFile, MixedEncodingsAreDecodedLineByLine)
{
    TempWorkDir dir;
    dir.write("m.lst", "Caf\xc3\xa9\r\nCaf\xe9\rna\xefve \x80\nplain");
    const QStringList expected = {QString::fromUtf8("Café"), QString::fromUtf8("Café"), QString::fromUtf8("naïve €"),
                                  "plain"};
    EXPECT_EQ(loadStrings("m.lst"), expected);
    saveStrings("m.lst", loadStrings("m.lst"));
    EXPECT_EQ(loadStrings("m.lst"), expected);
    // A UTF-8 sequence cut by a line break makes only its own lines Windows-1252.
    dir.write("cut.txt", "\xc3\r\n\xa9ok\r\n\xc3\xa9\r\n");
    EXPECT_EQ(loadStrings("cut.txt"),
              (QStringList{QString::fromUtf8("Ã"), QString::fromUtf8("©ok"), QString::fromUtf8("é")}));
}

TEST(TextFile, ByteOrderMarksAreKeptAcrossReadAndSave)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    TempWorkDir dir;
    for (const QByteArray& bytes : {bom + "x\r\ny", bom + bom + "x\r\n", bom + "caf\xe9\r\n\xc3\xa9"}) {
        dir.write("b.cci", bytes);
        for (int save = 0; save < 3; ++save)
            saveMemoText("b.cci", readTextFile("b.cci").memoText());
        EXPECT_EQ(readTextFile("b.cci").memoText(), splitLines(decodeText(bytes)).memoText())
            << bytes.toHex().constData();
        EXPECT_TRUE(dir.read("b.cci").startsWith(bytes.startsWith(bom + bom) ? bom + bom : bom))
            << bytes.toHex().constData();
    }
    EXPECT_EQ(readTextFile("b.cci").lines.first(), QString::fromUtf8("café")) << "the mark is not text";
    dir.write("l.lst", bom + "A\r\n");
    saveStrings("l.lst", loadStrings("l.lst") << "B");
    EXPECT_EQ(dir.read("l.lst"), bom + "A\r\nB\r\n");
    saveStrings("new.lst", {"A"});
    EXPECT_EQ(dir.read("new.lst"), QByteArray("A\r\n"));
}

TEST(TextFile, FailedWritesThrowAndLeaveTheOldFile)
{
    TempWorkDir dir;
    EXPECT_THROW(readTextFile("missing.txt"), EFileError);
    EXPECT_THROW(saveStrings("no/such/folder/x.lst", {"a"}), EFileError);
    EXPECT_THROW(saveStrings(QString("ab") + QChar(u'\0') + "cd.cdb", {"a"}), EFileError);
    EXPECT_FALSE(dir.exists("ab"));

    dir.write("ro.lst", "old\r\n");
    dir.makeReadOnly("ro.lst");
    try {
        saveStrings("ro.lst", {"new"});
        FAIL() << "write to a read-only file succeeded";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.message().contains("ro.lst"));
    }
    EXPECT_EQ(dir.read("ro.lst"), QByteArray("old\r\n"));
    // Even bytes the file already holds: the write is refused as it always was.
    EXPECT_THROW(saveStrings("ro.lst", {"old"}), EFileError);
}

namespace {
QByteArray crlfLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}
} // namespace

// A file that already holds the new bytes keeps its inode and time stamps; a difference anywhere,
// also past the first pieces or in the length, writes the new bytes whole.
TEST(TextFile, WriteLeavesAFileHoldingTheSameBytesAsItIs)
{
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("entry %1").arg(i);
    const QByteArray manyBytes = crlfLines(many);
    QByteArray lastChanged = manyBytes;
    lastChanged[lastChanged.size() - 3] = 'x';
    struct Case {
        const char* name;
        std::optional<QByteArray> onDisk;
        std::function<void(const QString&)> write;
        QByteArray expected;
        bool kept;
    };
    const auto strings = [](QStringList lines) { return [lines](const QString& f) { saveStrings(f, lines); }; };
    const QByteArray withNul("x\0y", 3);
    const auto memo = [&many](const QString& f) { saveMemoText(f, many, true); };
    const std::vector<Case> cases = {
        {"same list", "a\r\nb\r\n", strings({"a", "b"}), "a\r\nb\r\n", true},
        {"same empty", "", strings({}), "", true},
        {"same memo, many pieces", manyBytes, memo, manyBytes, true},
        {"same bytes", withNul, [&](const QString& f) { writeFileAtomically(f, withNul); }, withNul, true},
        {"last byte differs", "a\r\nc\r\n", strings({"a", "b"}), "a\r\nb\r\n", false},
        {"file longer", "a\r\nb\r\nc\r\n", strings({"a", "b"}), "a\r\nb\r\n", false},
        {"file shorter", "a\r\n", strings({"a", "b"}), "a\r\nb\r\n", false},
        {"file empty", "", strings({"a"}), "a\r\n", false},
        {"differs in a late piece", lastChanged, memo, manyBytes, false},
        {"differs in the first piece only", "X" + manyBytes.mid(1), memo, manyBytes, false},
        {"no file yet", std::nullopt, strings({"a"}), "a\r\n", false},
    };
    TempWorkDir dir;
    for (const Case& c : cases) {
        QFile::remove(dir.file("t.cdb"));
        FileStamp before;
        if (c.onDisk) {
            dir.write("t.cdb", *c.onDisk);
            before = age(dir.file("t.cdb"));
        }
        c.write("t.cdb");
        EXPECT_EQ(dir.read("t.cdb"), c.expected) << c.name;
        EXPECT_EQ(stampOf(dir.file("t.cdb")) == before, c.kept) << c.name;
    }
}

// A write cut short by the file-size limit must not replace the file with a truncated copy, and
// its error names the system's reason.
TEST(TextFile, WriteCutShortByTheDiskKeepsTheOldBytesAndGivesTheReason)
{
    TempWorkDir dir;
    const QByteArray old = "old contents\r\n";
    dir.write("big.cdb", old);
    const QByteArray half = crlfLines(QStringList(10000, QStringLiteral("entry")));
    dir.write("long.cdb", half);
    const testsupport::LimitedRun run = testsupport::RunWithFileSizeLimit(4096, [](const auto& tell) {
        int failed = 0;
        try {
            writeFileAtomically("big.cdb", QByteArray(100000, 'x'));
        } catch (const EFileError& e) {
            tell(e.message().toUtf8());
            failed += 1;
        }
        // The same when the bytes go out in pieces, the first of them within the limit.
        try {
            saveMemoText("big.cdb", QStringList(20000, QStringLiteral("entry")), true);
        } catch (const EFileError&) {
            failed += 2;
        }
        // And when the first pieces equal the file's and are held back until one differs.
        try {
            saveMemoText("long.cdb", QStringList(20000, QStringLiteral("entry")), true);
        } catch (const EFileError&) {
            failed += 4;
        }
        return failed;
    });
    const QByteArray& message = run.told;
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 7) << "the short write was not reported";
    EXPECT_EQ(dir.read("big.cdb"), old);
    EXPECT_EQ(dir.read("long.cdb"), half);
    EXPECT_TRUE(message.contains("big.cdb")) << message.constData();
    EXPECT_TRUE(message.contains(strerror(EFBIG))) << message.constData();
}

// A write that takes the unchanged lines at either end from the file it read gives the very bytes
// a write that encodes every line gives: with and without a BOM, with letters outside ASCII, a NUL,
// a U+FEFF inside a line or starting it, line breaks other than CR LF, and in a file that is not
// UTF-8 (which it reads as another code page, so nothing is taken from it).
TEST(TextFile, LinesTakenFromTheFileGiveTheBytesOfAWriteThatEncodesThemAll)
{
    const testsupport::SettledAtOnce settled;
    QByteArray ascii;
    QByteArray mixed;
    for (int i = 0; i < 3000; ++i) {
        ascii += "Entry " + QByteArray::number(i) + "~a~C~1/1/01~coffers\\T\\" + QByteArray::number(i) + ".cci\r\n";
        mixed += i % 2 ? "Größe " + QByteArray::number(i) + " \xE2\x82\xAC \xF0\x9F\x98\x80~Jürgen~C++~1/1/01~p\r\n"
                       : QByteArray("Nul ") + QByteArray(1, '\0') + " and \xEF\xBB\xBF inside~a~C~1/1/01~p\r\n";
    }
    QByteArray breaks = ascii;
    breaks.replace(breaks.indexOf("\r\n", 5000), 2, "\n");
    breaks.replace(breaks.indexOf("\r\n", 9000), 2, "\r");
    breaks.chop(2);
    const QByteArray cp1252 = QByteArray("Gr\xF6\xDF") + "e~a~C~1/1/01~p\r\n";
    // Whether bytes are taken from the file: for every change that keeps a line at an end, for
    // none, or for some, as far as its lines end in CR LF.
    enum class Takes { WhereAnEndIsKept, Never, Some };
    const struct {
        const char* name;
        QByteArray bytes;
        Takes takes;
    } files[] = {
        {"ASCII", ascii, Takes::WhereAnEndIsKept},
        {"non-ASCII with a BOM", "\xEF\xBB\xBF" + mixed, Takes::WhereAnEndIsKept},
        {"non-ASCII, no BOM", mixed, Takes::WhereAnEndIsKept},
        {"a first line that starts with U+FEFF", "\xEF\xBB\xBF\xEF\xBB\xBF" + ascii, Takes::WhereAnEndIsKept},
        {"LF, CR and no final break", breaks, Takes::Some},
        {"Windows-1252", cp1252 + ascii, Takes::Never},
        {"one line", "Only~a~C~1/1/01~p\r\n", Takes::Some},
    };
    const struct {
        const char* name;
        std::function<void(QStringList&)> change;
        bool keepsAnEnd;
    } changes[] = {
        {"nothing", [](QStringList&) {}, true},
        {"first", [](QStringList& l) { l.first() += " (renamed)"; }, true},
        {"middle", [](QStringList& l) { l[l.size() / 2] += QString::fromUtf8(" (ümbenannt)"); }, true},
        {"last", [](QStringList& l) { l.last() = "Last"; }, true},
        {"one added", [](QStringList& l) { l.append("Added~b~C~1/1/01~p"); }, true},
        {"middle removed", [](QStringList& l) { l.removeAt(l.size() / 2); }, true},
        {"first removed", [](QStringList& l) { l.removeFirst(); }, true},
        {"a middle one moved first", [](QStringList& l) { l.move(l.size() / 2, 0); }, true},
        {"last moved first", [](QStringList& l) { l.move(l.size() - 1, 0); }, false},
        {"a line holding a CR and a lone surrogate",
         [](QStringList& l) { l[l.size() / 2] = QString("a\rb") + QChar(0xD800); }, true},
        {"every line", [](QStringList& l) { l = QStringList(l.size(), "Other~o~C~1/1/01~p"); }, false},
        {"all removed", [](QStringList& l) { l.clear(); }, false},
    };
    TempWorkDir dir;
    for (const auto& f : files) {
        for (const auto& c : changes) {
            const std::string name = std::string(f.name) + ", " + c.name;
            dir.write("taken.cdb", f.bytes);
            dir.write("encoded.cdb", f.bytes);
            const FileStamp before = age(dir.file("taken.cdb"));
            TextFileOrigin origin;
            TextLines text = readTextFile("taken.cdb", &origin);
            c.change(text.lines);
            const qint64 taken = saveMemoText("taken.cdb", text.lines, text.endsWithBreak, origin);
            saveMemoText("encoded.cdb", text.lines, text.endsWithBreak);
            EXPECT_EQ(dir.read("taken.cdb"), dir.read("encoded.cdb")) << name;
            if (f.takes != Takes::Some) {
                EXPECT_EQ(taken > 0, f.takes == Takes::WhereAnEndIsKept && c.keepsAnEnd) << name;
            }
            if (dir.read("taken.cdb") == f.bytes) {
                EXPECT_EQ(stampOf(dir.file("taken.cdb")), before) << name << ": rewritten with the same bytes";
            }
        }
    }
}

// A file another program changed after the read is written whole from the lines, however it was
// changed: even in place and at the same size at once, within the same tick of the file system's
// clock, which its time stamps cannot show.
TEST(TextFile, AFileChangedOnDiskAfterTheReadIsWrittenWholeFromTheLines)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("Entry %1~a~C~1/1/01~p").arg(i, 4, 10, QLatin1Char('0'));
    const QByteArray bytes = crlfLines(lines);
    QByteArray other = bytes;
    other.replace("Entry", "Other");
    const struct {
        const char* name;
        bool settledAtOnce;
        std::function<void(TempWorkDir&)> change;
    } cases[] = {
        {"rewritten in place at the same size at once", false,
         [&](TempWorkDir& d) {
             QFile file(d.file("t.cdb"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(other);
         }},
        {"replaced by a file of the same size", true,
         [&](TempWorkDir& d) {
             d.write("other.cdb", other);
             ASSERT_TRUE(QFile::remove(d.file("t.cdb")));
             ASSERT_TRUE(QFile::rename(d.file("other.cdb"), d.file("t.cdb")));
         }},
        {"grown", true, [&](TempWorkDir& d) { d.write("t.cdb", other + "More~m~C~1/1/01~p\r\n"); }},
        {"removed", true, [&](TempWorkDir& d) { QFile::remove(d.file("t.cdb")); }},
        {"only its time stamp changed", true, [&](TempWorkDir& d) { age(d.file("t.cdb")); }},
    };
    TempWorkDir dir;
    for (const auto& c : cases) {
        std::optional<testsupport::SettledAtOnce> settled;
        if (c.settledAtOnce)
            settled.emplace();
        dir.write("t.cdb", bytes);
        TextFileOrigin origin;
        QStringList changed = readTextFile("t.cdb", &origin).lines;
        changed[1500] = "Renamed~a~C~1/1/01~p";
        c.change(dir);
        EXPECT_EQ(saveMemoText("t.cdb", changed, true, origin), 0) << c.name;
        EXPECT_EQ(dir.read("t.cdb"), crlfLines(changed)) << c.name;
    }
}
