/*
 * Keeps sent texts as a sliding window: releasing pops the front and raises first__ with it, so
 * later numbers stay valid and bytes__ counts only held texts.
 */
#include "system/interfaces/websocket/SentTexts.h"

namespace norvane {
namespace interfaces {

SentTexts::SentTexts() : first__(0), bytes__(0) {}

void SentTexts::add(const char* data, size_t length)
{
    texts__.push_back(std::make_shared<const std::string>(data, length));
    bytes__ += length;
}

void SentTexts::releaseBefore(uint64_t number)
{
    while (first__ < number && !texts__.empty()) {
        bytes__ -= texts__.front()->size();
        texts__.pop_front();
        ++first__;
    }
}

} // namespace interfaces
} // namespace norvane
