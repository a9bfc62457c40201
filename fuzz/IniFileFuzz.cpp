// The ini reader and writer on any file: a value written reads back, and every other key reads
// as it did before the write.
#include "FuzzSupport.h"
#include "IniFile.h"

#include <QFile>

using platform::TIniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::enterScratchFolder();
    const QByteArray input = fuzz::bytes(data, size);
    // The first line names the section, key and value to write; the rest is the file.
    const qsizetype nl = input.indexOf('\n');
    const QList<QByteArray> what = input.left(nl < 0 ? 0 : nl).split('\x01');
    const QString section = QString::fromUtf8(what.value(0, "S")).trimmed();
    const QString key = QString::fromUtf8(what.value(1, "K")).trimmed();
    const QString value = QString::fromUtf8(what.value(2, "V")).trimmed();
    const auto plain = [](const QString& s) {
        return !s.isEmpty() && !s.contains(u'=') && !s.contains(u'[') && !s.contains(u']') && !s.contains(u'\0')
               && !s.contains(u'\r') && !s.contains(u'\n') && !s.contains(QChar(0xFEFF));
    };
    if (!plain(section) || !plain(key) || value.contains(u'\r') || value.contains(u'\n') || value.contains(u'\0'))
        return 0;
    {
        QFile f(QStringLiteral("f.ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(input.mid(nl + 1));
    }

    const TIniFile before(QStringLiteral("f.ini"));
    // Keys to compare: every Key= line of the file under each section seen, and the written one.
    QList<QPair<QString, QString>> keys;
    QString current;
    for (const QByteArray& raw : input.mid(nl + 1).split('\n')) {
        const QString l = QString::fromUtf8(raw).trimmed();
        if (l.startsWith(u'[')) {
            current = l.mid(1, l.indexOf(u']') < 0 ? -1 : l.indexOf(u']') - 1).trimmed();
        } else if (l.contains(u'=')) {
            keys.append({current, l.left(l.indexOf(u'=')).trimmed()});
        }
    }
    QStringList old;
    for (const auto& [s, k] : keys)
        old << before.ReadString(s, k, QStringLiteral("\x01missing"));

    TIniFile ini(QStringLiteral("f.ini"));
    try {
        ini.WriteString(section, key, value);
    } catch (...) {
        fuzz::check(false, "a write into a scratch file failed");
    }
    const TIniFile after(QStringLiteral("f.ini"));
    const QString expected = value.size() >= 2
                                     && ((value.startsWith(u'"') && value.endsWith(u'"'))
                                         || (value.startsWith(u'\'') && value.endsWith(u'\'')))
                                 ? value.mid(1, value.size() - 2)
                                 : value;
    fuzz::check(after.ReadString(section, key, QStringLiteral("\x01missing")) == expected,
                "a write does not read back");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto& [s, k] = keys[i];
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        fuzz::check(after.ReadString(s, k, QStringLiteral("\x01missing")) == old[i], "another key changed");
    }
    return 0;
}
