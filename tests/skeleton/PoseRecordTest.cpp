/*
 * Fills a pose record, writes it with ToBytes, compares chosen bytes with hand-written
 * little-endian doubles and reads the buffer back with FromBytes. A second test covers a name
 * field that has no terminator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "skeleton/PoseRecord.h"

TEST(PoseRecord, BytesAreNameThenOriginsThenAnglesAsLittleEndianDoubles)
{
    PoseRecord pose;
    pose.SetName("a name longer than fifteen");
    EXPECT_EQ(pose.Name(), "a name longer t");
    pose.boneOrigins[0][0] = 1.0;
    pose.boneOrigins[36][2] = -2.5;
    pose.boneAngles[0][1] = 0.5;
    std::vector<std::uint8_t> bytes(PoseRecord::kByteSize);
    // 16 name bytes plus origins and angles, each 37 bones * 3 doubles * 8 bytes = 888: 16 + 888 +
    // 888 = 1792.
    ASSERT_EQ(bytes.size(), 1792u);
    pose.ToBytes(bytes.data());

    EXPECT_EQ(std::memcmp(bytes.data(), "a name longer t\0", 16), 0);
    const std::uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes.data() + 16, one, 8), 0);
    const std::uint8_t minusTwoAndHalf[8] = {0, 0, 0, 0, 0, 0, 0x04, 0xC0};
    // Bone 36, component 2 is origin double 110, at byte 16 + 880 = 896, the last one before the
    // angles begin at 904.
    EXPECT_EQ(std::memcmp(bytes.data() + 16 + (36 * 3 + 2) * 8, minusTwoAndHalf, 8), 0);
    const std::uint8_t half[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes.data() + 16 + 37 * 24 + 8, half, 8), 0);

    PoseRecord back;
    back.FromBytes(bytes.data());
    EXPECT_EQ(back.Name(), pose.Name());
    EXPECT_EQ(std::memcmp(back.boneOrigins, pose.boneOrigins, sizeof pose.boneOrigins), 0);
    EXPECT_EQ(std::memcmp(back.boneAngles, pose.boneAngles, sizeof pose.boneAngles), 0);
}

TEST(PoseRecord, NameWithoutTerminatorStopsAtFifteen)
{
    // The last byte is the terminator's place even when a file put a
    // character there, so a name never exceeds what a record can store.
    PoseRecord pose;
    std::memset(pose.name, 'x', sizeof pose.name);
    EXPECT_EQ(pose.Name(), std::string(15, 'x'));
}
