/*
 * Stores bits in bytes that the set either owns on the heap or borrows from a derived object, and
 * searches, edits and combines them. A non-null pointer that is not owned marks the borrowed case,
 * which Allocate, Clear and assignment treat differently because that storage cannot be resized.
 * Range edits meet in WriteRange; run searches meet in FindRun, which alternates between NextSet
 * and NextClear. Counting and comparing work on whole bytes, so they depend on the spare bits of
 * the last byte staying clear.
 */
#include "mesh/BitSet.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr int kWordBytes = 8;

// Eight bytes starting at p as one word whose bit k is bit k of the set's
// bytes from p on (byte 0 least significant).
std::uint64_t LoadWord(const std::uint8_t* p)
{
    // memcpy allows p to be unaligned; the swap on big-endian machines keeps byte 0 lowest, so
    // countr_zero gives the first bit in set order.
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// Byte mask of bits from..to-1 within one byte (0 <= from < to <= 8).
std::uint8_t ByteMask(int from, int to)
{
    // The left shift drops the bits below from, the right shift those at to and above: 2 to 5
    // gives 0x3FC & 0x1F = 0x1C, bits 2, 3 and 4.
    return static_cast<std::uint8_t>((0xFFu << from) & (0xFFu >> (8 - to)));
}

}  // namespace

// Just records the pointer and sizes. InlineBitSet passes its array before that member is
// initialised, so anything written to the bytes here would be overwritten by its zeroing.
BitSet::BitSet(std::uint8_t* inlineStorage, int bitCount)
    : ownsStorage_(0), bits_(inlineStorage), byteCount_((bitCount + 7) / 8), bitCount_(bitCount)
{
}

BitSet::BitSet(const BitSet& other)
{
    if (other.bits_ != nullptr && Allocate(other.bitCount_))
        std::memcpy(bits_, other.bits_, static_cast<std::size_t>(byteCount_));
}

BitSet& BitSet::operator=(const BitSet& other)
{
    if (this == &other)
        return *this;
    if (HasInlineStorage()) {
        int shared = std::min(byteCount_, other.byteCount_);
        if (other.bits_ != nullptr && shared > 0)
            std::memcpy(bits_, other.bits_, static_cast<std::size_t>(shared));
        // Clears the bytes that the other set does not reach; an empty source clears them all.
        std::memset(bits_ + std::max(shared, 0), 0, static_cast<std::size_t>(byteCount_ - std::max(shared, 0)));
        ClearPadding();
        return *this;
    }
    if (other.bits_ == nullptr) {
        Release();
        return *this;
    }
    // A buffer of the same size is reused without a new allocation. It needs no clearing, since
    // the copy overwrites all of its bytes.
    if (bits_ == nullptr || bitCount_ != other.bitCount_) {
        if (!Allocate(other.bitCount_))
            return *this;
    }
    std::memcpy(bits_, other.bits_, static_cast<std::size_t>(byteCount_));
    return *this;
}

BitSet::~BitSet()
{
    Release();
}

void BitSet::Release()
{
    if (ownsStorage_ != 0)
        delete[] bits_;
    ownsStorage_ = 0;
    bits_ = nullptr;
    byteCount_ = 0;
    bitCount_ = 0;
}

void BitSet::ClearPadding()
{
    int used = bitCount_ & 7;
    // With 10 bits, used is 2 and the mask 0x03 keeps bits 8 and 9. A multiple of 8 must skip
    // this: its mask would be 0 and wipe a full byte, and a set of 0 bits has no last byte.
    if (used != 0)
        bits_[byteCount_ - 1] &= static_cast<std::uint8_t>((1u << used) - 1);
}

bool BitSet::Allocate(int n)
{
    if (n < 0 || HasInlineStorage())
        return false;
    // Adds in long long because n + 7 would overflow an int for n near its maximum.
    int bytes = static_cast<int>((static_cast<long long>(n) + 7) / 8);
    std::uint8_t* storage = nullptr;
    if (bytes > 0) {
        storage = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]();
        if (storage == nullptr)
            return false;
    }
    // The old storage goes only once the new one is there, so a failed allocation leaves the set
    // intact. For n = 0 the pointer stays null and unowned, which reads as empty rather than
    // inline.
    Release();
    ownsStorage_ = storage != nullptr ? 1 : 0;
    bits_ = storage;
    byteCount_ = bytes;
    bitCount_ = n;
    return true;
}

