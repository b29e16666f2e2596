#include "comm/TObjectKeyIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <utility>

using norvane::railroadcontrol::TObjectKeyIndex;

namespace {

typedef TObjectKeyIndex<const int*> Index;

// What the index must hold: the first element and the count of each key.
typedef std::map<uint64_t, std::pair<const int*, size_t>> Model;

// Random adds and erases over key sets of several shapes: ids of one type,
// one id under many types, plain numbers, and a few keys at a time out of
// many, which keep the table at its first size, so that erasing often moves
// the later slots of a cluster back across the table's end.
TEST(TObjectKeyIndexTest, FindsWhatWasAddedThroughGrowthAndErasure)
{
    const int elements[3] = {1, 2, 3};
    const struct {
        const char* what;
        uint64_t (*key)(uint64_t);
        uint64_t keys;
        size_t most;
    } shapes[] = {
        {"ids of one type", [](uint64_t n) { return (n << 32) | 7; }, 600, 600},
        {"types of one id", [](uint64_t n) { return (uint64_t{12} << 32) | n; }, 600, 600},
        {"plain numbers", [](uint64_t n) { return n; }, 600, 600},
        {"a few ids at a time", [](uint64_t n) { return (n << 32) | 3; }, 1000, 7},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        std::mt19937 random(1);
        Index index;
        Model model;
        for (int step = 1; step <= 6000; ++step) {
            // Adds outweigh erasures first, so the table grows, then the
            // other way round, so it empties again.
            bool adding = random() % 100 < (step <= 3000 ? 70u : 30u);
            if (adding && model.size() < shape.most) {
                uint64_t key = shape.key(random() % shape.keys);
                const int* element = &elements[random() % 3];
                Model::iterator held = model.emplace(key, std::make_pair(element, size_t{0})).first;
                EXPECT_EQ(index.add(key, element), ++held->second.second);
            } else if (!model.empty()) {
                Model::iterator held = std::next(model.begin(), static_cast<long>(random() % model.size()));
                Index::Slot* slot = index.find(held->first);
                ASSERT_NE(slot, nullptr);
                index.erase(slot);
                model.erase(held);
            }
            if (step % 100 != 0) {
                continue;
            }
            for (uint64_t n = 0; n < shape.keys; ++n) {
                Model::const_iterator expected = model.find(shape.key(n));
                Index::Slot* slot = index.find(shape.key(n));
                if (expected == model.end()) {
                    EXPECT_EQ(slot, nullptr) << "key " << n << " at step " << step;
                    continue;
                }
                ASSERT_NE(slot, nullptr) << "key " << n << " at step " << step;
                EXPECT_EQ(slot->key, shape.key(n));
                EXPECT_EQ(slot->first, expected->second.first) << "key " << n << " at step " << step;
                EXPECT_EQ(slot->count, expected->second.second) << "key " << n << " at step " << step;
            }
        }
    }
}

TEST(TObjectKeyIndexTest, TheFirstElementOfAKeyStaysUntilItsSlotIsErased)
{
    const int a = 1;
    const int b = 2;
    Index index;
    EXPECT_EQ(index.find(5), nullptr);
    EXPECT_EQ(index.add(5, &a), 1u);
    EXPECT_EQ(index.add(5, &b), 2u);
    ASSERT_NE(index.find(5), nullptr);
    EXPECT_EQ(index.find(5)->first, &a);
    index.erase(index.find(5));
    EXPECT_EQ(index.find(5), nullptr);
    EXPECT_EQ(index.add(5, &b), 1u);
    EXPECT_EQ(index.find(5)->first, &b);
    index.clear();
    EXPECT_EQ(index.find(5), nullptr);
    EXPECT_EQ(index.add(5, &a), 1u);
}

} // namespace
