#include "CofferData.h"
#include "MainFrmFixture.h"

#include <QFile>
#include <QIcon>
#include <functional>
#include <gtest/gtest.h>

using testsupport::MainFrmFixture;
using testsupport::MessageScript;

class CofferIndex : public MainFrmFixture {
protected:
    void SetUp() override { dir.write("coffers.lst", "Tools\r\n"); }
};

TEST_F(CofferIndex, LinesComeBackByteForByteAfterLoadAndSave)
{
    const QString longAuthor(10000, QLatin1Char('w'));
    const QByteArray index = "Bubble sort~Team, (c) 2001!~C~12/31/01~coffers\\Tools\\Bubble sort.cci\r\n"
                             "Quick sort~"
                             + longAuthor.toUtf8() + "~C++~1/2/02~coffers\\Tools\\Quick sort.cci\r\n";
    dir.write("Tools.cdb", index);
    Start();
    ASSERT_EQ(frm->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(frm->ListView1->topLevelItem(1)->text(kAuthor), longAuthor);
    frm->SaveCofferIndex();
    EXPECT_EQ(dir.read("Tools.cdb"), index);
}

// A run of NUL bytes (what a crash can leave) is a line like any other, completed as any short
// line is: no line after it is lost.
TEST_F(CofferIndex, LinesAfterNulBytesComeBackAfterASave)
{
    QByteArray index = "A~a~C~1/1/01~coffers\\Tools\\A.cci\r\n";
    index += QByteArray(64, '\0') + "\r\nB~b";
    index += '\0';
    index += "~C~1/1/01~coffers\\Tools\\B.cci\r\nC~c~C~1/1/01~coffers\\Tools\\C.cci\r\n";
    dir.write("Tools.cdb", index);
    Start();
    ASSERT_EQ(frm->ListView1->topLevelItemCount(), 4);
    frm->ListView1->topLevelItem(3)->setText(kAuthor, "me");
    frm->SaveCofferIndex();
    QByteArray expected = QByteArray(index).replace("C~c~", "C~me~");
    expected.insert(expected.indexOf("\r\nB~b"), "~~~~");
    EXPECT_EQ(dir.read("Tools.cdb"), expected);
}

TEST_F(CofferIndex, ReadsLineEndingsAndKeepsLinesOutsideTheFormat)
{
    // Lone LF, no final break, a blank line, a short line and a field holding "~".
    dir.write("Tools.cdb", "A~a~C~1/1/01~p1\n\nShort~only\nB~b~C~1/1/01~dir~with~tilde");
    Start();
    EXPECT_EQ(Entries(), (QStringList{"A~a~C~1/1/01~p1", "Short~only~~~", "B~b~C~1/1/01~dir~with~tilde"}));
    frm->SaveCofferIndex();
    // Nothing the user typed is lost: the short line is completed, the long one kept whole.
    EXPECT_EQ(dir.read("Tools.cdb"), QByteArray("A~a~C~1/1/01~p1\r\nShort~only~~~\r\nB~b~C~1/1/01~dir~with~tilde\r\n"));
}

// A save after the list changed writes the change, however it was made, and every line nobody
// touched as it was read.
TEST_F(CofferIndex, SavesEveryChangeMadeSinceTheLastSave)
{
    const QByteArray index = "A~a~C~1/1/01~pa\r\nB~~b~C~1/1/01~pb\r\nC~c~C~1/1/01~pc\r\nD~d~C~1/1/01~pd\r\n";
    struct Case {
        const char* name;
        std::function<void(platform::TListView*)> change;
        QByteArray written;
    };
    const std::vector<Case> cases = {
        {"nothing", [](platform::TListView*) {},
         "A~a~C~1/1/01~pa\r\nB~b~C~1/1/01~pb\r\nC~c~C~1/1/01~pc\r\nD~d~C~1/1/01~pd\r\n"},
        {"title", [](platform::TListView* list) { list->topLevelItem(2)->setText(kTitle, "New"); },
         "A~a~C~1/1/01~pa\r\nB~b~C~1/1/01~pb\r\nNew~c~C~1/1/01~pc\r\nD~d~C~1/1/01~pd\r\n"},
        {"sub-item", [](platform::TListView* list) { list->topLevelItem(0)->setText(kLanguage, "Pascal"); },
         "A~a~Pascal~1/1/01~pa\r\nB~b~C~1/1/01~pb\r\nC~c~C~1/1/01~pc\r\nD~d~C~1/1/01~pd\r\n"},
        {"through the model",
         [](platform::TListView* list) { list->model()->setData(list->model()->index(3, kTitle), "Edited"); },
         "A~a~C~1/1/01~pa\r\nB~b~C~1/1/01~pb\r\nC~c~C~1/1/01~pc\r\nEdited~d~C~1/1/01~pd\r\n"},
        {"moved", [](platform::TListView* list) { list->model()->moveRows({}, 3, 1, {}, 0); },
         "D~d~C~1/1/01~pd\r\nA~a~C~1/1/01~pa\r\nB~b~C~1/1/01~pb\r\nC~c~C~1/1/01~pc\r\n"},
        {"removed", [](platform::TListView* list) { list->topLevelItem(1)->Delete(); },
         "A~a~C~1/1/01~pa\r\nC~c~C~1/1/01~pc\r\nD~d~C~1/1/01~pd\r\n"},
        {"an icon only",
         [](platform::TListView* list) {
             list->model()->setData(list->model()->index(0, kTitle), QIcon(), Qt::DecorationRole);
         },
         "A~a~C~1/1/01~pa\r\nB~b~C~1/1/01~pb\r\nC~c~C~1/1/01~pc\r\nD~d~C~1/1/01~pd\r\n"},
    };
    for (const Case& c : cases) {
        dir.write("Tools.cdb", index);
        Start();
        // A first save, so the second has lines of its own to go by.
        frm->SaveCofferIndex();
        c.change(frm->ListView1);
        frm->SaveCofferIndex();
        EXPECT_EQ(dir.read("Tools.cdb"), c.written) << c.name;
        // And again after a second change of the same entry.
        if (platform::TListItem first = frm->ListView1->topLevelItem(0)) {
            first->setText(kAuthor, "again");
            frm->SaveCofferIndex();
            EXPECT_TRUE(dir.read("Tools.cdb").split('\r').first().contains("~again~")) << c.name;
        }
        frm.reset();
    }
}

TEST_F(CofferIndex, EmptyIndexGivesEmptyListAndZeroByteSave)
{
    dir.write("Tools.cdb", "");
    Start();
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 0);
    frm->SaveCofferIndex();
    EXPECT_EQ(dir.read("Tools.cdb"), QByteArray());
}

