#ifndef NORVANE_TESTSUPPORT_CAPTUREDOUTPUT_H
#define NORVANE_TESTSUPPORT_CAPTUREDOUTPUT_H

#include <gtest/gtest.h>

#include <string>

namespace norvane {
namespace testsupport {

// What `action` writes to standard output, where the logger writes.
template <typename F>
std::string capturedOutput(F&& action)
{
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace testsupport
} // namespace norvane

#endif
