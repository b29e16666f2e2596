#ifndef NORVANE_COMM_PROTOCOLS_TESTS_OUTPUTCAPTURE_H
#define NORVANE_COMM_PROTOCOLS_TESTS_OUTPUTCAPTURE_H

#include <gtest/gtest.h>

#include <string>

namespace norvane {
namespace testing {

// What `action` writes to standard output, where the logger writes.
template <typename F> std::string outputOf(F&& action)
{
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

inline bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace testing
} // namespace norvane

#endif
