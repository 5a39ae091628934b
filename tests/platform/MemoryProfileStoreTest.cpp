/*
 * Checks that MemoryProfileStore hands back what was written under a section and name, and for
 * absent values the caller's default integer or an empty optional.
 */
#include <gtest/gtest.h>

#include "platform/MemoryProfileStore.h"

TEST(MemoryProfileStore, AbsentValuesTakeTheirDefaults)
{
    MemoryProfileStore store;
    EXPECT_EQ(store.GetProfileInt("Settings\\Window", "Top", 50), 50);
    EXPECT_FALSE(store.GetProfileBinary("Settings\\Skeleton", "ActiveNodes").has_value());
}

TEST(MemoryProfileStore, ValuesAreKeptBySectionAndName)
{
    MemoryProfileStore store;
    store.WriteProfileInt("Settings\\Window", "Top", 7);
    // The same name goes into two sections, so a store keyed by name alone would return 9 for
    // both.
    store.WriteProfileInt("Settings\\Options", "Top", 9);
    store.WriteProfileBinary("Settings\\Skeleton", "ActiveNodes", {1, 2, 3});
    EXPECT_EQ(store.GetProfileInt("Settings\\Window", "Top", 50), 7);
    EXPECT_EQ(store.GetProfileInt("Settings\\Options", "Top", 50), 9);
    EXPECT_EQ(store.GetProfileBinary("Settings\\Skeleton", "ActiveNodes"), (std::vector<std::uint8_t>{1, 2, 3}));
}
