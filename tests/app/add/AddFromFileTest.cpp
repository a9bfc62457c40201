// Adding from a file: through the open dialog and by a double-click in the file browser.
#include "AddFixture.h"

#include "Files.h"
#include "RawFile.h"
#include "SystemTreeView.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

using namespace testsupport;

namespace {

// Adds helpers for the two ways to add from a file: the Add Item From File command answered
// through the file dialog script, and a double-click on a selection in the file browser.
class AddFromFileTest : public AddFixture {
protected:
    // Sources for the cases the commands must tell apart: text with mixed line breaks, a file
    // without an extension, a folder whose name has a dot, and a binary file.
    void WriteSources()
    {
        dir.mkdir(QStringLiteral("src"));
        // One lone CR, one lone LF, one CRLF and no final break.
        dir.write(QStringLiteral("src/mixed.txt"), "a\rb\nc\r\nd");
        dir.write(QStringLiteral("src/Makefile"), "all:\n");
        dir.mkdir(QStringLiteral("src/lib.d"));
        QByteArray binary(100, 'x');
        // A single NUL byte in otherwise plain text is what marks this file as binary.
        binary[50] = '\0';
        dir.write(QStringLiteral("src/tool.bin"), binary);
    }

    // Answers the open dialog with a file of the folder and runs "Add Item From File".
    void AddFromFile(const QString& relative)
    {
        FileDialogScript files;
        files.answer(dir.file(relative));
        frm->AddFromFileClick();
        // Exactly one open dialog, with that title and a filter in description|pattern form.
        ASSERT_EQ(files.asked().size(), 1u);
        EXPECT_EQ(files.asked()[0].kind, platform::FileDialogKind::Open);
        EXPECT_EQ(files.asked()[0].title, QStringLiteral("Add Item From File"));
        EXPECT_EQ(files.asked()[0].filter, QStringLiteral("All Files (*.*)|*.*"));
    }

