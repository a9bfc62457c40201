/*
 * Shows message boxes, modal forms, file dialogs and font dialogs, each first checking a responder
 * set through seams. When a responder is set, it answers in place of a window. Filters arrive as
 * label|patterns pairs: FileTypes parses them, and qtFilter rewrites them for Qt's save dialog.
 */
#include "Dialogs.h"

#include "FontDialog.h"
#include "OpenFileDialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

namespace {
// These stay empty until a seams setter fills them, and an empty responder means the real dialog
// is shown.
seams::MessageResponder g_message;
seams::ModalResponder g_modal;
seams::FileDialogResponder g_file;
seams::FontDialogResponder g_font;

// "All Files (*.*)|*.*" → "All Files (*)" as Qt wants it.
QString qtFilter(const QString& filter)
{
    QStringList out;
    for (const FileType& type : FileTypes(filter)) {
        QString label = type.label;
        // The label's own pattern list after " (" is dropped and rebuilt from the parsed patterns,
        // so "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)".
        const qsizetype paren = label.indexOf(QLatin1String(" ("));
        if (paren >= 0)
            label.truncate(paren);
        out << label + QStringLiteral(" (") + type.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QLatin1String(";;"));
}
} // namespace

QList<FileType> FileTypes(const QString& filter)
{
    QList<FileType> types;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in label/pattern pairs, and a trailing label without patterns is ignored:
    // "A|*.a|B" gives one type.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileType type{parts[i], {}};
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // "*.*" becomes "*" so that files without an extension match too.
            type.patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        types.append(type);
    }
    return types;
}

namespace seams {
void setMessageResponder(MessageResponder responder)
{
    g_message = std::move(responder);
}
void setModalResponder(ModalResponder responder)
{
    g_modal = std::move(responder);
}
void setFileDialogResponder(FileDialogResponder responder)
{
    g_file = std::move(responder);
}
void setFontDialogResponder(FontDialogResponder responder)
{
    g_font = std::move(responder);
}
} // namespace seams

int MessageDlg(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon, int buttons)
{
    if (g_message)
        return g_message(MessageRequest{text, caption, icon, buttons});
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons qbuttons;
    if (buttons & mbYes)
        qbuttons |= QMessageBox::Yes;
    if (buttons & mbNo)
        qbuttons |= QMessageBox::No;
    if (buttons & mbOK)
        qbuttons |= QMessageBox::Ok;
    if (buttons & mbCancel)
        qbuttons |= QMessageBox::Cancel;
    box.setStandardButtons(qbuttons);
    switch (box.exec()) {
    case QMessageBox::Yes: return mbYes;
    case QMessageBox::No: return mbNo;
    case QMessageBox::Ok: return mbOK;
    // Closing the box without a button counts as Cancel when offered, else No, else OK.
    default: return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
    }
}

int ShowModal(QDialog* form)
{
    if (g_modal)
        return g_modal(form);
    return form->exec();
}

std::optional<QString> ExecFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    if (g_file)
        return g_file(request);
    if (request.kind == FileDialogKind::Open) {
        // Opens again at the file chosen last, as the system's own dialog does.
        static QString lastChosen;
        TOpenFileForm form(parent, request.title, request.filter,
                           request.initialPath.isEmpty() ? lastChosen : request.initialPath);
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        lastChosen = form.Path();
        return form.Path();
    }
    // The overwrite prompt is turned off when the request does not ask for it.
    const QString path = QFileDialog::getSaveFileName(
        parent, request.title, request.initialPath, qtFilter(request.filter), nullptr,
        request.overwritePrompt ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool ExecFontDialog(QWidget* parent, TFontDialog& dialog)
{
    if (g_font)
        return g_font(dialog);
    TFontDialogForm form(dialog, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The caller's dialog gets the font only on accept; a cancelled form leaves it unchanged.
    dialog.Font = form.CurrentFont();
    return true;
}

} // namespace platform
