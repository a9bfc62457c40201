// Which coffer names stay inside the data folders, and what removing a coffer from the system
// deletes, without a dialog.
#include "Coffers.h"

#include "WorkDir.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::TempWorkDir;

TEST(IsContainedCofferName, RefusesEveryNameThatLeadsOutOfItsFolders)
{
    // A "~" is the index line's rule (BreaksIndexLine), not this one's.
    const std::pair<QString, bool> cases[] = {
        {"Tools", true},
        {"two words", true},
        {".hidden", true},
        {"caf\u00e9", true},
        {"a~b", true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"a..b", false},
        {"a/b", false},
        {"a\\b", false},
        {"/abs", false},
        {"a\nb", false},
        {"a\tb", false},
        {"a\x7f"
         "b",
         false},
        {QString::fromLatin1("a\0b", 3), false},
    };
    for (const auto& [name, contained] : cases)
        EXPECT_EQ(IsContainedCofferName(name), contained) << name.toStdString();
}

TEST(DeleteCofferFromSystem, DeletesTheIndexAndTheFolderWithItsFiles)
{
    TempWorkDir dir;
    dir.write("Tools.cdb", "a~b~C~1/1/01~coffers\\Tools\\a.cci\r\n");
    dir.write("coffers/Tools/a.cci", "a");
    dir.write("coffers/Tools/b.txt", "b");
    dir.write("Other.cdb", "");
    dir.write("coffers/Other/o.cci", "o");
    // contents() is a snapshot compared whole, so anything else removed or added fails the test.
    const auto before = dir.contents();
    DeleteCofferFromSystem("Tools");
    auto expected = before;
    // The folder coffers/Tools goes as well, while Other's index and files stay.
    for (const char* gone : {"Tools.cdb", "coffers/Tools", "coffers/Tools/a.cci", "coffers/Tools/b.txt"})
        expected.erase(gone);
    EXPECT_EQ(dir.contents(), expected);
}

TEST(DeleteCofferFromSystem, KeepsAFolderThatHoldsAFolderAndWhatAnotherNameLeadsTo)
{
    TempWorkDir dir;
    dir.write("Sub.cdb", "");
    dir.write("coffers/Sub/a.cci", "a");
    dir.write("coffers/Sub/inner/keep.cci", "k");
    dir.write("Link.cdb", "");
    dir.write("outside/o.txt", "o");
    ASSERT_TRUE(QFile::link(dir.file("outside"), dir.file("coffers/Link")));
    // "..." and ".cdb" are the index names that ".." and "" lead to once ".cdb" is appended, and
    // they must survive.
    dir.write("...cdb", "");
    dir.write(".cdb", "");
    dir.write("coffers/loose.txt", "l");

    const auto before = dir.contents();
    for (const char* name : {"..", ".", "", "../outside", "Missing"})
        DeleteCofferFromSystem(name);
    EXPECT_EQ(dir.contents(), before) << "a name that is no contained coffer touches nothing";

    // Sub loses its index and its loose file but keeps its folder, which still holds
    // inner/keep.cci.
    DeleteCofferFromSystem("Sub");
    DeleteCofferFromSystem("Link");
    auto expected = before;
    // Only the index of a linked folder goes: the files it leads to are someone else's.
    for (const char* gone : {"Sub.cdb", "coffers/Sub/a.cci", "Link.cdb"})
        expected.erase(gone);
    EXPECT_EQ(dir.contents(), expected);
}
