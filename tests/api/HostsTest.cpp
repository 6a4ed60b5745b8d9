/*
 * Checks each host reader against its environment variable: unset or empty gives the compiled-in
 * value, and anything else is returned as it stands.
 */
#include "api/Hosts.h"

#include <gtest/gtest.h>

namespace {

struct HostCase {
    const char* variable;
    QString (*read)();
    const char* compiledIn;
};

class HostsTest : public testing::TestWithParam<HostCase> {
protected:
    // The variable is cleared after each case so later tests read the default.
    void TearDown() override { qunsetenv(GetParam().variable); }
};

TEST_P(HostsTest, EnvironmentOverridesTheCompiledInBase) {
    const HostCase& host = GetParam();
    // Cleared first so a value from the shell running the tests cannot hide the default.
    qunsetenv(host.variable);
    EXPECT_EQ(host.read(), QString::fromUtf8(host.compiledIn));

    // An empty variable counts as unset: a run script that exports nothing keeps the default.
    qputenv(host.variable, "");
    EXPECT_EQ(host.read(), QString::fromUtf8(host.compiledIn));

    qputenv(host.variable, "https://example.test:8443");
    EXPECT_EQ(host.read(), QStringLiteral("https://example.test:8443"));
}

// Each instantiation is named after its variable.
INSTANTIATE_TEST_SUITE_P(EachHost, HostsTest,
                         testing::Values(HostCase{"VL_API_BASE", &Hosts::apiBase, YL_API_BASE},
                                         HostCase{"VL_IMAGE_BASE", &Hosts::imageBase, YL_IMAGE_BASE},
                                         HostCase{"VL_WEB_BASE", &Hosts::webBase, YL_WEB_BASE},
                                         HostCase{"VL_CHAT_HOST", &Hosts::chatHost, YL_CHAT_HOST}),
                         [](const auto& info) { return std::string(info.param.variable); });

} // namespace
