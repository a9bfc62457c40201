/*
 * Each dialog seam gets either a strict responder, which fails the test and answers as a cancel
 * would, or a script object whose responder logs the request and pops the next queued answer. A
 * script's constructor installs its responder, and its destructor puts back every strict default,
 * the shell's included. Missing and leftover answers fail the test through AnswerQueue.
 */
#include "Seams.h"

namespace testsupport {

namespace {
// The same text names the box in failure messages and in the request label passed to the answer
// queue.
QString describe(const platform::MessageRequest& r)
{
    return QStringLiteral("message box \"%1\": %2").arg(r.caption, r.text);
}
} // namespace

void StrictSeamsEnvironment::SetUp()
{
    installStrictDefaults();
}

void StrictSeamsEnvironment::installStrictDefaults()
{
    platform::seams::setMessageResponder([](const platform::MessageRequest& r) {
        ADD_FAILURE() << "unexpected " << describe(r).toStdString();
        // Picks Cancel if the box offers it, else No, else OK.
        return int(r.buttons & platform::mbCancel ? platform::mbCancel
                   : r.buttons & platform::mbNo   ? platform::mbNo
                                                  : platform::mbOK);
    });
    platform::seams::setModalResponder([](QDialog* form) {
        ADD_FAILURE() << "unexpected modal form " << form->objectName().toStdString() << " \""
                      << form->windowTitle().toStdString() << "\"";
        return int(QDialog::Rejected);
    });
    platform::seams::setFileDialogResponder([](const platform::FileDialogRequest& r) -> std::optional<QString> {
        ADD_FAILURE() << "unexpected file dialog \"" << r.title.toStdString() << "\"";
        return std::nullopt;
    });
    platform::seams::setFontDialogResponder([](platform::TFontDialog&) {
        ADD_FAILURE() << "unexpected font dialog";
        return false;
    });
    platform::seams::setPrintDialogResponder([](platform::TPrinter&) {
        ADD_FAILURE() << "unexpected print dialog";
        return false;
    });
    platform::seams::setPrinterSetupResponder([](platform::TPrinter&) {
        ADD_FAILURE() << "unexpected printer setup dialog";
        return false;
    });
    // The core seams share this reset, so a strict dialog reset also makes shell starts fail.
    StrictCoreSeamsEnvironment::installStrictDefaults();
}

MessageScript::MessageScript()
{
    platform::seams::setMessageResponder([this](const platform::MessageRequest& r) {
        m_shown.push_back(r);
        // With no answer queued, take has already failed the test, and the box gets OK.
        return m_answers.take(describe(r).toStdString()).value_or(int(platform::mbOK));
    });
}

MessageScript::~MessageScript()
{
    // Resets every seam to its strict default, not just the message seam.
    StrictSeamsEnvironment::installStrictDefaults();
}

MessageScript& MessageScript::answer(int button)
{
    m_answers.push(button);
    return *this;
}

ModalScript::ModalScript()
{
    platform::seams::setModalResponder([this](QDialog* form) {
        ++m_count;
        const auto handler = m_handlers.take("modal form " + form->objectName().toStdString());
        // With no handler left, the failure is reported and the form counts as rejected.
        return handler ? (*handler)(form) : int(QDialog::Rejected);
    });
}

ModalScript::~ModalScript()
{
    StrictSeamsEnvironment::installStrictDefaults();
}

ModalScript& ModalScript::then(std::function<int(QDialog*)> handler)
{
    m_handlers.push(std::move(handler));
    return *this;
}

FileDialogScript::FileDialogScript()
{
    platform::seams::setFileDialogResponder([this](const platform::FileDialogRequest& r) -> std::optional<QString> {
        m_asked.push_back(r);
        // take yields an optional of an optional; an empty queue flattens to nullopt, which means
        // Cancel.
        return m_answers.take("file dialog \"" + r.title.toStdString() + "\"").value_or(std::nullopt);
    });
}

FileDialogScript::~FileDialogScript()
{
    StrictSeamsEnvironment::installStrictDefaults();
}

FileDialogScript& FileDialogScript::answer(std::optional<QString> path)
{
    m_answers.push(std::move(path));
    return *this;
}

FontDialogScript::FontDialogScript()
{
    platform::seams::setFontDialogResponder([this](platform::TFontDialog& dialog) {
        ++m_count;
        const auto handler = m_handlers.take("the font dialog");
        // Without a handler, the dialog counts as not confirmed.
        return handler && (*handler)(dialog);
    });
}

FontDialogScript::~FontDialogScript()
{
    StrictSeamsEnvironment::installStrictDefaults();
}

FontDialogScript& FontDialogScript::then(std::function<bool(platform::TFontDialog&)> handler)
{
    m_handlers.push(std::move(handler));
    return *this;
}

PrintDialogScript::PrintDialogScript()
{
    platform::seams::setPrintDialogResponder([this](platform::TPrinter& printer) {
        ++m_printShown;
        const auto handler = m_print.take("the print dialog");
        return handler && (*handler)(printer);
    });
    platform::seams::setPrinterSetupResponder([this](platform::TPrinter&) {
        ++m_setupShown;
        // Setup answers are plain booleans; with none left, setup counts as declined.
        return m_setup.take("the printer setup dialog").value_or(false);
    });
}

PrintDialogScript::~PrintDialogScript()
{
    StrictSeamsEnvironment::installStrictDefaults();
}

PrintDialogScript& PrintDialogScript::print(Handler handler)
{
    m_print.push(std::move(handler));
    return *this;
}

PrintDialogScript& PrintDialogScript::print(bool confirm)
{
    // Wraps the fixed answer in a handler that leaves the printer untouched.
    return print([confirm](platform::TPrinter&) { return confirm; });
}

PrintDialogScript& PrintDialogScript::setup(bool confirm)
{
    m_setup.push(confirm);
    return *this;
}

} // namespace testsupport
