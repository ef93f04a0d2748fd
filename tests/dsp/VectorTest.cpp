/*
 * Tests Vector: allocation that zero-fills and is counted by tezAllocator, deep copies, moves that
 * pass on their storage, Sections that are non-owning windows writing through to their parent, and
 * copyFrom copying the shorter length.
 */
#include "dsp/Vector.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Vector, AllocateZeroFillsOwnsAndCountsBytes)
{
    // Bytes are measured as a difference, so allocations made elsewhere in the process do not
    // matter.
    const int64_t before = tezAllocator::getNumOfBytesAllocated();
    Vector<float> v;
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_FALSE(v.ownsData());

    // 10 floats add 40 bytes; the 3 ints below add 12 more, 52 in all.
    v.allocate(10, true);
    EXPECT_EQ(v.size(), 10);
    EXPECT_TRUE(v.ownsData());
    for (float x : v)
        EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(tezAllocator::getNumOfBytesAllocated() - before, 40);

    Vector<int> ints(3);
    EXPECT_EQ(tezAllocator::getNumOfBytesAllocated() - before, 52);
    EXPECT_EQ(ints[2], 0);

    // Size 0 gives up ownership, and a negative size throws std::invalid_argument.
    v.allocate(0);
    EXPECT_EQ(v.size(), 0);
    EXPECT_FALSE(v.ownsData());
    EXPECT_THROW(v.allocate(-1), std::invalid_argument);
}

TEST(Vector, CopiesAreDeepAndMovesTransferOwnership)
{
    Vector<float> a(4);
    a[0] = 1.0f;
    a[3] = 4.0f;
    Vector<float> b(a);
    b[0] = 9.0f;
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(b[3], 4.0f);
    EXPECT_TRUE(b.ownsData());

    Vector<float> c;
    c = a;
    // Assignment gives c its own storage.
    EXPECT_NE(c.data(), a.data());
    EXPECT_EQ(c[3], 4.0f);

    const float* storage = a.data();
    Vector<float> moved(std::move(a));
    EXPECT_EQ(moved.data(), storage);
    // The moved-from vector is left empty with a null pointer.
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(Vector, SectionIsANonOwningWindow)
{
    Vector<float> v(8);
    for (int i = 0; i < 8; ++i)
        v[i] = static_cast<float>(i);
    {
        // Window of 3 elements starting at index 2, so s[2] is v[4].
        Vector<float>::Section s = v.getSection(2, 3);
        EXPECT_EQ(s.size(), 3);
        EXPECT_FALSE(s.ownsData());
        EXPECT_EQ(s[0], 2.0f);
        s[2] = 40.0f;
        Vector<float>::Section copy(s);
        EXPECT_EQ(copy.data(), s.data());

        // A section passes wherever a vector is read, and a deep copy of it owns.
        const Vector<float>& asVector = s;
        Vector<float> owned(asVector);
        EXPECT_TRUE(owned.ownsData());
        EXPECT_EQ(owned[2], 40.0f);
    }
    EXPECT_EQ(v[4], 40.0f) << "the window wrote into the vector, and letting go freed nothing";
    EXPECT_EQ(v[7], 7.0f);
}

TEST(Vector, CopyFromCopiesTheShorterLength)
{
    Vector<float> longer(5), shorter(3);
    longer.fill(2.0f);
    // copyFrom copies min(source size, own size) elements and returns that count: 5 into 3 gives
    // 3.
    EXPECT_EQ(shorter.copyFrom(longer), 3);
    EXPECT_EQ(shorter[2], 2.0f);
    // clear zeroes the elements but keeps the size, so longer[3] still reads 0 after only three
    // elements are copied back.
    longer.clear();
    shorter.fill(1.0f);
    EXPECT_EQ(longer.copyFrom(shorter), 3);
    EXPECT_EQ(longer[2], 1.0f);
    EXPECT_EQ(longer[3], 0.0f);
}