void BitSet::Clear()
{
    if (ownsStorage_ != 0)
        Release();
    else if (bits_ != nullptr)
        std::memset(bits_, 0, static_cast<std::size_t>(byteCount_));
}

void BitSet::SetRange(int first, int count)
{
    WriteRange(first, count, true);
}

void BitSet::ClearRange(int first, int count)
{
    WriteRange(first, count, false);
}

// Whole bytes are written in one step; the partial bytes at the two ends are
// masked.
void BitSet::WriteRange(int first, int count, bool set)
{
    if (count <= 0)
        return;
    long long begin = std::max<long long>(first, 0);
    // The end is summed in long long so that a large count cannot wrap before it is clipped to the
    // set.
    long long end = std::min<long long>(static_cast<long long>(first) + count, bitCount_);
    if (begin >= end)
        return;
    int lo = static_cast<int>(begin);
    int hi = static_cast<int>(end);  // exclusive
    int firstByte = lo >> 3;
    int lastByte = (hi - 1) >> 3;
    auto apply = [&](int byte, std::uint8_t mask) {
        if (set)
            bits_[byte] |= mask;
        else
            bits_[byte] &= static_cast<std::uint8_t>(~mask);
    };
    // A range within one byte needs both limits in a single mask; two end masks would also touch
    // bits outside it.
    if (firstByte == lastByte) {
        apply(firstByte, ByteMask(lo & 7, ((hi - 1) & 7) + 1));
        return;
    }
    // Bits 5 to 18 (first 5, count 14) take mask 0xE0 in byte 0, all of byte 1, and mask 0x07 in
    // byte 2.
    apply(firstByte, ByteMask(lo & 7, 8));
    if (lastByte > firstByte + 1)
        std::memset(bits_ + firstByte + 1, set ? 0xFF : 0x00, static_cast<std::size_t>(lastByte - firstByte - 1));
    apply(lastByte, ByteMask(0, ((hi - 1) & 7) + 1));
}

bool BitSet::Test(int i) const
{
    if (i < 0 || i >= bitCount_)
        return false;
    return (bits_[i >> 3] >> (i & 7)) & 1u;
}

// Skips whole zero words, then zero bytes, before looking inside a byte.
int BitSet::NextSet(int i) const
{
    if (i >= bitCount_)
        return bitCount_;
    int byte = i >> 3;
    // Hides the bits below i: for i = 13, byte 1 keeps its bits 5 to 7. The rest of the search can
    // then go by whole words and bytes. Callers pass i >= 0, as FindRun clamps its start.
    unsigned head = bits_[byte] & (0xFFu << (i & 7));
    if (head != 0)
        return std::min(byte * 8 + std::countr_zero(head), bitCount_);
    ++byte;
    for (; byte + kWordBytes <= byteCount_; byte += kWordBytes) {
        std::uint64_t word = LoadWord(bits_ + byte);
        if (word != 0)
            return std::min(byte * 8 + std::countr_zero(word), bitCount_);
    }
    for (; byte < byteCount_; ++byte) {
        if (bits_[byte] != 0)
            return std::min(byte * 8 + std::countr_zero(static_cast<unsigned>(bits_[byte])), bitCount_);
    }
    return bitCount_;
}

