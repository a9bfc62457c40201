/*
 * Routes shell starts through a replaceable responder: by default each start fails the test, while
 * a live ShellScript records the file, arguments and folder and answers with its result.
 */
#include "CoreSeams.h"

namespace testsupport {

void StrictCoreSeamsEnvironment::SetUp()
{
    installStrictDefaults();
}

void StrictCoreSeamsEnvironment::installStrictDefaults()
{
    platform::seams::setShellResponder([](const QString& file, const QStringList&, const QString&) {
        ADD_FAILURE() << "unexpected shell start of " << file.toStdString();
        return false;
    });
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
    // Reinstates the strict responder, not whichever responder was active before this script.
    StrictCoreSeamsEnvironment::installStrictDefaults();
}

} // namespace testsupport
