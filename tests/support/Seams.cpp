#include "Seams.h"

namespace testsupport {

namespace {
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
        return int(r.buttons & platform::mbCancel ? platform::mbCancel
                   : r.buttons & platform::mbNo ? platform::mbNo : platform::mbOK);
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
    platform::seams::setShellResponder([](const QString& file, const QStringList&, const QString&) {
        ADD_FAILURE() << "unexpected shell start of " << file.toStdString();
        return false;
    });
}

MessageScript::MessageScript()
{
    platform::seams::setMessageResponder([this](const platform::MessageRequest& r) {
        m_shown.push_back(r);
        if (m_answers.empty()) {
            ADD_FAILURE() << "no answer scripted for " << describe(r).toStdString();
            return int(platform::mbOK);
        }
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

MessageScript::~MessageScript()
{
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted message answers were not used";
    StrictSeamsEnvironment::installStrictDefaults();
}

MessageScript& MessageScript::answer(int button)
{
    m_answers.push_back(button);
    return *this;
}

ModalScript::ModalScript()
{
    platform::seams::setModalResponder([this](QDialog* form) {
        ++m_count;
        if (m_handlers.empty()) {
            ADD_FAILURE() << "no handler scripted for modal form " << form->objectName().toStdString();
            return int(QDialog::Rejected);
        }
        auto handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        return handler(form);
    });
}

ModalScript::~ModalScript()
{
    EXPECT_TRUE(m_handlers.empty()) << m_handlers.size() << " scripted modal handlers were not used";
    StrictSeamsEnvironment::installStrictDefaults();
}

ModalScript& ModalScript::then(std::function<int(QDialog*)> handler)
{
    m_handlers.push_back(std::move(handler));
    return *this;
}

FileDialogScript::FileDialogScript()
{
    platform::seams::setFileDialogResponder([this](const platform::FileDialogRequest& r) -> std::optional<QString> {
        m_asked.push_back(r);
        if (m_answers.empty()) {
            ADD_FAILURE() << "no answer scripted for file dialog \"" << r.title.toStdString() << "\"";
            return std::nullopt;
        }
        const bool chosen = m_answers.front().has_value();
        const QString path = m_answers.front().value_or(QString());
        m_answers.pop_front();
        return chosen ? std::optional<QString>(path) : std::nullopt;
    });
}

FileDialogScript::~FileDialogScript()
{
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted file answers were not used";
    StrictSeamsEnvironment::installStrictDefaults();
}

FileDialogScript& FileDialogScript::answer(std::optional<QString> path)
{
    m_answers.push_back(std::move(path));
    return *this;
}

FontDialogScript::FontDialogScript()
{
    platform::seams::setFontDialogResponder([this](platform::TFontDialog& dialog) {
        ++m_count;
        if (m_handlers.empty()) {
            ADD_FAILURE() << "no handler scripted for the font dialog";
            return false;
        }
        auto handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        return handler(dialog);
    });
}

FontDialogScript::~FontDialogScript()
{
    EXPECT_TRUE(m_handlers.empty()) << m_handlers.size() << " scripted font dialog handlers were not used";
    StrictSeamsEnvironment::installStrictDefaults();
}

FontDialogScript& FontDialogScript::then(std::function<bool(platform::TFontDialog&)> handler)
{
    m_handlers.push_back(std::move(handler));
    return *this;
}

ShellScript::ShellScript()
{
    platform::seams::setShellResponder([this](const QString& file, const QStringList& args, const QString& dir) {
        m_calls.push_back({file, args, dir});
        return result;
    });
}

ShellScript::~ShellScript()
{
    StrictSeamsEnvironment::installStrictDefaults();
}

PrintDialogScript::PrintDialogScript()
{
    platform::seams::setPrintDialogResponder([this](platform::TPrinter& printer) {
        ++m_printShown;
        if (m_print.empty()) {
            ADD_FAILURE() << "no answer scripted for the print dialog";
            return false;
        }
        const Handler handler = std::move(m_print.front());
        m_print.pop_front();
        return handler(printer);
    });
    platform::seams::setPrinterSetupResponder([this](platform::TPrinter&) {
        ++m_setupShown;
        if (m_setup.empty()) {
            ADD_FAILURE() << "no answer scripted for the printer setup dialog";
            return false;
        }
        const bool confirm = m_setup.front();
        m_setup.pop_front();
        return confirm;
    });
}

PrintDialogScript::~PrintDialogScript()
{
    EXPECT_TRUE(m_print.empty() && m_setup.empty()) << "scripted print dialog answers were not used";
    StrictSeamsEnvironment::installStrictDefaults();
}

PrintDialogScript& PrintDialogScript::print(Handler handler)
{
    m_print.push_back(std::move(handler));
    return *this;
}

PrintDialogScript& PrintDialogScript::print(bool confirm)
{
    return print([confirm](platform::TPrinter&) { return confirm; });
}

PrintDialogScript& PrintDialogScript::setup(bool confirm)
{
    m_setup.push_back(confirm);
    return *this;
}

} // namespace testsupport
