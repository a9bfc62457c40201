#pragma once
// Starting programs and documents as the shell's "open" verb does.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace platform {

// Splits a parameter string into arguments by the Windows command-line rules (blanks separate,
// double quotes group, backslashes escape only before a quote).
QStringList SplitCommandLine(const QString& parameters);

// Opens a file: a program starts with the parameters (a bare name is looked up in the working
// folder), a URL opens in its associated application. A file that is no program starts nothing.
// False when nothing started.
bool ShellExecute(QWidget* owner, const QString& file, const QString& parameters = QString(),
                  const QString& directory = QString());

namespace seams {
// While set, receives (program, argv, working folder) in place of starting anything.
using ShellResponder = std::function<bool(const QString&, const QStringList&, const QString&)>;
void setShellResponder(ShellResponder responder);
} // namespace seams

} // namespace platform
