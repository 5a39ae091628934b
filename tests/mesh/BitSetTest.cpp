/*
 * Checks the bit set behind TriangleSet and VertexSet, in both of its forms: a plain BitSet that
 * allocates its bits, and the two derived sets with 2048 bits stored inline. Small cases pin down
 * ranges, searches, set operations, raw bytes and copying, and a seeded random test compares
 * counting and searching with a plain scan. Much of it concerns the difference in storage: an
 * owning set can change its size, whereas an inline set keeps its size and address through every
 * operation tested here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "MeshFixtures.h"
#include "mesh/BitSet.h"

using meshfixtures::Members;

// Triangle and vertex sets must not mix, but both are bit sets.
static_assert(!std::is_convertible_v<TriangleSet&, VertexSet&>);
// Checked in both directions, since a conversion could exist one way only.
static_assert(!std::is_convertible_v<VertexSet&, TriangleSet&>);
static_assert(std::is_convertible_v<TriangleSet&, BitSet&>);
static_assert(std::is_convertible_v<VertexSet&, BitSet&>);

namespace {

// Reference answer of FindSetRun/FindClearRun by scanning bit by bit.
int PlainFindRun(const std::vector<bool>& bits, int from, int length, bool value)
{
    // A run without length is never found, not even at the start position.
    if (length < 1)
        return -1;
    const int size = static_cast<int>(bits.size());
    // A negative start counts as 0, and a run longer than the remaining bits never enters the
    // loop, so bits[start + k] stays in range.
    for (int start = std::max(from, 0); start + length <= size; ++start) {
        int k = 0;
        while (k < length && bits[start + k] == value)
            ++k;
        if (k == length)
            return start;
    }
    return -1;
}

}  // namespace

TEST(BitSet, FreshSetsAndClear)
{
    BitSet scratch;
    EXPECT_EQ(scratch.BitCount(), 0);
    EXPECT_EQ(scratch.ByteCount(), 0);
    EXPECT_EQ(scratch.Bytes(), nullptr);

    ASSERT_TRUE(scratch.Allocate(100));
    EXPECT_EQ(scratch.BitCount(), 100);
    // 100 bits need 12 full bytes and one holding the last 4.
    EXPECT_EQ(scratch.ByteCount(), 13);
    EXPECT_TRUE(scratch.OwnsStorage());
    EXPECT_EQ(scratch.Count(), 0);
    scratch.SetRange(0, 100);
    // Clearing an owning set gives up its storage and size. The inline sets further down only lose
    // their bits.
    scratch.Clear();
    EXPECT_EQ(scratch.BitCount(), 0);
    EXPECT_EQ(scratch.ByteCount(), 0);
    EXPECT_EQ(scratch.Bytes(), nullptr);

    TriangleSet triangles;
    VertexSet vertices;
    // The casts give the list a single element type, as the two sets are unrelated to each other.
    for (const BitSet* set : {static_cast<const BitSet*>(&triangles), static_cast<const BitSet*>(&vertices)}) {
        EXPECT_EQ(set->BitCount(), 2048);
        EXPECT_EQ(set->ByteCount(), 256);
        EXPECT_EQ(set->Count(), 0);
        EXPECT_FALSE(set->OwnsStorage());
    }
    // Taken before Clear to show that the inline storage stays at the same address.
    const std::uint8_t* storage = triangles.Bytes();
    triangles.SetRange(0, 2048);
    triangles.Clear();
    EXPECT_EQ(triangles.BitCount(), 2048);
    EXPECT_EQ(triangles.Count(), 0);
    EXPECT_EQ(triangles.Bytes(), storage);
}

TEST(BitSet, AllocateReplacesOwnedStorageAndRefusesFixedStorage)
{
    BitSet scratch;
    EXPECT_FALSE(scratch.Allocate(-1));
    ASSERT_TRUE(scratch.Allocate(100));
    scratch.SetRange(0, 100);
    // Allocating again starts from zeros: none of the 100 bits set before may survive in the new
    // 50.
    ASSERT_TRUE(scratch.Allocate(50));
    EXPECT_EQ(scratch.BitCount(), 50);
    EXPECT_EQ(scratch.Count(), 0);

    TriangleSet triangles;
    triangles.SetRange(7, 1);
    // The refusal must come before anything is touched, so bit 7 is still there afterwards.
    EXPECT_FALSE(triangles.Allocate(10));
    EXPECT_EQ(triangles.BitCount(), 2048);
    EXPECT_EQ(Members(triangles), std::vector<int>{7});
}

TEST(BitSet, RangesAreClippedToTheSet)
{
    struct Range {
        int first;
        int count;
    };
    // Ranges that start before the set, run past its end, are empty or negative, or whose first +
    // count does not fit an int. For example, {-3, 5} covers only bits 0 and 1, and {95, 10}
    // covers 5 bits of the 100-bit set but all 10 in the inline one.
    const Range ranges[] = {
        {5, 10},   {2040, 100}, {3, 2},  {8, 16},      {6, 20},         {0, 2048}, {0, 5000},
        {-3, 5},   {2047, 1},   {10, 0}, {10, -5},     {2048, 1},       {-10, 5},  {2047, INT_MAX},
        {INT_MAX, INT_MAX},     {INT_MIN, 10},         {INT_MIN, INT_MAX}, {95, 10},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "SetRange(" << r.first << ", " << r.count << ")");
        TriangleSet inlineSet;
        BitSet ownedSet;
        ASSERT_TRUE(ownedSet.Allocate(100));
        for (BitSet* set : {static_cast<BitSet*>(&inlineSet), &ownedSet}) {
            // Another name for the same set, not a copy: filling it below overwrites the result of
            // SetRange, so that result has to be checked first.
            BitSet& full = *set;
            set->SetRange(r.first, r.count);
            int expectedCount = 0;
            for (int i = 0; i < set->BitCount(); ++i) {
                // Widened to long long because INT_MAX + INT_MAX would overflow an int.
                bool inside = r.count > 0 && i >= static_cast<long long>(r.first) &&
                              i < static_cast<long long>(r.first) + r.count;
                expectedCount += inside ? 1 : 0;
                ASSERT_EQ(set->Test(i), inside) << "bit " << i << " of " << set->BitCount();
            }
            EXPECT_EQ(set->Count(), expectedCount);

            // The same range cleared out of a full set leaves the complement.
            full.SetRange(0, full.BitCount());
            full.ClearRange(r.first, r.count);
            // With {-3, 5} two bits are cleared, leaving 98 of 100.
            EXPECT_EQ(full.Count(), full.BitCount() - expectedCount);
        }
    }
}

TEST(BitSet, TestOutsideTheSetIsFalse)
{
    TriangleSet full;
    full.SetRange(0, 2048);
    for (int i : {-1, 2048, INT_MIN, INT_MAX})
        EXPECT_FALSE(full.Test(i)) << i;
    // A set without storage has no byte to read, so even bit 0 must be answered from the size.
    BitSet empty;
    EXPECT_FALSE(empty.Test(0));
}

TEST(BitSet, FindRunsOnSmallExamples)
{
    TriangleSet set;
    EXPECT_EQ(set.FindSetRun(0, 1), -1);
    EXPECT_EQ(set.FindClearRun(0, 2048), 0);
    // From bit 1 only 2047 bits are left, one too few.
    EXPECT_EQ(set.FindClearRun(1, 2048), -1);

    for (int i : {1, 3, 7})
        set.SetRange(i, 1);
    struct Case {
        int from;
        int length;
        int set;
        int clear;
    };
    // With bits 1, 3 and 7 set, the first two clear bits in a row are 4 and 5. Three from bit 5 on
    // are blocked by bit 7 and start at 8. The clear tail 8..2047 is 2040 bits long, so a run of
    // 2041 fails.
    const Case cases[] = {
        {0, 1, 1, 0},   {3, 1, 3, 4},       {4, 1, 7, 4},       {8, 1, -1, 8},  {-5, 1, 1, 0},
        {0, 2, -1, 4},  {0, 3, -1, 4},      {5, 3, -1, 8},      {0, 0, -1, -1}, {2047, 1, -1, 2047},
        {2048, 1, -1, -1}, {0, 2040, -1, 8}, {0, 2041, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.FindSetRun(c.from, c.length), c.set) << c.from << ", " << c.length;
        EXPECT_EQ(set.FindClearRun(c.from, c.length), c.clear) << c.from << ", " << c.length;
    }
    EXPECT_EQ(Members(set), (std::vector<int>{1, 3, 7}));
}

// Word and byte skipping must give what a bit-by-bit scan gives, for sets of
// every density and for a size that ends inside a byte.
TEST(BitSet, SearchesAndCountAgreeWithPlainScan)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(12345);
    // 2048 fills its last byte, 100 uses 4 bits of it and 9 uses a single bit.
    for (int size : {2048, 100, 9}) {
        for (int density : {0, 1, 20, 50, 95, 100}) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", density " << density);
            BitSet set;
            ASSERT_TRUE(set.Allocate(size));
            std::vector<bool> plain(static_cast<std::size_t>(size), false);
            for (int i = 0; i < size; ++i) {
                if (static_cast<int>(random() % 100) < density) {
                    set.SetRange(i, 1);
                    plain[static_cast<std::size_t>(i)] = true;
                }
            }
            // A long run across several words.
            if (size > 200) {
                // Bits 60 to 134 are 75 long, the greatest length searched for below, so that
                // search finds a run even at low densities.
                set.SetRange(60, 75);
                for (int i = 60; i < 135; ++i)
                    plain[static_cast<std::size_t>(i)] = true;
            }
            int expectedCount = 0;
            for (bool bit : plain)
                expectedCount += bit ? 1 : 0;
            ASSERT_EQ(set.Count(), expectedCount);
            // Starts at -1 to cover a negative start. The large set is stepped by 7, which saves
            // time and still reaches every bit position within a byte; the smaller ones try every
            // start up to and including the size.
            for (int from = -1; from <= size; from += (size > 100 ? 7 : 1)) {
                for (int length : {1, 2, 3, 9, 17, 64, 75}) {
                    ASSERT_EQ(set.FindSetRun(from, length), PlainFindRun(plain, from, length, true))
                        << "FindSetRun(" << from << ", " << length << ")";
                    ASSERT_EQ(set.FindClearRun(from, length), PlainFindRun(plain, from, length, false))
                        << "FindClearRun(" << from << ", " << length << ")";
                }
            }
        }
    }
}

TEST(BitSet, CopyFromNeedsStorageOfTheSameSize)
{
    TriangleSet triangles;
    triangles.SetRange(4, 3);
    BitSet small;
    ASSERT_TRUE(small.Allocate(100));
    small.SetRange(0, 100);
    // A refused copy leaves the target as it was, in whichever direction the sizes differ.
    EXPECT_FALSE(triangles.CopyFrom(small));
    EXPECT_EQ(Members(triangles), (std::vector<int>{4, 5, 6}));
    EXPECT_FALSE(small.CopyFrom(triangles));
    EXPECT_EQ(small.Count(), 100);

    BitSet none;
    EXPECT_FALSE(none.CopyFrom(triangles));
    EXPECT_FALSE(triangles.CopyFrom(none));
    EXPECT_EQ(triangles.Count(), 3);

    VertexSet vertices;
    vertices.SetRange(2000, 48);
    // Only the sizes have to match, so a vertex set can be copied into a triangle set although the
    // types do not convert. The copy replaces the old bits: the count is 48, not 51.
    EXPECT_TRUE(triangles.CopyFrom(vertices));
    EXPECT_EQ(triangles.FindSetRun(0, 48), 2000);
    EXPECT_EQ(triangles.Count(), 48);

    BitSet wide;
    ASSERT_TRUE(wide.Allocate(2048));
    EXPECT_TRUE(wide.CopyFrom(triangles));
    EXPECT_EQ(Members(wide), Members(triangles));
}

TEST(BitSet, SubsetSubtractAndUnion)
{
    TriangleSet a, b;
    a.SetRange(10, 5);   // 10..14
    b.SetRange(12, 10);  // 12..21
    EXPECT_FALSE(a.IsSubsetOf(b));
    EXPECT_TRUE(TriangleSet().IsSubsetOf(a));

    TriangleSet joined = a;
    joined.Union(b);
    // 5 + 10 bits less the 3 shared ones, 12 to 14, which makes 10..21.
    EXPECT_EQ(joined.Count(), 12);
    EXPECT_TRUE(a.IsSubsetOf(joined));
    EXPECT_TRUE(b.IsSubsetOf(joined));

    TriangleSet difference = a;
    difference.Subtract(b);
    EXPECT_EQ(Members(difference), (std::vector<int>{10, 11}));

    // Sets of different sizes are left alone.
    BitSet small;
    ASSERT_TRUE(small.Allocate(16));
    small.SetRange(0, 16);
    EXPECT_FALSE(small.IsSubsetOf(joined));
    // Bits 10..14 all lie within 0..15, so it is the difference in size alone that makes this
    // false.
    EXPECT_FALSE(a.IsSubsetOf(small));
    a.Union(small);
    // If the sizes were ignored, this would remove all five bits of a.
    a.Subtract(small);
    EXPECT_EQ(a.Count(), 5);
    // Likewise, bits 12 to 15 would be lost here.
    small.Subtract(b);
    EXPECT_EQ(small.Count(), 16);
}

TEST(BitSet, RawBytesRoundTripAndPaddingStaysClear)
{
    TriangleSet source;
    source.SetRange(0, 1);
    source.SetRange(9, 1);
    source.SetRange(2047, 1);
    std::uint8_t bytes[256] = {};
    // No length is passed, so the buffer must hold ByteCount() bytes: 256 for the inline sets and
    // 13 for 100 bits.
    source.CopyToBytes(bytes);
    EXPECT_EQ(bytes[0], 0x01);
    // The lowest bit of a byte comes first: bit 9 is bit 1 of byte 1, and bit 2047 is the top bit
    // of byte 255.
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[255], 0x80);
    VertexSet target;
    target.CopyFromBytes(bytes);
    EXPECT_EQ(Members(target), (std::vector<int>{0, 9, 2047}));

    // Bits past the end of a 100-bit set are dropped on the way in.
    std::uint8_t ones[13];
    std::fill(std::begin(ones), std::end(ones), 0xFF);
    BitSet small;
    ASSERT_TRUE(small.Allocate(100));
    small.CopyFromBytes(ones);
    EXPECT_EQ(small.Count(), 100);
    EXPECT_EQ(small.FindSetRun(100, 1), -1);
    // Byte 12 holds bits 96 to 99 in its lower half. The upper half must stay zero, or counts and
    // searches working on whole bytes would see bits that do not exist.
    EXPECT_EQ(small.Bytes()[12], 0x0F);

    // A null pointer is ignored in both directions.
    small.CopyFromBytes(nullptr);
    small.CopyToBytes(nullptr);
    EXPECT_EQ(small.Count(), 100);
}

TEST(BitSet, CopiesHaveTheirOwnBits)
{
    TriangleSet original;
    original.SetRange(3, 4);
    TriangleSet copy = original;
    EXPECT_NE(copy.Bytes(), original.Bytes());
    EXPECT_EQ(Members(copy), Members(original));
    // A change to the copy must not show in the original, which it would if they shared storage.
    copy.SetRange(100, 1);
    EXPECT_FALSE(original.Test(100));

    TriangleSet assigned;
    assigned.SetRange(500, 1);
    assigned = original;
    EXPECT_EQ(Members(assigned), Members(original));
    // Self-assignment must not clear the bits before they are read.
    assigned = assigned;
    EXPECT_EQ(Members(assigned), Members(original));

    BitSet owned;
    ASSERT_TRUE(owned.Allocate(100));
    owned.SetRange(90, 10);
    BitSet ownedCopy(owned);
    EXPECT_NE(ownedCopy.Bytes(), owned.Bytes());
    ownedCopy.ClearRange(0, 100);
    EXPECT_EQ(owned.Count(), 10);
    BitSet ownedAssigned;
    ownedAssigned = owned;
    EXPECT_EQ(ownedAssigned.BitCount(), 100);
    EXPECT_EQ(Members(ownedAssigned), Members(owned));
    // An owning set takes over the size of its source, here none at all.
    ownedAssigned = BitSet();
    EXPECT_EQ(ownedAssigned.BitCount(), 0);

    // A BitSet copied from an inline set owns a copy of its 2048 bits.
    BitSet fromInline(original);
    EXPECT_TRUE(fromInline.OwnsStorage());
    EXPECT_EQ(fromInline.BitCount(), 2048);
    EXPECT_EQ(Members(fromInline), Members(original));

    // Assigning through a BitSet reference keeps the inline set's size and
    // storage: it takes the bits that fit and clears the rest.
    TriangleSet target;
    target.SetRange(1000, 10);
    const std::uint8_t* storage = target.Bytes();
    // The cast selects the assignment of BitSet. Source bits 90..99 arrive, and the target's
    // 1000..1009 are cleared although the source has only 100 bits.
    static_cast<BitSet&>(target) = owned;
    EXPECT_EQ(target.BitCount(), 2048);
    EXPECT_EQ(target.Bytes(), storage);
    EXPECT_FALSE(target.OwnsStorage());
    EXPECT_EQ(Members(target), Members(owned));
}