TEST_F(CofferIndex, FailedLoadLeavesNoLinesOfTheCofferBefore)
{
    dir.write("Tools.cdb", "A~a~C~1/1/01~p1\r\n");
    Start();
    frm->LoadCofferData("Missing.cdb");
    EXPECT_EQ(frm->csData->Count(), 0);
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 0);
}

TEST_F(CofferIndex, DeleteAsksFirstOnlyWhenTold)
{
    dir.write("Tools.cdb", "A~a~C~1/1/01~p1\r\nB~b~C~1/1/01~p2\r\nC~c~C~1/1/01~p3\r\n");
    dir.write("p2", "code of B");
    Start();
    {
        MessageScript boxes;
        boxes.answer(platform::mbNo);
        Select(1);
        frm->DeleteCofferItem(true);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "Do you really want to delete this item?");
        EXPECT_EQ(boxes.last().caption, "Really Delete");
        EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Question);
        EXPECT_EQ(boxes.last().buttons, platform::mbYes | platform::mbNo);
    }
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(dir.read("Tools.cdb"), QByteArray("A~a~C~1/1/01~p1\r\nB~b~C~1/1/01~p2\r\nC~c~C~1/1/01~p3\r\n"));
    {
        MessageScript boxes;
        boxes.answer(platform::mbYes);
        Select(1);
        frm->DeleteCofferItem(true);
    }
    EXPECT_EQ(dir.read("Tools.cdb"), QByteArray("A~a~C~1/1/01~p1\r\nC~c~C~1/1/01~p3\r\n"));
    Select(0);
    frm->DeleteCofferItem(false);
    EXPECT_EQ(dir.read("Tools.cdb"), QByteArray("C~c~C~1/1/01~p3\r\n"));
    EXPECT_EQ(dir.read("p2"), QByteArray("code of B")); // item files stay
}

// Saves of a coffer whose index file is the one loaded take its unchanged lines from it; one that
// another program replaced meanwhile, at the same size, is written whole from the list; a save
// that changes nothing leaves the file alone; after its own replace the next save is right too.
TEST_F(CofferIndex, SavesAreRightWhetherTheFileOnDiskIsTheOneLoadedOrNot)
{
    const testsupport::SettledAtOnce settled;
    QByteArray index = "\xEF\xBB\xBF";
    for (int i = 0; i < 3000; ++i)
        index += "Größe " + QByteArray::number(i + 1000) + "~Jürgen~C++~1/1/01~coffers\\Tools\\" + QByteArray::number(i)
                 + ".cci\r\n";
    const QByteArray renamed = QByteArray(index).replace("Größe 2500~", "Renamed~");
    const QByteArray twice = QByteArray(renamed).replace("Größe 1000~Jürgen", "Größe 1000~Again");
    const QByteArray other = QByteArray(index).replace("Größe", "Grüße");
    for (const bool replacedMeanwhile : {false, true}) {
        dir.write("Tools.cdb", index);
        const testsupport::FileStamp before = testsupport::age(dir.file("Tools.cdb"));
        Start();
        frm->SaveCofferIndex();
        EXPECT_EQ(testsupport::stampOf(dir.file("Tools.cdb")), before) << "rewritten unchanged";
        if (replacedMeanwhile) {
            dir.write("other.cdb", other);
            ASSERT_TRUE(QFile::remove(dir.file("Tools.cdb")));
            ASSERT_TRUE(QFile::rename(dir.file("other.cdb"), dir.file("Tools.cdb")));
        }
        frm->ListView1->topLevelItem(1500)->setText(kTitle, "Renamed");
        frm->SaveCofferIndex();
        EXPECT_EQ(dir.read("Tools.cdb"), renamed) << replacedMeanwhile;
        frm->ListView1->topLevelItem(0)->setText(kAuthor, "Again");
        frm->SaveCofferIndex();
        EXPECT_EQ(dir.read("Tools.cdb"), twice) << replacedMeanwhile;
        frm.reset();
    }
}
