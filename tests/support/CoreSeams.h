#pragma once
// Scripted answers for the seams of the libraries without controls. Every test starts strict, as
// with the dialog seams: a program started through the shell that no script expects fails the test.
#include "Shell.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

// Records programs started through the shell instead of starting them.
class ShellScript {
public:
    struct Call {
        QString file;
        QStringList args;
        QString directory;
    };
    ShellScript();
    ~ShellScript();
    const std::vector<Call>& calls() const { return m_calls; }
    bool result = true;

private:
    std::vector<Call> m_calls;
};

// Installs the failing shell default before every test.
class StrictCoreSeamsEnvironment : public testing::Environment {
public:
    void SetUp() override;
    static void installStrictDefaults();
};

} // namespace testsupport
