#include "CofferFixture.h"

#include <gtest/gtest.h>

using testsupport::CofferFixture;
using testsupport::MessageScript;

TEST(RemoveCofferStub, Builds) {}
