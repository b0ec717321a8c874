#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "entry/bindings.h"
#include "entry/registry.h"
#include "gfx/adapter.h"
#include "gfx/gfx.h"
#include "host/binding.h"
#include "runner/machine.h"

namespace {

runner::MachineOptions quiet() {
  runner::MachineOptions o;
  o.terminal_keys = false;
  return o;
}

// A machine binds its parts only for a routine call; scopes nest and each
// gives back exactly what was bound before it.
TEST(Machine, BindingsNestAndEachScopeGivesBackWhatWasBoundBefore) {
  runner::Machine outer(quiet());
  runner::Machine inner(quiet());
  EXPECT_EQ(gfx::bound_adapter(), nullptr) << "a machine binds nothing for its lifetime";
  {
    entry::BindScope outer_scope(outer.bindings());
    EXPECT_EQ(gfx::bound_adapter(), &outer.display());
    EXPECT_EQ(host::bound(), &outer.host());
    {
      entry::BindScope inner_scope(inner.bindings());
      EXPECT_EQ(gfx::bound_adapter(), &inner.display());
      EXPECT_EQ(host::bound(), &inner.host());
    }
    EXPECT_EQ(gfx::bound_adapter(), &outer.display()) << "the inner scope gave the binding back";
    EXPECT_EQ(host::bound(), &outer.host());
    EXPECT_EQ(gfx_get_pixel(0, 0), -1) << "text mode: still reads the bound machine";
  }
  EXPECT_EQ(gfx::bound_adapter(), nullptr);
  EXPECT_EQ(host::bound(), nullptr);

  // A routine call binds its machine for the call alone.
  const entry::Routine* x_reword = entry::find_routine("X_REWORD");
  ASSERT_NE(x_reword, nullptr);
  EXPECT_EQ(outer.call(x_reword->fn, {host::Value(std::string(" you "))}), host::Value(std::string(" I ")));
  EXPECT_EQ(gfx::bound_adapter(), nullptr);
  EXPECT_EQ(host::bound(), nullptr);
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
