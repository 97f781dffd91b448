// Every pair the board can link now, as a player outside the game asks for them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "board_fixture.h"

namespace board_test {
namespace {

using Pairs = std::vector<std::pair<OnetItem*, OnetItem*>>;

TEST(LinkablePairs, OnePerLinkableTileInWalkOrderAndNothingMarked) {
    // The A in the middle is walled in by tiles and the one below is a corner too far: only the
    // F pair links, round under the board.
    LayoutBoard fx({"ABC",  //
                    "DAE",  //
                    "FGF"});
    const Pairs expected = {{fx.At(2, 0), fx.At(2, 2)}, {fx.At(2, 2), fx.At(2, 0)}};
    EXPECT_EQ(fx.board->LinkablePairs(), expected);
    EXPECT_EQ(fx.board->FindLinkablePair(), expected.front());
    EXPECT_FALSE(fx.board->hint1);
    EXPECT_FALSE(fx.board->hint2);

    fx.Apply({"AAC",  //
              "DBE",  //
              "FBF"});
    const Pairs all = fx.board->LinkablePairs();
    ASSERT_EQ(all.size(), 6u);
    for (const auto& [first, second] : all)
        EXPECT_EQ(first->ID, second->ID) << first->gameObject().name;
    EXPECT_EQ(all[0], (std::pair{fx.At(0, 0), fx.At(0, 1)}));
    EXPECT_EQ(all[2], (std::pair{fx.At(1, 1), fx.At(2, 1)}));
}

TEST(LinkablePairs, NoneOnADeadBoard) {
    LayoutBoard fx({"AB",  //
                    "BA"});
    EXPECT_TRUE(fx.board->LinkablePairs().empty());
    EXPECT_FALSE(fx.board->FindLinkablePair());
}

}  // namespace
}  // namespace board_test
