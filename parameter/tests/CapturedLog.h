#ifndef NORVANE_PARAMETER_TESTS_CAPTUREDLOG_H
#define NORVANE_PARAMETER_TESTS_CAPTUREDLOG_H

#include <gtest/gtest.h>

#include <string>

// What the process logger writes to standard output while `work` runs.
template <typename F>
std::string capturedLog(F&& work)
{
    ::testing::internal::CaptureStdout();
    work();
    return ::testing::internal::GetCapturedStdout();
}

#endif
