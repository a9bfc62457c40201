// What an entry's item path may reach: the coffers folder and nothing else, however the index was
// written; and how much of a file the editor takes.
#include "EditorFixture.h"

#include "CofferData.h"
#include "ItemFiles.h"
#include "RawFile.h"

#include <QDir>
#include <QFile>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != "w") {
                ASSERT_TRUE(QDir(dir.path()).rename(name, "w/" + name));
            }
        }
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
        EXPECT_TRUE(
            boxes.last().text.contains(QStringLiteral("\"%1\" leads outside the folder \"coffers\"").arg(itemPath)))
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

// A line in Windows-1252 reaches its file by its bytes, and a link of such a name is asked of the
// system by those same bytes: one leading out of the coffers is refused.
TEST_F(ItemPaths, ALinkNamedByTheBytesOfALineInWindows1252IsRefusedWhenItLeadsOut)
{
    const QByteArray link = QFile::encodeName(dir.file("w/coffers/Tools")) + "/Caf\xe9.cci";
    ASSERT_EQ(::symlink(QFile::encodeName(dir.file("outside.txt")).constData(), link.constData()), 0);
    const std::unique_ptr<const char, int (*)(const char*)> unlinked(link.constData(), ::unlink);
    dir.write("w/Tools.cdb", "Caf\xe9~Eve~C~1/1/01~coffers\\Tools\\Caf\xe9.cci\r\n" + editortest::kToolsIndex);
    Start();
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    Open(0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("leads outside the folder")) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 4);
    EXPECT_TRUE(frm->FileLabel->text().isEmpty());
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

// What an old archive unpacks to: an index line in Windows-1252 beside the item file named by the
// same bytes. The entry reaches that file at this start and at every later one, through Save, a
// rename and the close, and the line stays in Windows-1252, as the old program reads it.
using LegacyNames = EditorFixture;

QByteArray ReadRaw(const QByteArray& path)
{
    std::ifstream in(path.constData(), std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(LegacyNames, AnEntryInWindows1252ReachesTheFileNamedByItsBytesAtEveryStart)
{
    const QByteArray utf8Line = "Gr\xc3\xbc\xc3\x9f~Ann~C~12/31/01~coffers\\Main\\Gruss.cci\r\n";
    const QByteArray line = "Caf\xe9~Ren\xe9~C~12/31/01~coffers\\Main\\Caf\xe9.cci\r\n";
    WriteData({{"Main", utf8Line + line}}, {"C"});
    dir.mkdir("coffers/Main");
    dir.write("coffers/Main/Gruss.cci", "g");
    const testsupport::RawFile item(QFile::encodeName(dir.file("coffers/Main")) + "/Caf\xe9.cci", "int caf\xe9;\r\n");

    Start();
    Open(1);
    ASSERT_EQ(frm->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(frm->TitleLabel->text(), QString::fromUtf8(" Café"));
    EXPECT_EQ(frm->AuthorLabel->text(), QString::fromUtf8("René"));
    EXPECT_EQ(frm->FileLabel->text(), QString::fromUtf8("coffers\\Main\\Café.cci"));
    EXPECT_EQ(frm->SourceFile->toPlainText(), QString::fromUtf8("int café;\n"));
    frm->SourceFile->setPlainText(QString::fromUtf8("int café; // saved"));
    frm->SaveBtn->trigger();
    EXPECT_EQ(ReadRaw(item.path()), "int caf\xc3\xa9; // saved");
    // A changed line goes back in its own code page, its path with it.
    frm->ListView1->topLevelItem(1)->setText(kTitle, QString::fromUtf8("Café crème"));
    ASSERT_TRUE(Close());
    const QByteArray renamed = "Caf\xe9 cr\xe8me~Ren\xe9~C~12/31/01~coffers\\Main\\Caf\xe9.cci\r\n";
    EXPECT_EQ(dir.read("Main.cdb"), utf8Line + renamed);

    Start();
    Open(1);
    ASSERT_EQ(frm->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(frm->TitleLabel->text(), QString::fromUtf8(" Café crème"));
    EXPECT_EQ(frm->SourceFile->toPlainText(), QString::fromUtf8("int café; // saved"));
    frm->SaveBtn->trigger();
    ASSERT_TRUE(Close());
    EXPECT_EQ(dir.read("Main.cdb"), utf8Line + renamed);
    EXPECT_EQ(ReadRaw(item.path()), "int caf\xc3\xa9; // saved");
    EXPECT_FALSE(dir.exists(QString::fromUtf8("coffers/Main/Café.cci")));
}

} // namespace
