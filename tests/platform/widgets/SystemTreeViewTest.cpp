// The file browser's selection is a full path, files included.
#include "SystemTreeView.h"

#include "Files.h"
#include "RawFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using platform::TdfsSystemTreeView;

// The scoped block closes the QFile before the view reads the folder, and the two folder levels
// give SetSelection parents to open on its way down to the file.
TEST(SystemTreeView, SelectionRoundTripsAFullPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("src/deep"));
    const QString file = dir.filePath("src/deep/sort.c");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("int main;\n");
    }
    TdfsSystemTreeView tree;
    // A fresh view has chosen nothing and reports an empty string, not a folder or root path.
    EXPECT_EQ(tree.Selection(), QString());

    tree.SetSelection(file);
    EXPECT_EQ(tree.Selection(), file);
    // currentIndex() is the file's row, so its parent is the row of the "deep" folder, which must
    // be expanded.
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent())) << "parents open to show it";

    // A folder, a path spelled with "..", and a path that does not exist (ignored).
    tree.SetSelection(dir.filePath("src"));
    EXPECT_EQ(tree.Selection(), dir.filePath("src"));
    // The ".." step is resolved: the selection comes back equal to the plain spelling in file, not
    // as it was typed.
    tree.SetSelection(dir.filePath("src/deep/../deep/sort.c"));
    EXPECT_EQ(tree.Selection(), file);
    // The missing path leaves the selection where the previous call put it, on the file, rather
    // than clearing it or falling back to "src".
    tree.SetSelection(dir.filePath("src/missing.c"));
    EXPECT_EQ(tree.Selection(), file);
}

TEST(SystemTreeView, LinesAndButtonsSwitchAndLabelsAreNotEditable)
{
    TdfsSystemTreeView tree;
    EXPECT_TRUE(tree.ShowLines());
    EXPECT_TRUE(tree.ShowButtons());
    // These are the defaults the later calls start from: lines and buttons on, 19 pixels of
    // indentation and no trigger that starts editing a label.
    EXPECT_EQ(tree.indentation(), 19);
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    tree.SetShowButtons(false);
    tree.SetShowLines(false);
    EXPECT_FALSE(tree.ShowButtons());
    EXPECT_FALSE(tree.ShowLines());
    EXPECT_FALSE(tree.rootIsDecorated());
    tree.SetShowButtons(true);
    // Only the buttons come back on while lines stay off, yet the root is decorated again, so root
    // decoration follows the buttons switch.
    EXPECT_TRUE(tree.rootIsDecorated());
}

namespace {
// The path stays a byte array, so callers can name a file in bytes no QString spells; each file
// holds two bytes unless a caller gives others.
void makeFile(const QByteArray& path, const QByteArray& bytes = "x\n")
{
    testsupport::WriteRawFile(path, bytes);
}

// Reads the display text of column 0 row by row, in the model's order and as loaded at the moment
// of the call; after a disk change, callers poll it under QTest::qWaitFor instead of reading it
// once.
QStringList rowsUnder(const QTreeView& tree, const QModelIndex& folder)
{
    QStringList rows;
    for (int r = 0; r < tree.model()->rowCount(folder); ++r)
        rows << tree.model()->index(r, 0, folder).data().toString();
    return rows;
}
} // namespace

TEST(SystemTreeView, ListsFoldersFirstAndEveryFileWhateverItsNameIsMadeOf)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("zeta.d"));
    const testsupport::RawFile latin(base + "/caf\xE9.c", "latin\n");
    makeFile(base + "/b10.c");
    makeFile(base + "/B2.c");
    makeFile(base + "/.hidden");
    // The link points at nothing, and the expected listing has no "dangling" row.
    ASSERT_EQ(::symlink("nowhere", (base + "/dangling").constData()), 0);
    // A link to a folder is listed among the folders, ahead of every file.
    ASSERT_EQ(::symlink("zeta.d", (base + "/alpha.d").constData()), 0);

    TdfsSystemTreeView tree;
    tree.SetSelection(dir.path());
    const QModelIndex folder = tree.currentIndex();
    // Expanding makes the model load the folder's rows before rowsUnder reads them.
    tree.expand(folder);
    // The name with the byte that is not UTF-8 is still listed, with U+FFFD shown in place of that
    // byte.
    EXPECT_EQ(rowsUnder(tree, folder),
              (QStringList{"alpha.d", "zeta.d", ".hidden", "B2.c", "b10.c", QStringLiteral(u"caf\uFFFD.c")}));

    // The selection is the file itself: its bytes open it.
    tree.setCurrentIndex(tree.model()->index(5, 0, folder));
    // Row 5 is that name; its selection must map back through nativePath to the exact bytes on
    // disk, even though its display text lost them.
    const QString chosen = tree.Selection();
    EXPECT_EQ(platform::nativePath(chosen), base + "/caf\xE9.c");
    QFile file;
    QString reason;
    ASSERT_TRUE(platform::openRegularFile(file, chosen, reason)) << reason.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("latin\n"));
    // Selecting elsewhere first means the next call must find the row from the string alone, so
    // even this name round-trips through SetSelection.
    tree.SetSelection(dir.path());
    tree.SetSelection(chosen);
    EXPECT_EQ(tree.Selection(), chosen);
}