    // Sets the browser's selection and calls the double-click handler directly, without a view
    // signal.
    void DoubleClick(const QString& relative)
    {
        frm->FileBrowser->SetSelection(dir.file(relative));
        frm->FileBrowserDblClick();
    }
};

// The code box shows each of the three kinds of break as one LF; FileName shows the source file's
// name until a title is typed, then the title plus .cci.
TEST_F(AddFromFileTest, TheFileFillsTheCodeBoxAndNamesItsFileUntilATitleIsTyped)
{
    WriteCoffer();
    WriteSources();
    Start();
    ModalScript modal;
    modal.then([&](QDialog* form) {
        TAddDlg* dlg = AsAddDlg(form);
        EXPECT_EQ(dlg->parent(), frm.get());
        EXPECT_EQ(dlg->AddCode->toPlainText(), QStringLiteral("a\nb\nc\nd"));
        EXPECT_EQ(dlg->FileName->text(), QStringLiteral("mixed.txt"));
        EXPECT_FALSE(dlg->FileName->isEnabled());
        EXPECT_TRUE(dlg->Name->text().isEmpty());
        dlg->Name->setText(QStringLiteral("M"));
        EXPECT_EQ(dlg->FileName->text(), QStringLiteral("M.cci"));
        dlg->Author->setText(QStringLiteral("Ann"));
        dlg->Language->setCurrentIndex(0);
        dlg->Button1Click();
        return dlg->result();
    });
    AddFromFile(QStringLiteral("src/mixed.txt"));
    EXPECT_EQ(modal.count(), 1);
    // Written back, each break is CRLF, giving a CRLF b CRLF c CRLF d, and no final break is
    // added.
    EXPECT_EQ(dir.read(QStringLiteral("coffers/Tools/M.cci")), QByteArray("a\r\nb\r\nc\r\nd"));
    EXPECT_TRUE(Entries().last().endsWith(QStringLiteral("~coffers\\Tools\\M.cci")));
}

TEST_F(AddFromFileTest, AVeryLongLineIsAddedByteForByte)
{
    WriteCoffer();
    dir.mkdir(QStringLiteral("src"));
    QByteArray line;
    for (int i = 0; i < 100000; ++i)
        line += char('a' + i % 26);
    // A 100,000-character line between two CRLF lines; the item file must equal the source
    // exactly, so the code box's wrapping puts no breaks into it.
    const QByteArray file = "x\r\n" + line + "\r\ny";
    dir.write(QStringLiteral("src/long.txt"), file);
    Start();
    ModalScript modal;
    modal.then([&](QDialog* form) {
        TAddDlg* dlg = AsAddDlg(form);
        dlg->Name->setText(QStringLiteral("L"));
        dlg->Author->setText(QStringLiteral("Ann"));
        dlg->Language->setCurrentIndex(0);
        dlg->Button1Click();
        return dlg->result();
    });
    AddFromFile(QStringLiteral("src/long.txt"));
    EXPECT_EQ(dir.read(QStringLiteral("coffers/Tools/L.cci")), file);
}

TEST_F(AddFromFileTest, CancellingTheOpenDialogDoesNothing)
{
    WriteCoffer();
    WriteSources();
    Start();
    const FileStamp index = age(dir.file(QStringLiteral("Tools.cdb")));
    const auto before = dir.contents();
    FileDialogScript files;
    files.answer(std::nullopt);
    frm->AddFromFileClick();
    EXPECT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(dir.contents(), before);
    // A rewrite with the same bytes would pass the contents check, so the stamp shows the index
    // was not written at all.
    EXPECT_EQ(stampOf(dir.file(QStringLiteral("Tools.cdb"))), index) << "the index is not written again";
    EXPECT_EQ(frm->csData->Count(), 1);
    // chopped(2) drops the CRLF, leaving the list's only entry as the line read back.
    EXPECT_EQ(Entries(), QStringList{QString::fromLatin1(kFirstLine).chopped(2)});
}

TEST_F(AddFromFileTest, PathsThatAreNoFileWithAnExtensionDoNothing)
{
    WriteCoffer();
    WriteSources();
    Start();
    // The strict seams fail the test on any box or dialog.
    for (const char* path : {"src/Makefile", "src/lib.d", "src", "src/gone.txt"}) {
        SCOPED_TRACE(path);
        // A file without an extension, a folder with a dot, a plain folder and a missing path are
        // each passed over from both sources, with no box, dialog or write.
        AddFromFile(QString::fromLatin1(path));
        DoubleClick(QString::fromLatin1(path));
        EXPECT_EQ(dir.read(QStringLiteral("Tools.cdb")), kFirstLine);
        EXPECT_EQ(frm->csData->Count(), 1);
        EXPECT_EQ(Entries().size(), 1);
    }
}

TEST_F(AddFromFileTest, BinaryIsRefusedBeforeTheCofferChecks)
{
    // Without WriteCoffer, the binary check fires from both sources even with no coffer, and only
    // a text file gets as far as the Create Coffer warning.
    WriteSources();
    Start();
    for (int source = 0; source < 2; ++source) {
        MessageScript messages;
        messages.answer(platform::mbOK);
        if (source == 0)
            AddFromFile(QStringLiteral("src/tool.bin"));
        else
            DoubleClick(QStringLiteral("src/tool.bin"));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().text, QStringLiteral("Binary files cannot be processed by Snippary."));
        EXPECT_EQ(messages.last().caption, QStringLiteral("Cannot Process"));
        EXPECT_EQ(messages.last().icon, platform::MsgIcon::Warning);
    }
    MessageScript messages;
    messages.answer(platform::mbOK);
    DoubleClick(QStringLiteral("src/mixed.txt"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().caption, QStringLiteral("Create Coffer"));
}

TEST_F(AddFromFileTest, APipeIsRefusedWithoutWaitingOnIt)
{
    WriteCoffer();
    dir.mkdir(QStringLiteral("src"));
    const PipeRelease release(dir.mkfifo(QStringLiteral("src/pipe.txt")));
    Start();
    // Both sources refuse the FIFO with one warning naming it as not a regular file, and the test
    // goes on, so the add does not block waiting on the pipe.
    for (int source = 0; source < 2; ++source) {
        SCOPED_TRACE(source == 0 ? "open dialog" : "file browser");
        MessageScript messages;
        messages.answer(platform::mbOK);
        if (source == 0)
            AddFromFile(QStringLiteral("src/pipe.txt"));
        else
            DoubleClick(QStringLiteral("src/pipe.txt"));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().text,
                  QStringLiteral("pipe.txt is not a regular file and cannot be processed by Snippary."));
        EXPECT_EQ(messages.last().caption, QStringLiteral("Cannot Process"));
    }
}

