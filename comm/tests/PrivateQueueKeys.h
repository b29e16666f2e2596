#ifndef NORVANE_COMM_TESTS_PRIVATEQUEUEKEYS_H
#define NORVANE_COMM_TESTS_PRIVATEQUEUEKEYS_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tools/Configuration.h"

namespace norvane {
namespace testing {

// Points the installation configuration at a key source of this test's own,
// so its queues ("web", "com", ...) meet no queue of another test running
// beside it, nor one of an installation on the machine.
class PrivateQueueKeys {
public:
    PrivateQueueKeys()
    {
        char pattern[] = "/tmp/ruvo-comm-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        dir__ = pattern;
        std::string config = dir__ + "/ruvo.conf";
        std::ofstream(config) << "msgqueue_key_source = " << dir__ << "/\n";
        EXPECT_EQ(tools::Configuration::getInstance()->load(config), 0);
    }

    ~PrivateQueueKeys()
    {
        tools::Configuration::getInstance()->load("/nonexistent");
        if (!dir__.empty()) {
            unlink((dir__ + "/ruvo.conf").c_str());
            rmdir(dir__.c_str());
        }
    }

private:
    std::string dir__;
};

} // namespace testing
} // namespace norvane

#endif
