// A flag set while something runs comes back however that something ends.

#include "base/scoped_value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace torvane::base {
namespace {

TEST(ScopedValue, GivesTheOldValueBackOnReturnAndOnAnException) {
  int mode = 1;
  {
    ScopedValue outer(mode, -2);
    EXPECT_EQ(mode, -2);
    {
      ScopedValue inner(mode, 7);
      EXPECT_EQ(mode, 7);
    }
    EXPECT_EQ(mode, -2) << "the inner scope gives back the outer one's value, not the first";
  }
  EXPECT_EQ(mode, 1);
  std::string name = "kept";
  EXPECT_THROW(
      {
        ScopedValue during(name, std::string("during"));
        throw std::runtime_error("a script error");
      },
      std::runtime_error);
  EXPECT_EQ(name, "kept");
}

}  // namespace
}  // namespace torvane::base
