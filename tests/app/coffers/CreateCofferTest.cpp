/*
 * Tests for the create-coffer dialog: a name is typed, and then either a refusal message appears
 * or a new entry shows up in both selectors, in coffers.lst, as an index file and as a folder. The
 * parameter table covers the length rules, duplicates that differ only in case, and names that are
 * refused as invalid. Further tests fix the order in which creation writes to disk: the list comes
 * first, then the index file, then the folder. They also check that a failed step leaves the
 * coffer listed on screen and nothing else behind. The active coffer and its shown items never
 * change.
 */
#include "CofferFixture.h"

#include <QPointer>
#include <ostream>
#include <gtest/gtest.h>

using testsupport::CofferFixture;
using testsupport::MessageScript;

namespace {

// Alpha's index, one item long. It is compared byte for byte to show that creation never rewrites
// another coffer's index.
const QByteArray kAlphaIndex = "Sort~Team~C~1/1/01~coffers\\Alpha\\Sort.cci\r\n";

struct CreateCase {
    const char* label;
    QString typed;
    QString name;        // the name the dialog ends with
    bool created;        // a new entry, on disk too
    QString refusal;     // caption of the message that refuses it
    // A null value means no old file; isNull() keeps that apart from an empty file.
    QByteArray oldIndex; // an index file of that name already on disk
};

// Names the case in test listings instead of a byte dump of the struct.
void PrintTo(const CreateCase& c, std::ostream* os)
{
    *os << c.label;
}

class CofferCreation : public CofferFixture, public testing::WithParamInterface<CreateCase> {
protected:
    // One coffer, Alpha, with its list entry, index and folder. It is the active one after Start.
    void SetUp() override
    {
        dir.write("coffers.lst", "Alpha\r\n");
        dir.write("Alpha.cdb", kAlphaIndex);
        dir.mkdir("coffers/Alpha");
    }
};

} // namespace

TEST_P(CofferCreation, ListsNameWritesIndexAndFolderAndKeepsTheActiveCoffer)
{
    const CreateCase& c = GetParam();
    // Put on disk before Start, so creation finds an index already there under the new name.
    if (!c.oldIndex.isNull())
        dir.write(c.name + ".cdb", c.oldIndex);
    Start();
    const QStringList itemsBefore = Entries();

    MessageScript messages;
    // An OK answer is queued only when a refusal message is expected.
    if (!c.refusal.isEmpty())
        messages.answer(platform::mbOK);
    const int result = CreateCoffer(c.typed);

    // Only "A" reaches this branch. One character leaves "Add Coffer" disabled, while two blanks
    // are already long enough to create.
    if (!c.created && c.refusal.isEmpty()) {
        // Too short: "Add Coffer" stayed disabled and the user cancelled.
        EXPECT_EQ(result, QDialog::Rejected);
    } else {
        EXPECT_EQ(result, QDialog::Accepted) << "the dialog closes in every case";
    }
    // The dialog object outlives its close. The name box caps input at 35 characters, so 40 'x'
    // typed leave 35.
    EXPECT_EQ(NewCofferDlg->NewCofferName->text(), c.name);
    ASSERT_EQ(messages.count(), c.refusal.isEmpty() ? 0 : 1);
    if (!c.refusal.isEmpty()) {
        EXPECT_EQ(messages.last().caption, c.refusal);
        EXPECT_EQ(messages.last().icon, platform::MsgIcon::Warning);
        EXPECT_TRUE(messages.last().text.contains(c.name)) << messages.last().text.toStdString();
    }

    // A new name is appended after Alpha, and selection stays on Alpha at index 0.
    const QStringList expected = c.created ? QStringList{"Alpha", c.name} : QStringList{"Alpha"};
    ExpectSelectorsInStep(expected, 0);
    EXPECT_EQ(Entries(), itemsBefore);
    EXPECT_EQ(dir.read("Alpha.cdb"), kAlphaIndex);
    if (c.created) {
        EXPECT_EQ(dir.read("coffers.lst"), ("Alpha\r\n" + c.name + "\r\n").toUtf8());
        // A name with an old index on disk keeps those bytes; any other name gets an empty file.
        EXPECT_EQ(dir.read(c.name + ".cdb"), c.oldIndex.isNull() ? QByteArray() : c.oldIndex);
        EXPECT_TRUE(QFileInfo(dir.file("coffers/" + c.name)).isDir());
    } else {
        EXPECT_EQ(dir.read("coffers.lst"), QByteArray("Alpha\r\n"));
        // A refusal leaves the working folder exactly as SetUp made it.
        EXPECT_EQ(Tree(), (QStringList{"Alpha.cdb", "coffers", "coffers.lst", "coffers/Alpha"}));
    }
}