int BitSet::NextClear(int i) const
{
    if (i >= bitCount_)
        return bitCount_;
    int byte = i >> 3;
    // The final 0xFF matters: inverting sets the bits above bit 7 too, and a full byte would
    // otherwise seem to have a clear bit at position 8.
    unsigned head = ~static_cast<unsigned>(bits_[byte]) & (0xFFu << (i & 7)) & 0xFFu;
    if (head != 0)
        return std::min(byte * 8 + std::countr_zero(head), bitCount_);
    ++byte;
    for (; byte + kWordBytes <= byteCount_; byte += kWordBytes) {
        std::uint64_t word = ~LoadWord(bits_ + byte);
        if (word != 0)
            return std::min(byte * 8 + std::countr_zero(word), bitCount_);
    }
    // Spare bits look clear here, so the limit to bitCount_ is needed: with 10 bits all set, byte
    // 1 inverts to 0xFC and bit 2 gives 10, meaning none found.
    for (; byte < byteCount_; ++byte) {
        unsigned inverted = ~static_cast<unsigned>(bits_[byte]) & 0xFFu;
        if (inverted != 0)
            return std::min(byte * 8 + std::countr_zero(inverted), bitCount_);
    }
    return bitCount_;
}

// Jumps from run to run instead of testing each index. With bits 0, 1, 4, 5 and 6 set, a search
// for 3 set bits measures 0 to 2, goes on from 2, finds 4 to 7 and answers 4. If from lies inside
// a run, just the part from there on counts.
int BitSet::FindRun(int from, int length, bool set) const
{
    if (length < 1)
        return -1;
    int pos = std::max(from, 0);
    while (pos < bitCount_) {
        int start = set ? NextSet(pos) : NextClear(pos);
        // Gives up once the bits left are too few; subtracting avoids the overflow that start +
        // length could cause.
        if (start >= bitCount_ || bitCount_ - start < length)
            return -1;
        int end = set ? NextClear(start) : NextSet(start);
        if (end - start >= length)
            return start;
        pos = end;
    }
    return -1;
}

int BitSet::FindClearRun(int from, int length) const
{
    return FindRun(from, length, false);
}

int BitSet::FindSetRun(int from, int length) const
{
    return FindRun(from, length, true);
}

bool BitSet::CopyFrom(const BitSet& other)
{
    if (bits_ == nullptr || other.bits_ == nullptr || bitCount_ != other.bitCount_ ||
        byteCount_ != other.byteCount_)
        return false;
    if (this != &other)
        std::memcpy(bits_, other.bits_, static_cast<std::size_t>(byteCount_));
    return true;
}

int BitSet::Count() const
{
    int count = 0;
    int byte = 0;
    // Spare bits can be counted along with the rest because they are kept clear.
    for (; byte + kWordBytes <= byteCount_; byte += kWordBytes)
        count += std::popcount(LoadWord(bits_ + byte));
    for (; byte < byteCount_; ++byte)
        count += std::popcount(static_cast<unsigned>(bits_[byte]));
    return count;
}

bool BitSet::IsSubsetOf(const BitSet& other) const
{
    if (bitCount_ != other.bitCount_)
        return false;
    for (int byte = 0; byte < byteCount_; ++byte) {
        // A bit left after masking with the inverse belongs to this set but not to the other.
        if ((bits_[byte] & ~other.bits_[byte]) != 0)
            return false;
    }
    return true;
}

void BitSet::Subtract(const BitSet& other)
{
    if (bitCount_ != other.bitCount_)
        return;
    for (int byte = 0; byte < byteCount_; ++byte)
        bits_[byte] &= static_cast<std::uint8_t>(~other.bits_[byte]);
}

void BitSet::Union(const BitSet& other)
{
    if (bitCount_ != other.bitCount_)
        return;
    // Both sets have clear spare bits, so the result has them too and needs no ClearPadding.
    for (int byte = 0; byte < byteCount_; ++byte)
        bits_[byte] |= other.bits_[byte];
}

void BitSet::CopyFromBytes(const std::uint8_t* bytes)
{
    if (bytes == nullptr || bits_ == nullptr)
        return;
    // memmove permits a source that overlaps this set's own storage. Outside bytes may carry bits
    // past the bit count, hence the clearing that follows.
    std::memmove(bits_, bytes, static_cast<std::size_t>(byteCount_));
    ClearPadding();
}

void BitSet::CopyToBytes(std::uint8_t* bytes) const
{
    if (bytes == nullptr || bits_ == nullptr)
        return;
    std::memmove(bytes, bits_, static_cast<std::size_t>(byteCount_));
}
