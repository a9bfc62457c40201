#include "ItemListModel.h"

#include "CofferData.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

QStringList RowFields(const ItemListModel& model, int row)
{
    QStringList fields;
    for (int f = 0; f < kIndexFieldCount; ++f)
        fields << model.index(row, f).data().toString();
    return fields;
}

// Each line reads as ReadIndexLine reads it; a line that joins back is held as the very string
// the mirror holds, any other as its fields joined.
TEST(ItemListModel, RowsReadTheirFieldsAsAnIndexLineIsRead)
{
    const QStringList lines = {"A~a~C~1/1/01~p1",
                               "~B~~b~C~1/1/01~p2~",
                               "Short~only",
                               "",
                               "~~~",
                               "D~d~C~1/1/01~dir~with~tilde",
                               QString::fromUtf8("Ünï~ä~C~1/1/01~p")};
    ItemListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.Load(lines);
    ASSERT_EQ(model.rowCount(), 5);
    QStringList fields;
    int row = 0;
    for (const QString& line : lines) {
        if (!ReadIndexLine(line, fields))
            continue;
        EXPECT_EQ(RowFields(model, row), fields) << line.toStdString();
        EXPECT_EQ(model.Lines().at(row), FormatIndexLine(fields));
        ++row;
    }
    EXPECT_TRUE(model.Lines().at(0).isSharedWith(lines.at(0)));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Title");
}

TEST(ItemListModel, ChangedFieldsMovesAndRemovalsShowInTheLines)
{
    ItemListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.Load({"A~a~C~d~pa", "B~b~C~d~pb", "C~c~C~d~pc", "D~d~C~d~pd"});
    model.setData(model.index(1, kLanguage), "Pascal");
    model.setData(model.index(2, kTitle), "New");
    model.setData(model.index(3, kItemPath), "x~y");
    EXPECT_EQ(model.Lines(), (QStringList{"A~a~C~d~pa", "B~b~Pascal~d~pb", "New~c~C~d~pc", "D~d~C~d~x~y"}));
    // A field holding the separator is kept as it was given; the line joins it as a rebuild does.
    model.setData(model.index(0, kAuthor), "a~b");
    EXPECT_EQ(model.Field(0, kAuthor), "a~b");
    EXPECT_EQ(model.Field(0, kLanguage), "C");
    model.setData(model.index(0, kDate), "e");
    EXPECT_EQ(model.Lines().at(0), "A~a~b~C~e~pa");
    EXPECT_FALSE(model.setData(model.index(0, kTitle), QVariant(), Qt::DecorationRole));

    // Rows move to just before the destination; onto itself or the next row nothing moves.
    EXPECT_TRUE(model.moveRows({}, 0, 1, {}, 3));
    EXPECT_FALSE(model.moveRows({}, 0, 1, {}, 1));
    EXPECT_TRUE(model.moveRows({}, 3, 1, {}, 0));
    QStringList titles;
    for (int r = 0; r < model.rowCount(); ++r)
        titles << model.Field(r, kTitle);
    EXPECT_EQ(titles, (QStringList{"D", "B", "New", "A"}));
    EXPECT_TRUE(model.removeRows(1, 2));
    EXPECT_FALSE(model.removeRows(2, 1));
    EXPECT_EQ(model.Count(), 2);
    EXPECT_TRUE(model.insertRows(2, 1));
    EXPECT_EQ(RowFields(model, 2), QStringList(kIndexFieldCount, QString()));
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
}

// A row from a line in Windows-1252 keeps that mark through moves, insertions and removals, and
// reaches its file by the line's bytes while its field shows their text.
TEST(ItemListModel, RowsInWindows1252KeepTheirMarkAndReachTheirFileByItsBytes)
{
    ItemListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString e = QString::fromUtf8("\u00e9");
    const QString byteE(QChar(0xDC00 + 0xE9));
    model.Load({"A~a~C~d~pa" + e, "", "B~b~C~d~pb" + e, "~C~~c~C~d~pc" + QString::fromUtf8("\u20ac")},
               {true, false, false, true});
    EXPECT_EQ(model.Cp1252Rows(), (QList<bool>{true, false, true}));
    EXPECT_EQ(model.Field(0, kItemPath), "pa" + e);
    EXPECT_EQ(model.ItemFile(0), "pa" + byteE);
    EXPECT_EQ(model.ItemFile(1), "pb" + e);
    EXPECT_EQ(model.ItemFile(2), "pc" + QString(QChar(0xDC80)));
    EXPECT_TRUE(model.moveRows({}, 0, 1, {}, 3));
    EXPECT_TRUE(model.insertRows(0, 1));
    EXPECT_TRUE(model.removeRows(1, 1));
    EXPECT_EQ(model.Cp1252Rows(), (QList<bool>{false, true, true}));
    EXPECT_EQ(model.ItemFile(2), "pa" + byteE);
    model.Load({"A~a~C~d~pa"}, {false});
    EXPECT_TRUE(model.Cp1252Rows().isEmpty());
}

} // namespace