TEST(SystemTreeView, FollowsTheDiskAndKeepsWhatIsOpenAndSelected)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("open.d/inner"));
    makeFile(QFile::encodeName(dir.filePath("keep.c")));
    makeFile(QFile::encodeName(dir.filePath("gone.c")));
    TdfsSystemTreeView tree;
    // Selecting something inside open.d opens open.d on the way; selecting keep.c next must not
    // close it.
    tree.SetSelection(dir.filePath("open.d/inner"));
    tree.SetSelection(dir.filePath("keep.c"));
    const QModelIndex folder = tree.currentIndex().parent();
    // Folders come first, so open.d is row 0 of the temporary folder.
    ASSERT_TRUE(tree.isExpanded(tree.model()->index(0, 0, folder))) << "open.d";

    // A file made since the folder was read is found at once by a selection...
    makeFile(QFile::encodeName(dir.filePath("added.c")));
    // The folder was read before added.c existed, and SetSelection still finds it without waiting
    // for the view to notice.
    tree.SetSelection(dir.filePath("added.c"));
    EXPECT_EQ(tree.Selection(), dir.filePath("added.c"));
    // ... and the folder follows removals and additions by itself.
    ASSERT_TRUE(QFile::remove(dir.filePath("gone.c")));
    makeFile(QFile::encodeName(dir.filePath("new.c")));
    tree.setCurrentIndex(tree.model()->index(2, 0, folder)); // keep.c
    // gone.c is dropped and new.c appears without any call on the view, and folders still lead the
    // list.
    const QStringList now{"open.d", "added.c", "keep.c", "new.c"};
    // qWaitFor runs the event loop for up to 5 seconds, and that is what lets the view's own
    // updates arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsUnder(tree, folder) == now; }, 5000))
        << rowsUnder(tree, folder).join(' ').toStdString();
    // The rows around keep.c shifted, yet the selection still names keep.c.
    EXPECT_EQ(tree.Selection(), dir.filePath("keep.c"));
    EXPECT_TRUE(tree.isExpanded(tree.model()->index(0, 0, folder))) << "open.d stays open";
    // open.d keeps its loaded child, so it was neither collapsed nor read again as empty.
    EXPECT_EQ(rowsUnder(tree, tree.model()->index(0, 0, folder)), QStringList{"inner"});
}

namespace {
// Counts the runs of rows a folder is told of, as a view pays for each.
struct Runs {
    // Each signal covers one contiguous run of rows under its parent, so the counts are runs, not
    // rows; a signal for any other parent adds 0.
    explicit Runs(const QAbstractItemModel* model, const QModelIndex& folder)
    {
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context,
                         [this, folder](const QModelIndex& parent) { removed += parent == folder; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context,
                         [this, folder](const QModelIndex& parent) { inserted += parent == folder; });
    }
    // Connections use context as their receiver, so they end when a Runs goes out of scope, before
    // the next block's Runs starts counting.
    QObject context;
    int removed = 0;
    int inserted = 0;
};

QByteArray numbered(int i)
{
    return "f" + QByteArray::number(i) + ".c";
}
} // namespace

