#include "MainFrmFixture.h"

#include <gtest/gtest.h>

using testsupport::MainFrmFixture;

TEST_F(MainFrmFixture, StartsInAnEmptyFolder)
{
    Start();
    EXPECT_TRUE(dir.exists("coffers"));
    EXPECT_EQ(frm->ChangeCoffer->count(), 0);
}
