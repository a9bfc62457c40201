#pragma once
// One entry point for each kind of modal interaction, so tests can answer them synchronously:
// message boxes, ShowModal of a form, and the open/save/font/print dialogs.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace platform {

class TFontDialog;

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons, combinable; also the answers.
enum MsgButton : int { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };

struct MessageRequest {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    int buttons = mbOK;
};

// Shows a modal message box and returns the button chosen (one of MsgButton).
int MessageDlg(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon, int buttons = mbOK);

// Shows a form modally and returns its result code.
int ShowModal(QDialog* form);

enum class FileDialogKind { Open, Save };
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString filter; // in the "Description (*.ext)|*.ext" form
    QString initialPath;
    // A save dialog asks before replacing an existing file only when this is set.
    bool overwritePrompt = false;
};
// One type of a request's filter: its description as given, and its patterns as this system
// matches names ("*.*" is every file).
struct FileType {
    QString label;
    QStringList patterns;
};
QList<FileType> FileTypes(const QString& filter);
// The chosen file's full path, or nothing when the user cancelled.
std::optional<QString> ExecFileDialog(QWidget* parent, const FileDialogRequest& request);
// Runs a font dialog component (platform/FontDialog.h): true when the user confirmed.
bool ExecFontDialog(QWidget* parent, TFontDialog& dialog);

// Test seams: while a responder is set, it answers in place of the real dialog.
namespace seams {
using MessageResponder = std::function<int(const MessageRequest&)>;
using ModalResponder = std::function<int(QDialog*)>;
using FileDialogResponder = std::function<std::optional<QString>(const FileDialogRequest&)>;
// Receives the component with its Font set; may change Font, press Apply, and returns the answer.
using FontDialogResponder = std::function<bool(TFontDialog&)>;
void setMessageResponder(MessageResponder responder);
void setModalResponder(ModalResponder responder);
void setFileDialogResponder(FileDialogResponder responder);
void setFontDialogResponder(FontDialogResponder responder);
} // namespace seams

} // namespace platform
