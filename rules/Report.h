#pragma once
// The feedback report's text: the user's answers and a block of system information, every line
// followed by CR LF.
#include "SystemFacts.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace feedback {

struct ReportAnswers {
    QString Name;
    QString Age;
    QString Email;
    QString Issue; // memo texts, '\n' between lines
    QString Steps;
    QString Usage; // the chosen items' texts; empty when none is chosen
    QString Satisfaction;
    QString Download;
};

QString ReportText(const ReportAnswers& answers, const platform::SystemFacts& facts, const QDateTime& now,
                   const QLocale& locale);

// Kilobytes with the locale's group separator, then " KB".
QString KilobytesText(quint64 bytes, const QLocale& locale);
QString ColorDepthLine(int bitsPixel, int planes);

} // namespace feedback
