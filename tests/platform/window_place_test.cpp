// Putting a window back where it was left, against window managers played by their rule for
// where a requested position puts the window's contents.

#include "platform/window_place.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace torvane::platform {
namespace {

constexpr WindowPoint kFrame{1, 20};  // left border and title bar of a framing window manager
constexpr WindowPoint kWanted{321, 292};

// Where the contents land for the n-th request (0 first) asking for `requested`.
using WindowManager = std::function<WindowPoint(WindowPoint requested, int request)>;

WindowPoint offset(WindowPoint point, WindowPoint by) { return {point.x + by.x, point.y + by.y}; }

// The frame's corner goes where the request says until the toolkit knows the frame and asks for
// that much less, from request `learnt` on.
WindowManager framing(int learnt) {
  return [learnt](WindowPoint requested, int request) { return request < learnt ? offset(requested, kFrame) : requested; };
}

struct Case {
  const char* name;
  WindowManager manager;
  WindowPoint landsAt;
  int requests;
};

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

class PlacementAgainst : public ::testing::TestWithParam<Case> {};

TEST_P(PlacementAgainst, WindowManager) {
  const Case& test = GetParam();
  PlacementKeeper keeper;
  uint32_t now = 1000;
  WindowPoint requested = keeper.want(kWanted, now);
  EXPECT_EQ(requested.x, kWanted.x);
  EXPECT_EQ(requested.y, kWanted.y);
  int requests = 1;
  WindowPoint where{};
  for (int round = 0; round < 10; ++round) {
    where = test.manager(requested, requests - 1);
    now += 30;
    const std::optional<WindowPoint> next = keeper.landed(where, now);
    if (!next) break;
    requested = *next;
    ++requests;
  }
  EXPECT_EQ(where.x, test.landsAt.x);
  EXPECT_EQ(where.y, test.landsAt.y);
  EXPECT_EQ(requests, test.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Managers, PlacementAgainst,
    ::testing::Values(
        // Asked before the window is shown, the toolkit cannot know the frame yet.
        Case{"frame_known_once_shown", framing(1), kWanted, 2},
        Case{"frame_known_only_later", framing(2), kWanted, 4},
        Case{"frame_never_known", framing(1000), kWanted, 3},
        Case{"contents_placed_as_asked", framing(0), kWanted, 1},
        // A tiling window manager puts the window in its tile whatever is asked: no fight.
        Case{"tiling", [](WindowPoint, int) { return WindowPoint{0, 0}; }, WindowPoint{0, 0}, 1},
        // One that moves every window that asks a little, forever, is given up on.
        Case{"always_a_little_lower", [](WindowPoint requested, int request) {
               return offset(requested, {0, 5 * (request + 1)});
             }, WindowPoint{kWanted.x, kWanted.y + 5}, PlacementKeeper::kMostRequests}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlacementKeeper, AWindowShownFirstWhereTheManagerLikesIsFollowedToItsPlace) {
  PlacementKeeper keeper;
  keeper.want(kWanted, 1000);
  EXPECT_EQ(keeper.landed({657, 865}, 1010), std::nullopt) << "not fought";
  EXPECT_TRUE(keeper.keeping());
  const std::optional<WindowPoint> again = keeper.landed(offset(kWanted, kFrame), 1100);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->x, kWanted.x);
  EXPECT_EQ(again->y, kWanted.y);
}

TEST(PlacementKeeper, ALandingLongAfterTheRequestIsThePlayersMove) {
  PlacementKeeper keeper;
  keeper.want(kWanted, 1000);
  EXPECT_EQ(keeper.landed(kWanted, 1010), std::nullopt);
  EXPECT_TRUE(keeper.keeping()) << "a frame put on late still moves the window";
  EXPECT_EQ(keeper.landed(offset(kWanted, {10, 10}), 1000 + PlacementKeeper::kSettleMs + 1), std::nullopt);
  EXPECT_FALSE(keeper.keeping());
  EXPECT_EQ(keeper.landed(offset(kWanted, kFrame), 1000 + PlacementKeeper::kSettleMs + 2), std::nullopt);
}

TEST(PlacementKeeper, AFrameLateInComingIsMadeUpFor) {
  PlacementKeeper keeper;
  keeper.want(kWanted, 1000);
  EXPECT_EQ(keeper.landed(kWanted, 1005), std::nullopt);
  const std::optional<WindowPoint> again = keeper.landed(offset(kWanted, kFrame), 1200);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->x, kWanted.x);
  EXPECT_EQ(again->y, kWanted.y);
}

TEST(PlacementKeeper, NothingIsAskedWithoutAWantedPlace) {
  PlacementKeeper keeper;
  EXPECT_EQ(keeper.landed({5, 5}, 0), std::nullopt);
  keeper.want(kWanted, 0);
  keeper.stop();
  EXPECT_EQ(keeper.landed(offset(kWanted, kFrame), 10), std::nullopt);
}

}  // namespace
}  // namespace torvane::platform
