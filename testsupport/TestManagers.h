#ifndef NORVANE_TESTSUPPORT_TESTMANAGERS_H
#define NORVANE_TESTSUPPORT_TESTMANAGERS_H

#include <cstdint>
#include <map>
#include <string>

namespace norvane {
namespace testsupport {

// The controller serial of the messaging tests.
const char* const BOARD = "RUVO0001ABCD0042";

// Manager ids of the messaging tests.
const uint8_t WEB = 0;
const uint8_t BASE = 1;
const uint8_t BRAIN = 2;
const uint8_t COM = 3;
const uint8_t TRAIN = 4;
const uint8_t DB = 6;
const uint8_t PLAN = 8;

// The queue name of each manager id.
const std::map<uint8_t, std::string> MANAGER_NAMES = {
    {0, "web"},     {1, "base"}, {2, "brain"}, {3, "com"},  {4, "train"},
    {5, "service"}, {6, "db"},   {7, "i2c"},   {8, "plan"}, {9, "unknown"},
};

} // namespace testsupport
} // namespace norvane

#endif
