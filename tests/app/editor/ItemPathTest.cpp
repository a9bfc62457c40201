// What an entry's item path may reach: the coffers folder and nothing else, however the index was
// written; and how much of a file the editor takes.
#include "EditorFixture.h"

#include "ItemFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using editortest::EditorFixture;
using testsupport::MessageScript;

namespace {

// The working folder is "w" inside the test's folder, so that a path climbing out of it still
// lands in the test's own folder, where the files a path must not reach lie.
class ItemPaths : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        dir.mkdir("w");
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (name != "w")
                ASSERT_TRUE(QDir(dir.path()).rename(name, "w/" + name));
        ASSERT_TRUE(QDir::setCurrent(dir.file("w")));
        dir.write("outside.txt", "secret\r\n");
        dir.write("w/notes.txt", "notes\r\n");
    }

    // One entry in front of the three of the fixture, with this item path.
    void StartWithFirstEntryPath(const QString& itemPath)
    {
        dir.write("w/Tools.cdb", "Evil~Eve~C~1/1/01~" + itemPath.toUtf8() + "\r\n" + editortest::kToolsIndex);
        Start();
    }

    void Link(const QString& target, const QString& link) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(dir.file(link)).constData()), 0);
    }

    // The outside files as the test left them.
    void ExpectOutsideUntouched() const
    {
        EXPECT_EQ(dir.read("outside.txt"), "secret\r\n");
        EXPECT_EQ(dir.read("w/notes.txt"), "notes\r\n");
        EXPECT_FALSE(dir.exists("created.txt"));
    }
};

struct OutsideCase {
    const char* name;
    QString itemPath; // "%1" stands for the test's folder
};

TEST_F(ItemPaths, AnEntryWhosePathLeadsOutOfTheCoffersIsNeitherReadNorWritten)
{
    const std::vector<OutsideCase> cases = {
        {"parent folder", "..\\outside.txt"},
        {"absolute", "%1/outside.txt"},
        {"absolute with backslashes", QString("%1/outside.txt").replace('/', '\\')},
        {"climbing out of coffers", "coffers\\..\\..\\outside.txt"},
        {"working folder, not coffers", "coffers\\Tools\\..\\..\\notes.txt"},
        {"not under coffers at all", "notes.txt"},
        {"linked item file", "coffers\\Tools\\link.cci"},
        {"linked coffer folder", "coffers\\Away\\outside.txt"},
        {"link to a file not yet there", "coffers\\Tools\\dangling.cci"},
    };
    Link(dir.file("outside.txt"), "w/coffers/Tools/link.cci");
    Link(dir.path(), "w/coffers/Away");
    Link(dir.file("created.txt"), "w/coffers/Tools/dangling.cci");
    for (const OutsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString itemPath = QString(c.itemPath).replace("%1", dir.path());
        StartWithFirstEntryPath(itemPath);
        Open(1);
        ASSERT_EQ(frm->FileLabel->text(), "coffers\\Tools\\Alpha.cci");

        MessageScript boxes;
        boxes.answer(platform::mbOK);
        Open(0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("\"%1\" leads outside the folder \"coffers\"").arg(itemPath)))
            << boxes.last().text.toStdString();
        // Refused, not damaged: the entry stays, the editor keeps the item it had.
        EXPECT_EQ(frm->ListView1->topLevelItemCount(), 4);
        EXPECT_EQ(frm->FileLabel->text(), "coffers\\Tools\\Alpha.cci");
        EXPECT_EQ(frm->SourceFile->toPlainText(), "int a;\nint b;");
        EXPECT_EQ(OpenItemIndex, 1);

        // Save refuses such a path too, however the editor came to hold it.
        frm->FileLabel->setText(itemPath);
        frm->SourceFile->setPlainText("overwritten");
        boxes.answer(platform::mbOK);
        frm->SaveMenu->trigger();
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_TRUE(boxes.last().text.contains("leads outside")) << boxes.last().text.toStdString();
        ExpectOutsideUntouched();
        frm.reset();
    }
}

TEST_F(ItemPaths, ACoffersFolderThatIsALinkAndLinksThatStayInsideKeepWorking)
{
    dir.mkdir("store");
    ASSERT_TRUE(QDir().rename(dir.file("w/coffers"), dir.file("store/coffers")));
    Link(dir.file("store/coffers"), "w/coffers");
    Link("Alpha.cci", "w/coffers/Tools/alias.cci");
    StartWithFirstEntryPath("coffers\\Tools\\alias.cci");

    Open(0);
    EXPECT_EQ(frm->SourceFile->toPlainText(), "int a;\nint b;");
    Open(2);
    EXPECT_EQ(frm->SourceFile->toPlainText(), "begin\nend.\n");
    frm->SourceFile->setPlainText("begin\nend;");
    frm->SaveMenu->trigger();
    EXPECT_EQ(dir.read("store/coffers/Tools/Beta.cci"), "begin\r\nend;");
    // A new file in a coffer folder that is really there, as Save after a rename of the file.
    frm->FileLabel->setText("coffers\\Tools\\New.cci");
    frm->SaveMenu->trigger();
    EXPECT_EQ(dir.read("store/coffers/Tools/New.cci"), "begin\r\nend;");
    ExpectOutsideUntouched();
}

TEST_F(ItemPaths, AnItemFileLargerThanTheEditorTakesIsRefusedAndItsEntryKept)
{
    // Text at its start, so only its size can stop it; the rest is a hole, never read.
    dir.write("w/coffers/Tools/Beta.cci", QByteArray(8192, 'b'));
    ASSERT_EQ(::truncate(QFile::encodeName(dir.file("w/coffers/Tools/Beta.cci")).constData(), kCodeCapacity + 1), 0);
    Start();
    Open(0);
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    Open(1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
    EXPECT_TRUE(boxes.last().text.contains("Beta.cci")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains("at most 16 MB")) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(dir.read("w/Tools.cdb"), editortest::kToolsIndex);
    EXPECT_EQ(frm->FileLabel->text(), "coffers\\Tools\\Alpha.cci");
    EXPECT_EQ(frm->SourceFile->toPlainText(), "int a;\nint b;");
}

} // namespace
