#ifndef NORVANE_TESTSUPPORT_PRIVATEQUEUEKEYS_H
#define NORVANE_TESTSUPPORT_PRIVATEQUEUEKEYS_H

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

namespace norvane {
namespace testsupport {

// Points the installation configuration at a key source of this test's own,
// so its queues ("web", "com", ...) meet no queue of another test running
// beside it, nor one of an installation on the machine.
class PrivateQueueKeys {
public:
    PrivateQueueKeys() : folder__()
    {
        if (folder__.path.empty()) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        EXPECT_EQ(folder__.configure("msgqueue_key_source = " + folder__.path + "/\n"), 0);
    }

    // The folder the keys are made from.
    const std::string& path() const { return folder__.path; }

private:
    TempFolder folder__;
};

} // namespace testsupport
} // namespace norvane

#endif
