#pragma once
// Names compare for duplicates the way users read them: both lower-cased by the system locale's
// rules, nothing trimmed.
#include <QLocale>
#include <QString>

inline bool SameName(const QString& a, const QString& b)
{
    const QLocale locale;
    return locale.toLower(a) == locale.toLower(b);
}
