// The open-file dialog lists every file, names that are not UTF-8 included, and gives back the
// path that opens the file chosen.
#include "OpenFileDialog.h"

#include "Files.h"
#include "RawFile.h"
#include "Seams.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using platform::TOpenFileForm;

namespace {

class OpenFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath("sub.d"));
        latin.emplace(QFile::encodeName(dir.path()) + "/caf\xE9.c", "latin\n");
        make("notes.txt", "n\n");
        make("sub.d/inner.c", "i\n");
    }
    void make(const QByteArray& name, const QByteArray& bytes)
    {
        testsupport::WriteRawFile(QFile::encodeName(dir.path()) + '/' + name, bytes);
    }
    static QStringList shown(const TOpenFileForm& form)
    {
        QStringList names;
        const QListView* list = form.Files();
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
            names << list->model()->index(r, 0, list->rootIndex()).data().toString();
        return names;
    }
    static void choose(TOpenFileForm& form, const QString& shownName)
    {
        const QListView* list = form.Files();
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
            const QModelIndex at = list->model()->index(r, 0, list->rootIndex());
            if (at.data().toString() == shownName)
                form.Files()->setCurrentIndex(at);
        }
    }

    QTemporaryDir dir;
    std::optional<testsupport::RawFile> latin;
    const QString all = QStringLiteral("All Files (*.*)|*.*");
};

TEST_F(OpenFileDialogTest, AFileWhoseNameIsNotUtf8IsListedAndChosenByItsBytes)
{
    TOpenFileForm form(nullptr, QStringLiteral("Add Item From File"), all, dir.path());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Item From File"));
    EXPECT_EQ(form.Folder(), dir.path());
    EXPECT_EQ(shown(form), (QStringList{"sub.d", QStringLiteral(u"caf\uFFFD.c"), "notes.txt"}));

    choose(form, QStringLiteral(u"caf\uFFFD.c"));
    EXPECT_EQ(form.NameEdit()->text(), QStringLiteral(u"caf\uFFFD.c"));
    form.OpenClicked();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(platform::nativePath(form.Path()), QFile::encodeName(dir.path()) + "/caf\xE9.c");
    QFile file;
    QString reason;
    ASSERT_TRUE(platform::openRegularFile(file, form.Path(), reason));
    EXPECT_EQ(file.readAll(), QByteArray("latin\n"));
}

TEST_F(OpenFileDialogTest, TypedNamesFoldersAndTheWayUp)
{
    // Started at a file: its folder, the file selected.
    TOpenFileForm form(nullptr, QStringLiteral("Open"), all, dir.filePath("notes.txt"));
    EXPECT_EQ(form.Folder(), dir.path());
    EXPECT_EQ(form.NameEdit()->text(), QStringLiteral("notes.txt"));

    // A typed folder is entered, Backspace in the list goes up again.
    form.NameEdit()->setText(QStringLiteral("sub.d"));
    emit form.NameEdit()->textEdited(form.NameEdit()->text());
    form.OpenClicked();
    EXPECT_EQ(form.Folder(), dir.filePath("sub.d"));
    EXPECT_EQ(shown(form), QStringList{"inner.c"});
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Files(), &backspace);
    EXPECT_EQ(form.Folder(), dir.path());

    // A name that is not there is said so, and the dialog stays.
    {
        testsupport::MessageScript messages;
        messages.answer(platform::mbOK);
        form.NameEdit()->setText(QStringLiteral("missing.c"));
        emit form.NameEdit()->textEdited(form.NameEdit()->text());
        form.OpenClicked();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().text.contains(QStringLiteral("File not found")))
            << messages.last().text.toStdString();
        EXPECT_EQ(form.Path(), QString());
    }
    // A path typed whole, and a folder typed into the look-in box.
    form.FolderEdit()->setText(dir.filePath("sub.d"));
    emit form.FolderEdit()->returnPressed();
    EXPECT_EQ(form.Folder(), dir.filePath("sub.d"));
    QKeyEvent altUp(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
    QCoreApplication::sendEvent(form.Files(), &altUp);
    EXPECT_EQ(form.Folder(), dir.path());
    form.FolderEdit()->setText(QStringLiteral("~"));
    emit form.FolderEdit()->returnPressed();
    EXPECT_EQ(form.Folder(), QDir::homePath());
    form.NameEdit()->setText(dir.filePath("notes.txt"));
    emit form.NameEdit()->textEdited(form.NameEdit()->text());
    form.OpenClicked();
    EXPECT_EQ(form.Path(), dir.filePath("notes.txt"));
}

