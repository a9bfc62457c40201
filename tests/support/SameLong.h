#pragma once
// Compares texts or files of tens of thousands of characters: a failure says where they part
// instead of dumping both.
#include <gtest/gtest.h>

namespace testsupport {

template <class Text>
testing::AssertionResult SameLong(const Text& got, const Text& want)
{
    if (got == want)
        return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size() << ", first difference at "
                                       << at;
}

} // namespace testsupport
