/*
 * Builds the plain-text feedback report line by line: the user's answers, then the OS version,
 * memory and display facts, with dashed separator lines between the blocks. ReportText sends every
 * value through one local helper that ends it with CR LF. KilobytesText and ColorDepthLine produce
 * the memory and colour-depth lines, and each can also be called on its own.
 */
#include "Report.h"

namespace feedback {

namespace {
const QString kSeparator(84, QLatin1Char('-'));
const QString kCrLf = QStringLiteral("\r\n");

// The version record's numbers are shown as the signed 32-bit values they are stored as.
QString signed32(quint32 value)
{
    // Only the bits are reinterpreted, so a stored 4294967295 prints as -1 and 5 prints as 5.
    return QString::number(qint32(value));
}
} // namespace

QString KilobytesText(quint64 bytes, const QLocale& locale)
{
    // Shifting by 10 divides by 1024 and drops the remainder. So 1023 bytes give "0 KB", and
    // 2147483648 bytes give 2097152 shown with the locale's group separator.
    return locale.toString(qulonglong(bytes >> 10)) + QStringLiteral(" KB");
}

QString ColorDepthLine(int bitsPixel, int planes)
{
    // The depth is bits per pixel times planes. For example, 8 bits on 1 plane and 4 bits on 2
    // planes both reach the 256-colour line.
    const int bits = bitsPixel * planes;
    switch (bits) {
    case 1: return QStringLiteral("Color Depth: Monochrome mode");
    case 4: return QStringLiteral("Color Depth: 16 color mode");
    case 8: return QStringLiteral("Color Depth: 256 color mode");
    case 16: return QStringLiteral("Color Depth: 16-bit high color");
    case 24: return QStringLiteral("Color Depth: 24-bit true color");
    case 32: return QStringLiteral("Color Depth: 32-bit true color");
    default: break;
    }
    // Any other depth gives 2 to the power of its bit count, with the count taken modulo 32 before
    // the shift. For example, 2 bits on 1 plane give 4 colours, and 15 bits give 32768.
    const qint32 colors = qint32(quint32(1) << (quint32(bits) & 31u));
    return QStringLiteral("Color Depth: Supports %1 different colors.").arg(colors);
}

QString ReportText(const ReportAnswers& a, const platform::SystemFacts& facts, const QDateTime& now,
                   const QLocale& locale)
{
    QString out;
    // Each value is followed by CR LF; a value holding line breaks gives several lines.
    auto add = [&out](const QString& value) {
        QString v = value;
        // Each '\n' is turned into CR LF first, so a memo text of two lines becomes two report
        // lines.
        v.replace(QLatin1Char('\n'), kCrLf);
        out += v + kCrLf;
    };
    add(QStringLiteral("Name: ") + a.Name);
    add(QStringLiteral("Age: ") + a.Age);
    add(QStringLiteral("Email: ") + a.Email);
    add(QStringLiteral("Date: ") + locale.toString(now.date(), QLocale::ShortFormat));
    add(QStringLiteral("Time: ") + locale.toString(now.time(), QLocale::LongFormat));
    add(kSeparator);
    add(QStringLiteral("Issue:"));
    add(a.Issue);
    // An empty value adds a bare CR LF, which is the blank line between the issue and the steps.
    add(QString());
    add(QStringLiteral("Recreation Steps:"));
    add(a.Steps);
    add(kSeparator);
    add(QStringLiteral("Usage: ") + a.Usage);
    add(QStringLiteral("Satisfaction: ") + a.Satisfaction);
    add(QStringLiteral("Downloaded From: ") + a.Download);
    add(kSeparator);

    const platform::OsVersionInfo& v = facts.Version;
    if (v.WindowsPlatformId) {
        // This line comes in addition to the platform line below. A version 3 system with platform
        // id 2 therefore gets two OS Name lines.
        if (v.MajorVersion < 4)
            add(QStringLiteral("OS Name: Windows NT 3.x"));
        switch (*v.WindowsPlatformId) {
        case 0: add(QStringLiteral("OS Name: Win32")); break;
        case 1: add(QStringLiteral("OS Name: Windows 9x")); break;
        case 2:
            // Platform id 2 is named Windows 2000 only for version 5.0; every other version gets
            // the generic NT name.
            add(v.MajorVersion == 5 && v.MinorVersion == 0 ? QStringLiteral("OS Name: Windows 2000")
                                                           : QStringLiteral("OS Name: Windows NT"));
            break;
        default: break;
        }
    } else if (!v.SystemName.isEmpty()) {
        // Without a Windows platform id the system's own name is used, and when that name is empty
        // no OS Name line is written at all.
        add(QStringLiteral("OS Name: ") + v.SystemName);
    }
    add(QStringLiteral("Major Version : ") + signed32(v.MajorVersion));
    add(QStringLiteral("Minor Version : ") + signed32(v.MinorVersion));
    add(QStringLiteral("Build Number : ") + signed32(v.BuildNumber));
    // This is the numeric id when there is one, otherwise the platform's name.
    add(QStringLiteral("Platform ID : ") + (v.WindowsPlatformId ? signed32(*v.WindowsPlatformId) : v.PlatformName));
    add(QStringLiteral("CSDVersion : ") + v.CSDVersion);
    add(kSeparator);
    add(QStringLiteral("Physical Memory: ") + KilobytesText(facts.Memory.TotalPhys, locale));
    add(QStringLiteral("Memory in Use: ") + QString::number(facts.Memory.MemoryLoad) + QStringLiteral(" %"));
    add(kSeparator);
    const platform::DisplayCaps& d = facts.Display;
    add(QStringLiteral("Screen Resolution: ") + QString::number(d.Width) + QLatin1Char('x')
        + QString::number(d.Height));
    add((d.RasterCaps & platform::RC_PALETTE) ? QStringLiteral("Paletts: yes") : QStringLiteral("Palettes: no"));
    add(ColorDepthLine(d.BitsPixel, d.Planes));
    return out;
}

} // namespace feedback
