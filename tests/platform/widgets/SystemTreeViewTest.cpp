// The file browser's selection is a full path, files included.
#include "SystemTreeView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::TdfsSystemTreeView;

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
    EXPECT_EQ(tree.Selection(), QString());

    tree.SetSelection(file);
    EXPECT_EQ(tree.Selection(), file);
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent())) << "parents open to show it";

    // A folder, a path spelled with "..", and a path that does not exist (ignored).
    tree.SetSelection(dir.filePath("src"));
    EXPECT_EQ(tree.Selection(), dir.filePath("src"));
    tree.SetSelection(dir.filePath("src/deep/../deep/sort.c"));
    EXPECT_EQ(tree.Selection(), file);
    tree.SetSelection(dir.filePath("src/missing.c"));
    EXPECT_EQ(tree.Selection(), file);
}

TEST(SystemTreeView, LinesAndButtonsSwitchAndLabelsAreNotEditable)
{
    TdfsSystemTreeView tree;
    EXPECT_TRUE(tree.ShowLines());
    EXPECT_TRUE(tree.ShowButtons());
    EXPECT_EQ(tree.indentation(), 19);
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    tree.SetShowButtons(false);
    tree.SetShowLines(false);
    EXPECT_FALSE(tree.ShowButtons());
    EXPECT_FALSE(tree.ShowLines());
    EXPECT_FALSE(tree.rootIsDecorated());
    tree.SetShowButtons(true);
    EXPECT_TRUE(tree.rootIsDecorated());
}
