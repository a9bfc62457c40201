// The add path's file rules: the binary probe, which paths the browser add takes and the code text
// of a file.
#include "ItemFiles.h"

#include "WorkDir.h"

#include "Exceptions.h"

#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using testsupport::TempWorkDir;

namespace {

// Builds size bytes of 'a' with one NUL at index nulAt, or with none when nulAt is negative. For
// example, withNulAt(10, 9) is nine 'a' followed by a NUL.
QByteArray withNulAt(qsizetype size, qsizetype nulAt)
{
    QByteArray bytes(size, 'a');
    if (nulAt >= 0)
        bytes[nulAt] = '\0';
    return bytes;
}

} // namespace

// The cases bracket the probe window. A NUL at index 8191 is the last byte probed and makes the
// file binary, while one at 8192 lies past the window and does not. A short file is probed as far
// as it goes, and an empty one counts as text.
TEST(IsBinaryFile, ProbesExactlyTheFirst8192Bytes)
{
    TempWorkDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool binary;
    } cases[] = {
        {"nul0.txt", withNulAt(100, 0), true},         {"nul8191.txt", withNulAt(9000, 8191), true},
        {"nul8192.txt", withNulAt(9000, 8192), false}, {"short.txt", withNulAt(10, 9), true},
        {"text.txt", withNulAt(20000, -1), false},     {"empty.txt", QByteArray(), false},
    };
    for (const Case& c : cases) {
        dir.write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(IsBinaryFile(QString::fromLatin1(c.name)), c.binary) << c.name;
    }
}

// A missing path and a directory both fail to read as files, and the probe answers false for them
// instead of throwing.
TEST(IsBinaryFile, UnreadableIsNotBinary)
{
    TempWorkDir dir;
    dir.mkdir(QStringLiteral("folder.txt"));
    EXPECT_FALSE(IsBinaryFile(QStringLiteral("missing.txt")));
    EXPECT_FALSE(IsBinaryFile(QStringLiteral("folder.txt")));
}

// Only a regular file whose own name has an extension is addable. A dotted directory, an
// extensionless file inside one, a plain directory, a missing file and an empty path are all
// refused.
TEST(IsAddableFile, NeedsAnExistingFileWithAnExtension)
{
    TempWorkDir dir;
    dir.write(QStringLiteral("Makefile"), "all:\n");
    dir.write(QStringLiteral("a.cpp"), "int x;\n");
    dir.mkdir(QStringLiteral("lib.d"));
    dir.write(QStringLiteral("lib.d/README"), "x");
    dir.mkdir(QStringLiteral("plain"));
    EXPECT_TRUE(IsAddableFile(dir.file(QStringLiteral("a.cpp"))));
    EXPECT_FALSE(IsAddableFile(dir.file(QStringLiteral("Makefile"))));
    EXPECT_FALSE(IsAddableFile(dir.file(QStringLiteral("lib.d"))));
    EXPECT_FALSE(IsAddableFile(dir.file(QStringLiteral("lib.d/README"))));
    EXPECT_FALSE(IsAddableFile(dir.file(QStringLiteral("plain"))));
    EXPECT_FALSE(IsAddableFile(dir.file(QStringLiteral("gone.cpp"))));
    EXPECT_FALSE(IsAddableFile(QString()));
}

// A lone CR, a lone LF and a CR LF each become one LF, so CR LF CR LF gives two breaks.
TEST(LoadCodeText, EveryLineBreakBecomesOneAndNulBytesAreKept)
{
    TempWorkDir dir;
    dir.write(QStringLiteral("mixed.txt"), "a\rb\nc\r\nd\r\n");
    EXPECT_EQ(LoadCodeText(QStringLiteral("mixed.txt")), QStringLiteral("a\nb\nc\nd\n"));
    dir.write(QStringLiteral("open.txt"), "a\r\n\r\nb");
    EXPECT_EQ(LoadCodeText(QStringLiteral("open.txt")), QStringLiteral("a\n\nb"));
    // After the first three bytes become x CR y, the text is x, LF, y, then 8497 'a' for bytes 3
    // to 8499, the NUL as QChar(0), and 499 'a' for bytes 8501 to 8999.
    QByteArray late = withNulAt(9000, 8500);
    late.replace(0, 3, "x\ry");
    dir.write(QStringLiteral("late.txt"), late);
    EXPECT_EQ(LoadCodeText(QStringLiteral("late.txt")),
              QStringLiteral("x\ny") + QString(8497, u'a') + QChar(0) + QString(499, u'a'));
    EXPECT_THROW(LoadCodeText(QStringLiteral("missing.txt")), platform::EFileError);
}

TEST(LoadCodeText, AFileLargerThanTheCodeBoxIsRefusedByItsSizeAlone)
{
    TempWorkDir dir;
    // Holes: a read of either would see only NUL bytes, and no text at all.
    for (const qint64 size : {kCodeCapacity, kCodeCapacity + 1}) {
        dir.write(QStringLiteral("big.txt"), "text");
        // truncate extends the file with zero bytes, so its size is set without writing them.
        ASSERT_EQ(::truncate(QFile::encodeName(dir.file(QStringLiteral("big.txt"))).constData(), size), 0);
        // A file of exactly the capacity passes the size check, and one byte more must fail it.
        if (size <= kCodeCapacity) {
            EXPECT_NO_THROW(CheckCodeCapacity(QStringLiteral("big.txt")));
            continue;
        }
        try {
            LoadCodeText(QStringLiteral("big.txt"));
            ADD_FAILURE() << "a file of " << size << " bytes was loaded";
        } catch (const platform::EFileError& e) {
            // One byte over the capacity is shown rounded to one decimal, so it still reads 16.0
            // MB.
            EXPECT_EQ(e.message(), QStringLiteral("Cannot load file \"big.txt\". It is too large: the code box "
                                                  "holds at most 16 MB, and the file has 16.0 MB."));
        }
    }
}
