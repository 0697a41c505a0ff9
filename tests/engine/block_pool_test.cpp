// Scene objects, their components and their lists of children and components are made from the
// engine's block pool: the same tree built again, once the first is freed, takes nothing from the
// heap, and every block keeps its contents apart from the others'.
#include "engine/core/AllocationCounter.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Small : td::Component {
    int value = 0;
};
struct Large : td::Component {
    char bytes[700] = {};
    int value = 0;
};

// A root with `n` children of two grandchildren each, every object with a component or two.
td::SceneObject* BuildTree(td::Engine& engine, int n) {
    td::SceneObject* root = engine.CreateObject("Root");
    for (int i = 0; i < n; ++i) {
        td::SceneObject* child = engine.CreateObject("Child", root);
        child->AddComponent<Small>()->value = i;
        for (int g = 0; g < 2; ++g) {
            td::SceneObject* grand = engine.CreateObject("Grandchild", child);
            grand->AddComponent<Large>()->value = i * 10 + g;
            grand->AddComponent<Small>()->value = -i;
        }
    }
    return root;
}

} // namespace

TEST(BlockPool, ATreeBuiltAgainAfterTheFirstIsFreedTakesNothingFromTheHeap) {
    if (!td::BlockPoolKeepsBlocks()) GTEST_SKIP() << "blocks go back to the heap in this build";
    td::Engine engine;
    engine.DestroyImmediate(BuildTree(engine, 150));
    engine.Tick(1.0f / 60); // frees the tree
    const long long first = td::AllocationCount();
    td::SceneObject* again = BuildTree(engine, 150);
    EXPECT_EQ(td::AllocationCount() - first, 0);

    // Every object and component holds its own values.
    ASSERT_EQ(again->ChildCount(), 150u);
    for (int i = 0; i < 150; ++i) {
        const td::SceneObject* child = again->Child(static_cast<std::size_t>(i));
        ASSERT_EQ(child->GetComponent<Small>()->value, i);
        ASSERT_EQ(child->ChildCount(), 2u);
        for (int g = 0; g < 2; ++g) {
            const td::SceneObject* grand = child->Child(static_cast<std::size_t>(g));
            EXPECT_EQ(grand->GetComponent<Large>()->value, i * 10 + g);
            EXPECT_EQ(grand->GetComponent<Small>()->value, -i);
            EXPECT_EQ(grand->Parent(), child);
        }
    }
}

TEST(BlockPool, BlocksOfEverySizeComeBackWhole) {
    // Sizes across the classes, the last past the largest class (from the heap, as ever).
    for (std::size_t n : {1u, 24u, 25u, 40u, 41u, 1000u, 16392u, 16393u}) {
        std::vector<unsigned char*> blocks;
        for (int k = 0; k < 8; ++k) {
            auto* b = static_cast<unsigned char*>(td::BlockAlloc(n));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u) << n;
            std::memset(b, k + 1, n);
            blocks.push_back(b);
        }
        for (int k = 0; k < 8; ++k)
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(blocks[static_cast<std::size_t>(k)][i], k + 1) << "size " << n << ", block " << k;
        for (unsigned char* b : blocks)
            td::BlockFree(b, n);
    }
}
