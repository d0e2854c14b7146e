// The main() of every core suite.

#include <gtest/gtest.h>

#include "support/curl_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new quobix::test::CurlEnvironment);
    return RUN_ALL_TESTS();
}
