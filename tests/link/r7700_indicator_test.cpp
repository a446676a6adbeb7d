// The connection indicator: fixed 28 x 28, animated exactly while the link
// is active.

#include "common/link/UR7700Client.h"
#include "common/link/UR7700Indicator.h"
#include "link_test_support.h"

#include <gtest/gtest.h>

using namespace sardon::link;
using namespace sardon::linktest;

TEST(R7700Indicator, KeepsItsSizeAndAnimatesWhileActive)
{
    FakeServer server;
    TR7700Client client;
    client.setClassID(server.classId());
    client.setAutoReg(false);
    TR7700Indicator indicator(&client);
    indicator.move(5, 7);
    // The oversized resize must be ignored while the earlier move is kept, so both size and
    // position are checked right after.
    indicator.resize(100, 50);
    EXPECT_EQ(indicator.size(), QSize(28, 28));
    EXPECT_EQ(indicator.pos(), QPoint(5, 7));
    EXPECT_FALSE(indicator.isAnimating());

    client.setActive(true);
    // ASSERT stops the test here, since the animation checks below mean nothing if the client
    // never became active.
    ASSERT_TRUE(client.Active());
    EXPECT_TRUE(indicator.isAnimating());
    client.setActive(false);
    EXPECT_FALSE(indicator.isAnimating());
    // Going inactive must also rewind to the first frame, not freeze on the current one.
    EXPECT_EQ(indicator.frameIndex(), 0);
}
