#include "Shell.h"

#include "Files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {

// A document or URL opens in the desktop's associated application, as the desktop's own opener
// decides.
bool openWithDesktop(const QString& target)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

seams::ShellResponder g_shell;

} // namespace

namespace seams {
void setShellResponder(ShellResponder responder)
{
    g_shell = std::move(responder);
}
} // namespace seams

QStringList SplitCommandLine(const QString& parameters)
{
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    const qsizetype n = parameters.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = parameters.at(i);
        if (c == u'\\') {
            qsizetype slashes = 0;
            while (i < n && parameters.at(i) == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < n && parameters.at(i) == u'"') {
                current.append(QString(slashes / 2, u'\\'));
                if (slashes % 2) {
                    current.append(u'"');
                } else {
                    quoted = !quoted;
                }
            } else {
                current.append(QString(slashes, u'\\'));
                --i;
            }
            inArg = true;
        } else if (c == u'"') {
            // "" inside quotes is a literal quote.
            if (quoted && i + 1 < n && parameters.at(i + 1) == u'"') {
                current.append(u'"');
                ++i;
            } else {
                quoted = !quoted;
            }
            inArg = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (inArg) {
                args << current;
                current.clear();
                inArg = false;
            }
        } else {
            current.append(c);
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    return args;
}

bool ShellExecute(QWidget* /*owner*/, const QString& file, const QString& parameters, const QString& directory)
{
    const QStringList args = SplitCommandLine(parameters);
    if (g_shell)
        return g_shell(file, args, directory);
    const QUrl url(file);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return openWithDesktop(url.toString());
    QString program = file;
    if (!program.contains(QLatin1Char('/')))
        program = QDir::current().absoluteFilePath(program);
    const QFileInfo info(program);
    // A program that cannot start is never handed to the desktop's opener: it might pass an
    // ".exe" to whatever the desktop associates with that name.
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), args, directory);
}

} // namespace platform
