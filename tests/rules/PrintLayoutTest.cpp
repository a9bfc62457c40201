// Page rows, the printed point size, tab expansion and find positions, without a window.
#include "PrintLayout.h"

#include "Exceptions.h"
#include "MulDiv.h"

#include <gtest/gtest.h>

using printlayout::Geometry;
using namespace Qt::StringLiterals;

// MulDiv gives a times b over c, rounded half away from zero. So 8 × 600 / 72 = 66.67 becomes 67,
// 3 × 12 / 8 = 4.5 becomes 5, and its negative becomes -5. The last product, 6,000,000,000, does
// not fit in 32 bits.
TEST(PrintLayout, MulDivRoundsHalfAwayFromZero)
{
    EXPECT_EQ(platform::MulDiv(8, 600, 72), 67); // 66.67
    EXPECT_EQ(platform::MulDiv(3, 12, 8), 5);    // 4.5
    EXPECT_EQ(platform::MulDiv(-3, 12, 8), -5);
    EXPECT_EQ(platform::MulDiv(10, 1200, 72), 167);                // 166.67
    EXPECT_EQ(platform::MulDiv(2'000'000, 3000, 1000), 6'000'000); // no 32-bit overflow
}

TEST(PrintLayout, GeometryOfAnEightPointFontAt600Dpi)
{
    // Eight points at 600 dpi give h = MulDiv(8, 600, 72) = 67. The row lh is 93, below 1.4 × 67 =
    // 93.8, so the row is not rounded up. The page holds L = 66 rows, and the rule sits two units
    // above the footer band.
    const Geometry g = Geometry::Of(8, 600, 4800, 6600);
    EXPECT_EQ(g.h, 67);
    EXPECT_EQ(g.lh, 93);
    EXPECT_EQ(g.L, 66);
    EXPECT_EQ(g.FooterBand().top(), 6414);
    EXPECT_EQ(g.RuleY(), 6412);
    EXPECT_TRUE(g.Sound());
    // h a multiple of 5: the row is exactly 1.4 h.
    EXPECT_EQ(Geometry::Of(6, 600, 4800, 6600).h, 50);
    EXPECT_EQ(Geometry::Of(6, 600, 4800, 6600).lh, 70);
}

TEST(PrintLayout, PointSizeShrinksOnlyWhenThePageCannotHoldItsRows)
{
    // A size whose page is Sound is kept as asked. At 63 points only 4 rows fit, so 62 with its 5
    // rows is returned, as it is for 5000. Zero and negative sizes give 8, and a page only 50
    // units tall throws.
    EXPECT_EQ(printlayout::PrintPointSize(8, 600, 4800, 6600), 8);
    EXPECT_EQ(printlayout::PrintPointSize(62, 600, 4800, 6600), 62); // L = 5
    EXPECT_FALSE(Geometry::Of(63, 600, 4800, 6600).Sound());         // L = 4
    EXPECT_EQ(printlayout::PrintPointSize(63, 600, 4800, 6600), 62);
    EXPECT_EQ(printlayout::PrintPointSize(5000, 600, 4800, 6600), 62);
    EXPECT_EQ(printlayout::PrintPointSize(0, 600, 4800, 6600), 8);
    EXPECT_EQ(printlayout::PrintPointSize(-1, 600, 4800, 6600), 8);
    EXPECT_THROW(printlayout::PrintPointSize(8, 600, 4800, 50), platform::Exception);
}

TEST(PrintLayout, TabsStopEveryFourColumns)
{
    // From column 1 a tab pads three spaces to column 4, and from column 4 it pads four to column
    // 8. Two tabs after abc give one space, then four.
    const std::pair<QString, QString> cases[] = {
        {"a\tb", "a   b"},        {"\tb", "    b"},          {"x\ty", "x   y"}, {"\t\t", "        "},
        {"abcd\te", "abcd    e"}, {"abc\t\td", "abc     d"}, {"", ""},          {"no tab", "no tab"},
    };
    for (const auto& [line, expanded] : cases)
        EXPECT_EQ(printlayout::ExpandTabs(line, 4, u' '), expanded) << line.toStdString();
    // The stop width and the fill character are parameters: with a stop of 3 and '.', a is padded
    // to column 3 with two dots.
    EXPECT_EQ(printlayout::ExpandTabs("a\tb", 3, u'.'), "a..b");
}

TEST(PrintLayout, ATabColumnIsACodePoint)
{
    // Columns count code points, not UTF-16 units. The emoji is one column, so three spaces follow
    // it; a plus two emoji take three columns; e plus its combining mark take two; and a lone
    // surrogate counts as one.
    const QString lone = QString(QChar(0xD83D)) + "\tb";
    const std::pair<QString, QString> cases[] = {
        {u"\U0001F600\tb"_s, u"\U0001F600   b"_s}, // an emoji outside the BMP is one column
        {u"a\U0001F600\U0001F600\tb"_s, u"a\U0001F600\U0001F600 b"_s},
        {u"\U0001D49C\t\tb"_s, u"\U0001D49C       b"_s},
        {u"\u00e9\u00e8\tx"_s, u"\u00e9\u00e8  x"_s},                           // Latin-1
        {u"\u03b1\u03b2\u03b3\tx"_s, u"\u03b1\u03b2\u03b3 x"_s},                // Greek
        {u"\u0436\u0436\u0436\u0436\tx"_s, u"\u0436\u0436\u0436\u0436    x"_s}, // Cyrillic
        {u"e\u0301\tb"_s, u"e\u0301  b"_s},                                     // a combining mark is a code point
        {lone, QString(QChar(0xD83D)) + "   b"},                                // a lone surrogate too
    };
    for (const auto& [line, expanded] : cases)
        EXPECT_EQ(printlayout::ExpandTabs(line, 4, u' '), expanded) << line.toStdString();
}

// Matching is case-sensitive, and an empty pattern finds nothing. A pattern crossing a break must
// spell it CR LF, and the match length counts that pair as one. So abc CR LF sec spans 7 positions
// from 4, while abc LF sec is not found.
TEST(PrintLayout, FindGivesTheEditorsPositionOfTheFirstExactOccurrence)
{
    using printlayout::Match;
    // Positions count each break as one, so "third" starts at 8 + 7 + 4 = 19.
    const QString text = "ABC abc\nsecond\nthe third abc";
    struct Case {
        QString what;
        std::optional<Match> found;
    } cases[] = {
        {"abc", Match{4, 3}},
        {"ABC", Match{0, 3}},
        {"Abc", std::nullopt},
        {"third", Match{19, 5}},
        {"missing", std::nullopt},
        {"", std::nullopt},
        // Across a break: CR LF is one break in the editor, and the joined text has CR LF, not LF alone.
        {"abc\r\nsec", Match{4, 7}},
        {"\nsec", Match{7, 4}},
        {"abc\nsec", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printlayout::FindFirst(text, c.what), c.found) << c.what.toStdString();
}