TEST_F(AddFromFileTest, AFileLargerThanTheCodeBoxIsRefusedAtOnceInTheExceptionBox)
{
    WriteCoffer();
    // Text where the binary probe looks, then a hole up to 300 MB that is never read.
    dir.write(QStringLiteral("src/huge.txt"), QByteArray(8192, 'a'));
    // 300 << 20 is 314,572,800 bytes, reported as 300.0 MB, so a MB here is 2^20 bytes.
    ASSERT_EQ(::truncate(QFile::encodeName(dir.file(QStringLiteral("src/huge.txt"))).constData(), 300 << 20), 0);
    Start();
    for (int source = 0; source < 2; ++source) {
        SCOPED_TRACE(source == 0 ? "open dialog" : "file browser");
        FileDialogScript files;
        // The browser case leaves the file dialog script unanswered; only the selection points at
        // the file.
        if (source == 0)
            files.answer(dir.file(QStringLiteral("src/huge.txt")));
        else
            frm->FileBrowser->SetSelection(dir.file(QStringLiteral("src/huge.txt")));
        MessageScript messages;
        messages.answer(platform::mbOK);
        // As the commands run, so the exception reaches the box; no add dialog is scripted.
        QMetaObject::invokeMethod(
            frm.get(), [&] { source == 0 ? frm->AddFromFileClick() : frm->FileBrowserDblClick(); },
            Qt::QueuedConnection);
        // One pass of the event loop runs the queued command, which must refuse the file by its
        // size before any add dialog opens.
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().icon, platform::MsgIcon::Error);
        EXPECT_TRUE(messages.last().text.contains(QStringLiteral("huge.txt")));
        EXPECT_TRUE(messages.last().text.contains(QStringLiteral("at most 16 MB, and the file has 300.0 MB")))
            << messages.last().text.toStdString();
    }
    EXPECT_EQ(Entries().size(), 1);
}

TEST_F(AddFromFileTest, ADoubleClickInTheBrowserOpensTheDialog)
{
    WriteCoffer();
    WriteSources();
    Start();
    frm->FileBrowser->SetSelection(dir.file(QStringLiteral("src/mixed.txt")));
    ASSERT_EQ(frm->FileBrowser->Selection(), dir.file(QStringLiteral("src/mixed.txt")));
    ModalScript modal;
    modal.then([&](QDialog* form) {
        EXPECT_EQ(AsAddDlg(form)->FileName->text(), QStringLiteral("mixed.txt"));
        return int(QDialog::Rejected);
    });
    // Emits the view's own signal on its current index, which SetSelection moved to mixed.txt, so
    // the signal's connection to the handler is what is tested.
    emit frm->FileBrowser->doubleClicked(frm->FileBrowser->currentIndex());
    EXPECT_EQ(modal.count(), 1);
}

// The name holds a byte that is not valid UTF-8; both sources still read the file, and FileName
// shows that byte as U+FFFD, which the index can hold.
TEST_F(AddFromFileTest, AFileWhoseNameIsNotUtf8IsAddedUnderANameTheIndexCanHold)
{
    WriteCoffer();
    dir.mkdir(QStringLiteral("src"));
    const testsupport::RawFile latin(QFile::encodeName(dir.file(QStringLiteral("src"))) + "/caf\xE9.c", "int x;\n");
    // Built through platform::pathFromNative, so dir.file(relative) names the raw-byte file; the
    // browser's selection matching it below shows that the mapping leads back to that file.
    const QString relative = QStringLiteral("src/") + platform::pathFromNative("caf\xE9.c");
    Start();
    for (int source = 0; source < 2; ++source) {
        SCOPED_TRACE(source == 0 ? "open dialog" : "file browser");
        ModalScript modal;
        modal.then([&](QDialog* form) {
            TAddDlg* dlg = AsAddDlg(form);
            EXPECT_EQ(dlg->AddCode->toPlainText(), QStringLiteral("int x;\n"));
            EXPECT_EQ(dlg->FileName->text(), QStringLiteral(u"caf\uFFFD.c"));
            return int(QDialog::Rejected);
        });
        if (source == 0) {
            AddFromFile(relative);
        } else {
            DoubleClick(relative);
            EXPECT_EQ(frm->FileBrowser->Selection(), dir.file(relative));
        }
        EXPECT_EQ(modal.count(), 1);
    }
}

// Both named actions open the file dialog exactly once; it is cancelled, so nothing follows.
TEST_F(AddFromFileTest, BothCommandSourcesPickAFile)
{
    WriteCoffer();
    Start();
    for (const char* name : {"AddFromFile", "TBItem6"}) {
        SCOPED_TRACE(name);
        auto* action = frm->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr);
        FileDialogScript files;
        files.answer(std::nullopt);
        action->trigger();
        EXPECT_EQ(files.asked().size(), 1u);
    }
}

} // namespace
