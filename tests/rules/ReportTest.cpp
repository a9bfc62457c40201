// The report's text from fixed answers and system facts, and the facts read from system texts.
#include "LinuxFacts.h"
#include "Report.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using feedback::ReportAnswers;
using feedback::ReportText;
using platform::SystemFacts;
using testsupport::LinuxFacts;

namespace {

// A fixed moment keeps the Date and Time lines reproducible.
const QDateTime kNow(QDate(2026, 12, 15), QTime(13, 4, 5));
// A fixed locale pins the date format and the digit grouping, such as 1,048,576.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Splits on CR LF. A text ending in CR LF leaves a trailing empty element.
QStringList Lines(const QString& text)
{
    return text.split("\r\n");
}

} // namespace

// Each single-line label is followed by one space and nothing else. An empty Issue leaves two
// blank lines and empty Steps leave one, and sections are divided by 84 dashes. The facts come
// from LinuxFacts.
TEST(Report, EmptyAnswersGiveEveryLineWithNothingAfterTheLabels)
{
    const QString text = ReportText(ReportAnswers{}, LinuxFacts(), kNow, kUs);
    const QString sep(84, '-');
    const QString expected = "Name: \r\nAge: \r\nEmail: \r\n"
                             "Date: "
                             + kUs.toString(kNow.date(), QLocale::ShortFormat)
                             + "\r\n"
                               "Time: "
                             + kUs.toString(kNow.time(), QLocale::LongFormat) + "\r\n" + sep
                             + "\r\nIssue:\r\n\r\n\r\nRecreation Steps:\r\n\r\n" + sep
                             + "\r\n"
                               "Usage: \r\nSatisfaction: \r\nDownloaded From: \r\n"
                             + sep
                             + "\r\n"
                               "OS Name: Debian GNU/Linux 12 (bookworm)\r\n"
                               "Major Version : 6\r\nMinor Version : 1\r\nBuild Number : 0\r\n"
                               "Platform ID : Linux\r\nCSDVersion : 6.1.0-13-amd64\r\n"
                             + sep
                             + "\r\n"
                               "Physical Memory: 1,048,576 KB\r\nMemory in Use: 37 %\r\n"
                             + sep
                             + "\r\n"
                               "Screen Resolution: 1280x900\r\nPalettes: no\r\nColor Depth: 24-bit true color\r\n";
    // Comparing as std::string makes a failure print both whole texts.
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

// Each LF in a memo answer becomes CR LF. Issue then gets a blank line before Recreation Steps,
// and a trailing break in Steps leaves one blank line before the separator. Characters such as &,
// = and % and trailing spaces go in unchanged.
TEST(Report, MemoTextsKeepTheirLinesAndAnswersGoInUnchanged)
{
    ReportAnswers a;
    a.Name = "Jo & Co = 100%";
    a.Issue = "first\nsecond\nthird";
    a.Steps = "ends with a break\n";
    a.Usage = "Over a year";
    a.Satisfaction = "Very disappointed ";
    const QStringList lines = Lines(ReportText(a, LinuxFacts(), kNow, kUs));
    EXPECT_EQ(lines[0], "Name: Jo & Co = 100%");
    const qsizetype issue = lines.indexOf("Issue:");
    EXPECT_EQ(lines.mid(issue + 1, 5), (QStringList{"first", "second", "third", "", "Recreation Steps:"}));
    const qsizetype steps = lines.indexOf("Recreation Steps:");
    EXPECT_EQ(lines.mid(steps + 1, 3), (QStringList{"ends with a break", "", QString(84, '-')}));
    EXPECT_TRUE(lines.contains("Usage: Over a year"));
    EXPECT_TRUE(lines.contains("Satisfaction: Very disappointed "));
    EXPECT_EQ(lines.last(), "") << "the text ends with CR LF";
}

// An unset platformId marks a system outside that numbered platform family. nameLines lists the
// expected OS Name lines, possibly none, between the separator and Major Version.
struct OsCase {
    const char* label;
    std::optional<quint32> platformId;
    quint32 major, minor, build;
    QString systemName;
    QStringList nameLines;
    QString platformLine;
};

// Lets gtest print a failing case by its label instead of by its raw bytes.
void PrintTo(const OsCase& c, std::ostream* os)
{
    *os << c.label;
}

class ReportOs : public testing::TestWithParam<OsCase> {};

TEST_P(ReportOs, NameLinesAndVersionNumbers)
{
    // Only the version facts of LinuxFacts are replaced, so each case differs from the default
    // report only in its OS block.
    const OsCase& c = GetParam();
    SystemFacts f = LinuxFacts();
    f.Version.WindowsPlatformId = c.platformId;
    f.Version.MajorVersion = c.major;
    f.Version.MinorVersion = c.minor;
    f.Version.BuildNumber = c.build;
    f.Version.SystemName = c.systemName;
    const QStringList lines = Lines(ReportText(ReportAnswers{}, f, kNow, kUs));
    // Finds the Major Version line, then searches backwards from it for the separator, so that the
    // name lines lie between the two.
    const qsizetype major = lines.indexOf(QRegularExpression("^Major Version : .*"));
    // The separator after the answers comes right before the name lines.
    const qsizetype sep = lines.lastIndexOf(QString(84, '-'), major);
    EXPECT_EQ(lines.mid(sep + 1, major - sep - 1), c.nameLines);
    EXPECT_EQ(lines[major], "Major Version : " + QString::number(c.major));
    // The build word is expected as a signed 32-bit number, so a word with its high bit set prints
    // as a negative number.
    EXPECT_EQ(lines[major + 2], "Build Number : " + QString::number(qint32(c.build)));
    // The Platform ID line shows the number when platformId is set, and Linux otherwise.
    EXPECT_EQ(lines[major + 3], c.platformLine);
}

// The name generator gives each instance its label. The two unnumbered cases show that the name
// line then comes from SystemName alone, and that an empty SystemName gives no name line.
INSTANTIATE_TEST_SUITE_P(
    Systems, ReportOs,
    testing::Values(
        OsCase{"Nt351", 2u, 3, 51, 1057, {}, {"OS Name: Windows NT 3.x", "OS Name: Windows NT"}, "Platform ID : 2"},
        OsCase{"Nt4", 2u, 4, 0, 1381, {}, {"OS Name: Windows NT"}, "Platform ID : 2"},
        OsCase{"W2000", 2u, 5, 0, 2195, {}, {"OS Name: Windows 2000"}, "Platform ID : 2"},
        OsCase{"Xp", 2u, 5, 1, 2600, {}, {"OS Name: Windows NT"}, "Platform ID : 2"},
        OsCase{"W98WholeBuildWord", 1u, 4, 10, 0xC0A0A0A0u, {}, {"OS Name: Windows 9x"}, "Platform ID : 1"},
        OsCase{"Win32s", 0u, 3, 10, 0, {}, {"OS Name: Windows NT 3.x", "OS Name: Win32"}, "Platform ID : 0"},
        OsCase{"UnknownWindowsPlatform", 3u, 4, 0, 0, {}, {}, "Platform ID : 3"},
        OsCase{"OldLinuxKernelIsNoWindows",
               std::nullopt,
               3,
               10,
               0,
               "Debian GNU/Linux 8 (jessie)",
               {"OS Name: Debian GNU/Linux 8 (jessie)"},
               "Platform ID : Linux"},
        OsCase{"LinuxWithoutOsRelease", std::nullopt, 6, 1, 0, {}, {}, "Platform ID : Linux"}),
    [](const testing::TestParamInfo<OsCase>& info) { return std::string(info.param.label); });

TEST(Report, ColorDepthTable)
{
    // The depth is bits times planes, so 4 × 1 and 1 × 4 both give 16 colors. Depths without their
    // own name are shown as 2^depth colors, for example 15 gives 32768.
    const std::vector<std::tuple<int, int, QString>> cases = {
        {1, 1, "Color Depth: Monochrome mode"},
        {4, 1, "Color Depth: 16 color mode"},
        {1, 4, "Color Depth: 16 color mode"},
        {8, 1, "Color Depth: 256 color mode"},
        {16, 1, "Color Depth: 16-bit high color"},
        {24, 1, "Color Depth: 24-bit true color"},
        {32, 1, "Color Depth: 32-bit true color"},
        {15, 1, "Color Depth: Supports 32768 different colors."},
        {2, 1, "Color Depth: Supports 4 different colors."},
        {31, 1, "Color Depth: Supports -2147483648 different colors."},
        {48, 1, "Color Depth: Supports 65536 different colors."},
    };
    for (const auto& [bits, planes, line] : cases)
        EXPECT_EQ(feedback::ColorDepthLine(bits, planes), line) << bits << " x " << planes;
}

TEST(Report, PaletteMemoryAndScreenLines)
{
    // The last seven lines are checked: memory, separator, screen block, and the empty element
    // after the final CR LF.
    SystemFacts f = LinuxFacts();
    f.Display = {640, 480, 8, 1, platform::RC_PALETTE};
    // A 100 percent load and 64 GiB, which is 67,108,864 KB.
    f.Memory = {100, quint64(64) << 30};
    const QStringList lines = Lines(ReportText(ReportAnswers{}, f, kNow, kUs));
    EXPECT_EQ(lines.mid(lines.size() - 7),
              (QStringList{"Physical Memory: 67,108,864 KB", "Memory in Use: 100 %", QString(84, '-'),
                           "Screen Resolution: 640x480", "Paletts: yes", "Color Depth: 256 color mode", ""}));
    // Kilobytes are bytes divided by 1024 and rounded down, so 1023 bytes give 0 KB. The German
    // locale groups digits with dots.
    EXPECT_EQ(feedback::KilobytesText(1048576ull * 1024, QLocale(QLocale::German, QLocale::Germany)), "1.048.576 KB");
    EXPECT_EQ(feedback::KilobytesText(1023, kUs), "0 KB");
}

TEST(SystemInfo, FactsFromTheSystemsTexts)
{
    const platform::OsVersionInfo v = platform::kernelVersion("Linux", "5.15.90.1-microsoft-standard-WSL2");
    EXPECT_EQ(v.MajorVersion, 5u);
    EXPECT_EQ(v.MinorVersion, 15u);
    EXPECT_EQ(v.BuildNumber, 90u);
    EXPECT_FALSE(v.WindowsPlatformId.has_value());

    // PRETTY_NAME wins over NAME, and quotes are removed. A file with only NAME gives that value,
    // and an empty text gives an empty name.
    EXPECT_EQ(platform::osReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(platform::osReleaseName("NAME=Alpine\n"), "Alpine");
    EXPECT_EQ(platform::osReleaseName(""), "");

    // 64 GiB: no 32-bit field would hold it.
    const auto m = platform::memoryFromMeminfo("MemTotal:       67108864 kB\nMemFree:  1000 kB\n"
                                               "MemAvailable:   16777216 kB\n");
    // Total is 67,108,864 kB × 1024 bytes. Available is 16,777,216 kB, a quarter of the total, so
    // the load is 75 percent. Text without these fields gives no value.
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->TotalPhys, quint64(64) << 30);
    EXPECT_EQ(m->MemoryLoad, 75u);
    EXPECT_FALSE(platform::memoryFromMeminfo("garbage").has_value());
}