// Names are refused if they differ from an existing one only in case, or if they contain '/', '\',
// '~', a control character, or are "..". The label becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CofferCreation,
    testing::Values(
        CreateCase{"OneCharacter", "A", "A", false, {}, {}}, CreateCase{"TwoBlanks", "  ", "  ", true, {}, {}},
        CreateCase{"CutAt35", QString(40, 'x'), QString(35, 'x'), true, {}, {}},
        CreateCase{"CaseOfAnExistingName", "alpha", "alpha", false, "Already Exists", {}},
        CreateCase{"ExistingIndexIsTakenOver", "Beta", "Beta", true, {}, "Old~Me~C~1/1/01~coffers\\Beta\\Old.cci\r\n"},
        CreateCase{"Separator", "a/b", "a/b", false, "Invalid Name", {}},
        CreateCase{"Backslash", "..\\up", "..\\up", false, "Invalid Name", {}},
        CreateCase{"ParentFolder", "..", "..", false, "Invalid Name", {}},
        CreateCase{"ControlCharacter", "a\nb", "a\nb", false, "Invalid Name", {}},
        CreateCase{"IndexFieldSeparator", "a~~b", "a~~b", false, "Invalid Name", {}}),
    [](const testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.label); });

TEST_F(CofferCreation, DuplicateMessageNamesTheNameAsTyped)
{
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK);
    CreateCoffer("aLPHA");
    ASSERT_EQ(messages.count(), 1);
    // The message quotes the name as typed, not the listed "Alpha".
    EXPECT_EQ(messages.last().text, QStringLiteral("The coffer aLPHA already exists. Please choose another name."));
}

TEST_F(CofferCreation, TakenOverIndexShowsItsItemsWhenPicked)
{
    dir.write("Beta.cdb", "Old~Me~C~1/1/01~coffers\\Beta\\Old.cci\r\n");
    Start();
    CreateCoffer("Beta");
    // Setting the index alone loads nothing, so the activation a user's pick sends is emitted as
    // well.
    frm->ChangeCoffer->setCurrentIndex(1);
    emit frm->ChangeCoffer->activated(1);
    EXPECT_EQ(Entries(), QStringList{"Old~Me~C~1/1/01~coffers\\Beta\\Old.cci"});
}

// With no coffers listed, the first one created is added but left unselected. A later pick selects
// it in both selectors and shows no items, because its index is empty.
TEST_F(CofferFixture, FirstCofferOfAnEmptyListStaysUnselected)
{
    Start();
    CreateCoffer("First");
    ExpectSelectorsInStep({"First"}, -1);
    EXPECT_TRUE(frm->ChangeCoffer->currentText().isEmpty());
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("First\r\n"));

    frm->WelcomeCoffer->setCurrentIndex(0);
    emit frm->WelcomeCoffer->activated(0);
    ExpectSelectorsInStep({"First"}, 0);
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 0);
}

TEST_F(CofferCreation, UnusableIndexNameShowsTheErrorAndLeavesNoFolderNorScraps)
{
    // A folder where the index file would go: the file cannot be created under that name.
    dir.mkdir("Gamma.cdb");
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK);
    EXPECT_EQ(CreateCoffer("Gamma"), QDialog::Accepted);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().icon, platform::MsgIcon::Error);
    EXPECT_EQ(messages.last().caption, QStringLiteral("Snippary"));
    EXPECT_TRUE(messages.last().text.contains("Gamma.cdb")) << messages.last().text.toStdString();
    // Listed before the failure, as the steps run in order; nothing else is left behind.
    ExpectSelectorsInStep({"Alpha", "Gamma"}, 0);
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("Alpha\r\nGamma\r\n"));
    EXPECT_EQ(Tree(), (QStringList{"Alpha.cdb", "Gamma.cdb", "coffers", "coffers.lst", "coffers/Alpha"}));
}

// When the list cannot be written, the name still appears in the selectors, but neither the index
// nor the folder is created.
TEST_F(CofferCreation, UnwritableCofferListStopsBeforeIndexAndFolder)
{
    dir.makeReadOnly("coffers.lst");
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK);
    EXPECT_EQ(CreateCoffer("Delta"), QDialog::Accepted);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().icon, platform::MsgIcon::Error);
    ExpectSelectorsInStep({"Alpha", "Delta"}, 0);
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("Alpha\r\n"));
    EXPECT_FALSE(dir.exists("Delta.cdb"));
    EXPECT_FALSE(dir.exists("coffers/Delta"));
}

// Each of the four commands opens a new dialog owned by the main window. QPointer would turn null
// if an earlier dialog were deleted.
TEST_F(CofferCreation, EveryCommandOpensANewDialogOwnedByTheMainWindow)
{
    Start();
    std::vector<QPointer<TNewCofferDlg>> opened;
    const std::vector<std::function<void()>> commands = {
        [&] { frm->NewCoffer->trigger(); },
        [&] { frm->SpeedButton1->click(); },
        [&] { frm->Label8->OnClick(); },
        [&] { frm->Image2->OnClick(); },
    };
    for (const auto& command : commands) {
        testsupport::ModalScript modal;
        // Returns -1 as the result when the modal is not a create dialog.
        modal.then([](QDialog* form) { return qobject_cast<TNewCofferDlg*>(form) ? form->result() : -1; });
        command();
        ASSERT_EQ(modal.count(), 1);
        opened.emplace_back(NewCofferDlg);
        EXPECT_EQ(NewCofferDlg->parent(), frm.get());
    }
    for (size_t i = 0; i < opened.size(); ++i) {
        ASSERT_FALSE(opened[i].isNull()) << "instances live until exit";
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(opened[i], opened[j]);
    }
}
