// Every test here runs with a private per-user configuration folder, so a
// server registered on the machine is never the one the tests load.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_support.h"

namespace {

class PrivateConfig : public ::testing::Environment {
public:
    void SetUp() override { setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1); }

private:
    tarnel::test::TempDir folder_;
};

// Before main starts, while the process has one thread.
const bool kInstalled = [] {
    ::testing::AddGlobalTestEnvironment(new PrivateConfig);
    return true;
}();

} // namespace