// Return as the keyboard gives it: to the box with the focus, and on to the dialog when the box
// leaves it.
void pressReturn(QWidget* box)
{
    box->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
}

TEST_F(OpenFileDialogTest, ReturnDoesWhatTheBoxWithTheFocusDoesAndNoMore)
{
    make("sub.d/notes.txt", "inner notes\n");
    // Each opened at a file, as the dialog is with the file chosen last; the name box shows it.
    const auto opened = [&](const QString& name) {
        auto form = std::make_unique<TOpenFileForm>(nullptr, QStringLiteral("Open"), all, dir.filePath("notes.txt"));
        form->show();
        form->NameEdit()->setText(name);
        emit form->NameEdit()->textEdited(name);
        return form;
    };
    // A folder typed into "Look in" is only gone to, whether a file of the name is in it or not
    // (no message is scripted: a "File not found" fails the test).
    for (const char* name : {"notes.txt", "missing.c"}) {
        SCOPED_TRACE(name);
        auto form = opened(QString::fromLatin1(name));
        form->FolderEdit()->setText(dir.filePath("sub.d"));
        pressReturn(form->FolderEdit());
        EXPECT_EQ(form->Folder(), dir.filePath("sub.d"));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Path(), QString());
    }
    // A folder entered from the list is only gone to as well.
    {
        auto form = opened(QStringLiteral("notes.txt"));
        choose(*form, QStringLiteral("sub.d"));
        pressReturn(form->Files());
        EXPECT_EQ(form->Folder(), dir.filePath("sub.d"));
        EXPECT_TRUE(form->isVisible());
    }
    // In the name box a name that is not there is said once, and one that is there opens.
    {
        auto form = opened(QStringLiteral("missing.c"));
        testsupport::MessageScript messages;
        messages.answer(platform::mbOK);
        pressReturn(form->NameEdit());
        EXPECT_EQ(messages.count(), 1);
        EXPECT_TRUE(form->isVisible());
    }
    auto form = opened(QStringLiteral("sub.d/notes.txt"));
    pressReturn(form->NameEdit());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->Path(), dir.filePath("sub.d/notes.txt"));
}

TEST_F(OpenFileDialogTest, TheFileTypeChosenFiltersTheFilesButNoFolder)
{
    TOpenFileForm form(nullptr, QStringLiteral("Open"), QStringLiteral("Text (*.txt)|*.txt|All Files (*.*)|*.*"),
                       dir.path());
    ASSERT_EQ(form.Types()->count(), 2);
    EXPECT_EQ(form.Types()->currentText(), QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(shown(form), (QStringList{"sub.d", "notes.txt"}));
    form.Types()->setCurrentIndex(1);
    EXPECT_EQ(shown(form), (QStringList{"sub.d", QStringLiteral(u"caf\uFFFD.c"), "notes.txt"}));
}

TEST_F(OpenFileDialogTest, AFolderRemovedWhileShownGivesWayToTheFolderAbove)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub.d/deeper"));
    TOpenFileForm form(nullptr, QStringLiteral("Open"), all, dir.filePath("sub.d/deeper"));
    ASSERT_EQ(form.Folder(), dir.filePath("sub.d/deeper"));
    ASSERT_TRUE(QDir(dir.filePath("sub.d")).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Folder() == dir.path(); }, 5000)) << form.Folder().toStdString();
    EXPECT_EQ(shown(form), (QStringList{QStringLiteral(u"caf\uFFFD.c"), "notes.txt"}));
}

} // namespace
