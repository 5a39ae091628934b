#pragma once
// Bit sets over triangle or vertex indices. Bit i lives in bit i mod 8
// (least significant first) of byte i / 8. Bits past the bit count in the last
// byte are always kept clear, so counting and searching never see them.
//
// BitSet starts with no storage and 0 bits; Allocate gives it owned heap
// storage of any size. TriangleSet and VertexSet hold 2048 bits inline; they
// are distinct types so that triangle and vertex sets cannot be mixed up, but
// both are BitSets. All three are values: copying copies the bits.
//
// Iteration: for (int i = set.FindSetRun(0, 1); i >= 0; i = set.FindSetRun(i + 1, 1))
//
// Indices outside the set are answered safely: Test gives false, ranges are
// clipped to the set, searches start at 0 when given a negative start.

#include <cstdint>

class BitSet {
public:
    BitSet() = default;
    // A copy owns heap storage holding the same bits, whatever `other` is.
    BitSet(const BitSet& other);
    // An owned or empty set takes the size and bits of `other`. A set with
    // inline storage keeps its size: it takes the bits of `other` that fit and
    // clears the rest.
    BitSet& operator=(const BitSet& other);
    virtual ~BitSet();

    // Replaces the storage by owned storage of n bits, all clear. False when
    // n is negative or the memory cannot be had, and for inline sets, whose
    // storage is fixed; the set is then unchanged.
    bool Allocate(int n);
    // Owned storage is released (the set then has 0 bits); inline storage is
    // cleared.
    void Clear();
    void SetRange(int first, int count);
    void ClearRange(int first, int count);
    bool Test(int i) const;
    // Lowest index >= from that starts a run of `length` clear (set) bits lying
    // inside the set, or -1. A length below 1 finds nothing.
    int FindClearRun(int from, int length) const;
    int FindSetRun(int from, int length) const;
    // Copies all bits when both sets have storage of the same size; otherwise
    // answers false and leaves this set unchanged.
    bool CopyFrom(const BitSet& other);
    int Count() const;
    // True when the bit counts are equal and every member of this set is a
    // member of `other`.
    bool IsSubsetOf(const BitSet& other) const;
    // this = this and not other; nothing happens when the bit counts differ.
    void Subtract(const BitSet& other);
    // this = this or other; nothing happens when the bit counts differ.
    void Union(const BitSet& other);
    // Copies ByteCount() bytes in or out; a null pointer does nothing.
    void CopyFromBytes(const std::uint8_t* bytes);
    void CopyToBytes(std::uint8_t* bytes) const;

    int BitCount() const { return bitCount_; }
    int ByteCount() const { return byteCount_; }
    const std::uint8_t* Bytes() const { return bits_; }
    bool OwnsStorage() const { return ownsStorage_ != 0; }

protected:
    // For sets whose storage lives inside the derived object. The storage
    // must be zeroed by the derived class; it is never released here.
    BitSet(std::uint8_t* inlineStorage, int bitCount);

private:
    bool HasInlineStorage() const { return ownsStorage_ == 0 && bits_ != nullptr; }
    void Release();
    void ClearPadding();
    // First set (clear) bit at or after i, or bitCount_ when there is none.
    int NextSet(int i) const;
    int NextClear(int i) const;
    int FindRun(int from, int length, bool set) const;
    void WriteRange(int first, int count, bool set);

    int ownsStorage_ = 0;
    std::uint8_t* bits_ = nullptr;
    int byteCount_ = 0;
    int bitCount_ = 0;
};

// 2048 bits held inside the object; Tag makes each instantiation its own type.
template <typename Tag>
class InlineBitSet : public BitSet {
public:
    static constexpr int kBits = 2048;
    static constexpr int kBytes = kBits / 8;

    InlineBitSet() : BitSet(storage_, kBits) {}
    InlineBitSet(const InlineBitSet& other) : BitSet(storage_, kBits)
    {
        CopyFromBytes(other.storage_);
    }
    InlineBitSet& operator=(const InlineBitSet& other)
    {
        if (this != &other)
            CopyFromBytes(other.storage_);
        return *this;
    }
    ~InlineBitSet() override = default;

private:
    std::uint8_t storage_[kBytes] = {};
};

class TriangleSet : public InlineBitSet<TriangleSet> {};
class VertexSet : public InlineBitSet<VertexSet> {};
