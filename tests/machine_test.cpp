#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gfx/adapter.h"
#include "runner/machine.h"

namespace {

runner::MachineOptions quiet() {
  runner::MachineOptions o;
  o.terminal_keys = false;
  return o;
}

TEST(Machine, BindingsNestAndAMachineEndingOutOfTurnLeavesTheBoundOneAlone) {
  auto outer = std::make_unique<runner::Machine>(quiet());
  {
    runner::Machine inner(quiet());
    EXPECT_EQ(gfx::bound_adapter(), &inner.display());
  }
  EXPECT_EQ(gfx::bound_adapter(), &outer->display()) << "the inner machine gave the binding back";

  // A machine that ends while another was bound since must not take the
  // binding from it (nor hand the module back to itself).
  auto second = std::make_unique<runner::Machine>(quiet());
  gfx::bind_adapter(&second->display());
  outer.reset();
  EXPECT_EQ(gfx::bound_adapter(), &second->display());
  EXPECT_EQ(gfx_get_pixel(0, 0), -1) << "text mode: still reads the live machine";
  // The second machine was made while the outer one was bound, and the
  // outer one is gone: ending the second binds nothing, not the outer one.
  second.reset();
  EXPECT_EQ(gfx::bound_adapter(), nullptr);
}

// A machine kept in a static ends at exit, after the statics the machines
// share may have ended; it must end cleanly then too (the sanitizer build
// sees a use after free otherwise).
TEST(Machine, AMachineInAStaticEndsCleanlyAtExit) {
  EXPECT_EXIT(
      {
        static std::unique_ptr<runner::Machine> kept;
        kept = std::make_unique<runner::Machine>(quiet());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