TEST(SystemTreeView, EveryOtherFileGoneOrBackIsShownInAFewRunsAndKeepsWhatIsOpenAndSelected)
{
    // With 2000 files, telling the view of each row on its own would show up as about 1000 runs,
    // far above the bound of 4 checked below.
    constexpr int kFiles = 2000;
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("open.d/inner"));
    for (int i = 0; i < kFiles; ++i)
        makeFile(base + '/' + numbered(i));
    TdfsSystemTreeView tree;
    // Opening open.d/inner first expands open.d, so the test can check that it stays expanded.
    tree.SetSelection(dir.filePath("open.d/inner"));
    tree.SetSelection(dir.filePath("f1999.c"));
    const QModelIndex folder = tree.currentIndex().parent();
    // The expected order puts f2.c before f10.c, so digits inside names compare by their value;
    // plain text order would put f10.c first.
    QStringList all{"open.d"};
    QStringList odd{"open.d"};
    for (int i = 0; i < kFiles; ++i) {
        all << QString::fromLatin1(numbered(i));
        if (i % 2)
            odd << QString::fromLatin1(numbered(i));
    }
    ASSERT_EQ(rowsUnder(tree, folder), all);

    const auto follows = [&](const QStringList& rows) {
        return QTest::qWaitFor([&] { return rowsUnder(tree, folder) == rows; }, 10000);
    };
    {
        Runs runs(tree.model(), folder);
        // The even-numbered files go, so every removed row sits between two rows that stay.
        for (int i = 0; i < kFiles; i += 2)
            ASSERT_EQ(::unlink((base + '/' + numbered(i)).constData()), 0);
        EXPECT_TRUE(follows(odd)) << rowsUnder(tree, folder).size();
        // Even so, the view may be told of at most 4 removals under this folder.
        EXPECT_LE(runs.removed, 4) << "runs of rows removed";
    }
    EXPECT_EQ(tree.Selection(), dir.filePath("f1999.c"));
    EXPECT_TRUE(tree.isExpanded(tree.model()->index(0, 0, folder))) << "open.d stays open";
    {
        Runs runs(tree.model(), folder);
        for (int i = 0; i < kFiles; i += 2)
            makeFile(base + '/' + numbered(i));
        EXPECT_TRUE(follows(all)) << rowsUnder(tree, folder).size();
        EXPECT_LE(runs.inserted, 4) << "runs of rows inserted";
    }
    EXPECT_EQ(tree.Selection(), dir.filePath("f1999.c"));
    // Row 0 is open.d and f0.c to f1999.c fill rows 1 to 2000, so f1999.c is at row kFiles.
    EXPECT_EQ(tree.currentIndex().row(), kFiles);
    EXPECT_TRUE(tree.isExpanded(tree.model()->index(0, 0, folder)));
    EXPECT_EQ(rowsUnder(tree, tree.model()->index(0, 0, folder)), QStringList{"inner"});
}

TEST(SystemTreeView, AFolderMadeAgainWhileShownOrNamedInBytesThatAreNotUtf8IsFollowed)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("again.d"));
    makeFile(base + "/again.d/old.c");
    // The folder's name holds a byte that is not UTF-8; pathFromNative gives the QString form that
    // SetSelection takes.
    const testsupport::RawFolder latinFolder(base + "/caf\xE9.d");
    // Kept in an optional so its file is made only near the end, after the view has listed the
    // folder as empty.
    std::optional<testsupport::RawFile> latinFile;
    const QString latin = platform::pathFromNative(latinFolder.path());
    TdfsSystemTreeView tree;
    tree.SetSelection(latin);
    tree.expand(tree.currentIndex());
    // Persistent indexes keep pointing at these rows while the model changes around them.
    const QPersistentModelIndex latinRow = tree.currentIndex();
    tree.SetSelection(dir.filePath("again.d/old.c"));
    const QPersistentModelIndex againRow = tree.currentIndex().parent();

    // Removed and made again at once, before its folder looks at it.
    ASSERT_TRUE(QDir(dir.filePath("again.d")).removeRecursively());
    ASSERT_TRUE(QDir(dir.path()).mkdir("again.d"));
    makeFile(base + "/again.d/new.c");
    // Gives the view time to notice the folder made again before later.c is written; later.c must
    // still show up, so the view follows the new folder and not the removed one.
    QTest::qWait(300);
    makeFile(base + "/again.d/later.c");
    latinFile.emplace(latinFolder.path() + "/later.c", "x\n");
    ASSERT_TRUE(againRow.isValid());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return rowsUnder(tree, againRow) == QStringList({"later.c", "new.c"});
        },
        5000))
        << rowsUnder(tree, againRow).join(' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsUnder(tree, latinRow) == QStringList{"later.c"}; }, 5000))
        << rowsUnder(tree, latinRow).join(' ').toStdString();
}
