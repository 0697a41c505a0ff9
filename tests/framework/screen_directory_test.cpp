// Screens opened by name: a screen that is not ready yet is asked again later.
#include "framework/ScreenDirectory.h"
#include <gtest/gtest.h>

using CorvidGames::ScreenDirectory;

TEST(ScreenDirectoryTest, OpensByNameRetriesUntilReadyAndListsSorted) {
    ScreenDirectory::Clear();
    int asked = 0;
    bool ready = false;
    ScreenDirectory::Register("market", [&] {
        ++asked;
        return ready;
    });
    ScreenDirectory::Register("daily", [] { return true; });
    EXPECT_FALSE(ScreenDirectory::TryOpen("market"));
    ready = true;
    EXPECT_TRUE(ScreenDirectory::TryOpen("market"));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(ScreenDirectory::TryOpen("nowhere"));
    EXPECT_FALSE(ScreenDirectory::Has("nowhere"));
    EXPECT_EQ(ScreenDirectory::Names(), (std::vector<std::string>{"daily", "market"}));
    // A second registration replaces the first.
    ScreenDirectory::Register("market", [] { return false; });
    EXPECT_FALSE(ScreenDirectory::TryOpen("market"));
    EXPECT_EQ(ScreenDirectory::Names().size(), 2u);
    ScreenDirectory::Clear();
}
