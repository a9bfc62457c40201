// The coffer data's rules with no window: the index line read and written, the refused fields and
// the names of the data files.
#include "CofferData.h"

#include <gtest/gtest.h>

// SplitFields appends to the list it is given and never clears it; empty pieces are dropped, but
// spaces inside a piece are kept.
TEST(SplitFields, SkipsEmptyPieces)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"a~~b~", {"a", "b"}},
        {"~~", {}},
        {"", {}},
        {"~x", {"x"}},
        {" a ~ b", {" a ", " b"}},
        {"t~a~C~12/31/01~coffers\\T\\t.cci", {"t", "a", "C", "12/31/01", "coffers\\T\\t.cci"}},
    };
    for (const auto& [text, expected] : cases) {
        QStringList pieces{"kept"};
        SplitFields(text, "~", pieces);
        EXPECT_EQ(pieces, QStringList{"kept"} + expected) << text.toStdString();
    }
    QStringList pieces;
    // The second argument is a set of separator characters, so either ';' or ',' ends a piece.
    SplitFields("a;b,c", ";,", pieces);
    EXPECT_EQ(pieces, (QStringList{"a", "b", "c"}));
}

TEST(IndexLine, ReadsFiveFieldsAndWritesThemBack)
{
    struct Case {
        QString line;
        QStringList fields; // empty: the line holds no field
        QString written;
    } cases[] = {
        {"t~a~C~12/31/01~coffers\\T\\t.cci",
         {"t", "a", "C", "12/31/01", "coffers\\T\\t.cci"},
         "t~a~C~12/31/01~coffers\\T\\t.cci"},
        {"Short~only", {"Short", "only", "", "", ""}, "Short~only~~~"},
        {"B~b~C~1/1/01~dir~with~tilde", {"B", "b", "C", "1/1/01", "dir~with~tilde"}, "B~b~C~1/1/01~dir~with~tilde"},
        {"a~~b", {"a", "b", "", "", ""}, "a~b~~~"},
        {"", {}, ""},
        {"~~~~", {}, ""},
    };
    // Reading skips empty pieces and then pads to five fields, so "a~~b" reads as a, b and three
    // empty fields and is written back as "a~b~~~"; tildes past the fourth one stay in the last
    // field.
    for (const Case& c : cases) {
        // "stale" checks that the list is replaced, and that it is left empty when the call
        // returns false.
        QStringList fields{"stale"};
        EXPECT_EQ(ReadIndexLine(c.line, fields), !c.fields.isEmpty()) << c.line.toStdString();
        EXPECT_EQ(fields, c.fields) << c.line.toStdString();
        if (!c.fields.isEmpty()) {
            EXPECT_EQ(FormatIndexLine(fields), c.written) << c.line.toStdString();
        }
    }
    // The item path is the last field, which is why it alone may hold tildes.
    EXPECT_EQ(kItemPath, kIndexFieldCount - 1);
}

TEST(IndexLine, ReadsBackOnlyWhenItsFieldsJoinIntoIt)
{
    // A line reads back only when FormatIndexLine of its own fields gives the same text; "a~~~~b"
    // has the same six characters as "a~b~~~", the join of its fields, and still fails, so length
    // alone decides nothing.
    const std::vector<std::pair<QString, bool>> cases = {
        {"t~a~C~12/31/01~p", true},
        {"B~b~C~1/1/01~dir~with~tilde", true},
        {"Short~only~~~", true},
        {"Short~only", false},
        {"t~~a~C~12/31/01~p", false},
        {"~t~a~C~12/31/01~p", false},
        {"t~a~C~12/31/01~p~", false},
        {"B~b~C~1/1/01~dir~~tilde", false},
        // As long as its fields' join, and still not that join.
        {"a~~~~b", false},
        {"a~b~~~~", false},
    };
    for (const auto& [line, readsBack] : cases) {
        QStringList fields;
        ASSERT_TRUE(ReadIndexLine(line, fields)) << line.toStdString();
        EXPECT_EQ(IndexLineReadsBack(line, fields), readsBack) << line.toStdString();
        EXPECT_EQ(FormatIndexLine(fields) == line, readsBack) << line.toStdString();
    }
}

// Only a tilde, CR or LF is refused; other punctuation and the empty string pass.
TEST(BreaksIndexLine, TildeAndLineBreaksOnly)
{
    for (const char* bad : {"a~b", "~", "a\rb", "a\n", "\r\n"})
        EXPECT_TRUE(BreaksIndexLine(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"", " a ", "a-b", "C++", "50%"})
        EXPECT_FALSE(BreaksIndexLine(QString::fromLatin1(good))) << good;
}

TEST(FieldBreakingIndexLine, NamesTheFirstRefusedField)
{
    // Author and Date both break the line, and Author is named because it comes first.
    EXPECT_EQ(FieldBreakingIndexLine({{"Name", "a"}, {"Author", "b~"}, {"Date", "\n"}}), QStringLiteral("Author"));
    EXPECT_EQ(FieldBreakingIndexLine({{"Name", "a"}, {"Author", "b"}}), QString());
    EXPECT_EQ(FieldBreakingIndexLine({}), QString());
}

TEST(CofferFiles, NamesAsStored)
{
    // Stored names use backslashes on every platform.
    EXPECT_EQ(CofferListFile(), QStringLiteral("coffers.lst"));
    EXPECT_EQ(LanguageListFile(), QStringLiteral("codelangs.lst"));
    EXPECT_EQ(CofferIndexFile("Tools"), QStringLiteral("Tools.cdb"));
    EXPECT_EQ(CofferFolder("Tools"), QStringLiteral("coffers\\Tools"));
    EXPECT_EQ(ItemPath("Tools", "Sort.cci"), QStringLiteral("coffers\\Tools\\Sort.cci"));
}

TEST(FreeItemPath, ChoosesAFileNoListedEntryNames)
{
    // FreeItemPath compares names regardless of case or the kind of slash, ignores other coffers'
    // files, and adds " (2)", " (3)" and so on before the extension; a "%1" in the name stays
    // plain text.
    const QString base = QStringLiteral("coffers\\Tools\\");
    struct Case {
        QString fileName;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"Sort.cci", {}, base + "Sort.cci"},
        {"Sort.cci", {base + "Other.cci"}, base + "Sort.cci"},
        {"Sort.cci", {base + "Sort.cci"}, base + "Sort (2).cci"},
        {"Sort.cci", {base + "SORT.cci", base + "Sort (2).cci"}, base + "Sort (3).cci"},
        {"Sort.cci", {"coffers/Tools/Sort.cci"}, base + "Sort (2).cci"},
        {"Sort.cci", {"coffers\\Other\\Sort.cci"}, base + "Sort.cci"},
        {"50%1.cci", {base + "50%1.cci"}, base + "50%1 (2).cci"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeItemPath(QStringLiteral("Tools"), c.fileName, c.taken), c.expected) << c.fileName.toStdString();
}
