/*
 * Tests ComplexVector, which stores all real parts followed by all imaginary parts in one zeroed
 * buffer and exposes each element as a .first/.second pair. Helpers build vectors from literals
 * and read an element back as std::complex, so expectations compare against the standard type. The
 * tests cover layout and allocation, copy and move, sections, element-wise arithmetic, polar
 * operations, and copies that stop at the shorter length. They also cover conversion to and from
 * packed FFT spectra in both settings of the global tezReIdx switch, which SplitLayoutScope sets
 * and restores around a single test.
 */
#include "dsp/ComplexVector.h"
#include "dsp/CtezfFFT_If.h"
#include "dsp/tezVecLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
// Sizes the vector from the initializer list, then fills it by index.
Vector<float> makeVector(std::initializer_list<float> values)
{
    Vector<float> v(static_cast<int>(values.size()));
    int i = 0;
    for (float x : values)
        v[i++] = x;
    return v;
}

ComplexVector makeComplex(std::initializer_list<std::complex<float>> values)
{
    ComplexVector v(static_cast<int>(values.size()));
    int i = 0;
    for (auto z : values)
    {
        v[i].first = z.real();
        v[i].second = z.imag();
        ++i;
    }
    return v;
}

std::complex<float> at(const ComplexVector& v, int i)
{
    return { v[i].first, v[i].second };
}

// Switches the packed layout for one test and back.
struct SplitLayoutScope
{
    // tezReIdx is global. The destructor always restores the interleaved layout, so other tests
    // see interleaved as the layout in force.
    SplitLayoutScope() { tezReIdx = tezReIdxSeparate; }
    ~SplitLayoutScope() { tezReIdx = tezReIdxInterleaved; }
};
}

TEST(ComplexVector, StoresRealPartsThenImaginaryPartsInOneZeroedBuffer)
{
    ComplexVector v(3);
    EXPECT_EQ(v.size(), 3);
    // For size 3, the imaginary parts start three floats after the real parts, at offsets 3 to 5
    // of the same buffer.
    EXPECT_EQ(v.getImagPointer(), v.getRealPointer() + 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(at(v, i), std::complex<float>(0.0f, 0.0f));
    v.last().second = 5.0f;
    // The last element's imaginary part is element 2 in the second half, so it lands at offset 3 +
    // 2 = 5.
    EXPECT_EQ(v.getRealPointer()[5], 5.0f);
    v.clear();
    EXPECT_EQ(v.getImagPointer()[2], 0.0f);
    // A request above getMaxSize throws bad_alloc and leaves the vector empty, not holding its old
    // contents.
    EXPECT_THROW(v.allocate(ComplexVector::getMaxSize() + 1), std::bad_alloc);
    EXPECT_EQ(v.size(), 0);
}

TEST(ComplexVector, CopySharesDataAndOutlivesNothing)
{
    ComplexVector source = makeComplex({ { 1, 2 }, { 3, 4 } });
    {
        // Copy construction shares storage: the pointers are equal, a write through the copy shows
        // in source, and destroying the copy leaves source readable.
        ComplexVector copy(source);
        EXPECT_EQ(copy.getRealPointer(), source.getRealPointer());
        copy.first().first = 10.0f;
    }
    EXPECT_EQ(at(source, 0), std::complex<float>(10.0f, 2.0f)) << "the copy wrote through, and freed nothing";
    EXPECT_EQ(at(source, 1), std::complex<float>(3.0f, 4.0f));

    // Moving leaves the source with size 0.
    ComplexVector moved(std::move(source));
    EXPECT_EQ(source.size(), 0);
    EXPECT_EQ(at(moved, 1), std::complex<float>(3.0f, 4.0f));
}

TEST(ComplexVector, SectionViewsARunOfElements)
{
    ComplexVector v = makeComplex({ { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } });
    {
        // getSection(1, 2) views elements 1 and 2. Scaling it turns element 2 from (2,2) into
        // (4,4), while elements 0 and 3 are untouched.
        ComplexVector::Section s = v.getSection(1, 2);
        EXPECT_EQ(s.size(), 2);
        EXPECT_EQ(at(s, 0), std::complex<float>(1.0f, 1.0f));
        s.multiply(2.0f);
    }
    EXPECT_EQ(at(v, 0), std::complex<float>(0.0f, 0.0f));
    EXPECT_EQ(at(v, 2), std::complex<float>(4.0f, 4.0f));
    EXPECT_EQ(at(v, 3), std::complex<float>(3.0f, 3.0f));
}

TEST(ComplexVector, DotProductWithARealVector)
{
    ComplexVector ones(3);
    // fillWithExponential(0, 0) makes every element e^0 = 1, so the dot product is 1 + 2 + 3 = 6.
    ones.fillWithExponential(0.0f, 0.0f);
    EXPECT_EQ(ones.dotProduct(makeVector({ 1, 2, 3 })), std::complex<float>(6.0f, 0.0f));

    ComplexVector v = makeComplex({ { 1, -1 }, { 2, 0.5f }, { 7, 7 } });
    // Only the first two elements are used. The real part is 1·2 + 2·4 = 10 and the imaginary part
    // is -1·2 + 0.5·4 = 0.
    EXPECT_EQ(v.dotProduct(makeVector({ 2, 4 })), std::complex<float>(10.0f, 0.0f)) << "k = the shorter length";
}

TEST(ComplexVector, ShiftLeftAndInsert)
{
    ComplexVector v = makeComplex({ { 1, 1 }, { 2, 2 }, { 3, 3 } });
    // Every element moves down one place, the first drops out, and the new value goes last.
    v.shiftLeftAndInsert({ 4, -4 });
    EXPECT_EQ(at(v, 0), std::complex<float>(2, 2));
    EXPECT_EQ(at(v, 1), std::complex<float>(3, 3));
    EXPECT_EQ(at(v, 2), std::complex<float>(4, -4));
}

TEST(ComplexVector, ElementwiseArithmeticMatchesStdComplex)
{
    const std::vector<std::complex<float>> a { { 1, 2 }, { -3, 0.5f }, { 0, 0 }, { 2, -2 } };
    const std::vector<std::complex<float>> b { { 0.5f, -1 }, { 2, 3 }, { 1, 1 }, { 0, 0 } };
    auto fill = [](const std::vector<std::complex<float>>& values) {
        ComplexVector v(static_cast<int>(values.size()));
        for (int i = 0; i < v.size(); ++i)
        {
            v[i].first = values[static_cast<size_t>(i)].real();
            v[i].second = values[static_cast<size_t>(i)].imag();
        }
        return v;
    };
    ComplexVector vb = fill(b);
    // Each result starts as its own copy of a and is changed in place by vb.
    ComplexVector product = fill(a), quotient = fill(a), sum = fill(a), difference = fill(a);
    product.multiply(vb);
    quotient.divide(vb);
    sum.add(vb);
    difference.subtract(vb);
    for (int i = 0; i < 4; ++i)
    {
        const auto x = a[static_cast<size_t>(i)], y = b[static_cast<size_t>(i)];
        EXPECT_EQ(at(product, i), x * y);
        EXPECT_EQ(at(sum, i), x + y);
        EXPECT_EQ(at(difference, i), x - y);
        const auto expected = x / y;
        const auto actual = at(quotient, i);
        // Division by zero follows std::complex: infinities or NaN, not a crash.
        EXPECT_TRUE((std::isnan(expected.real()) && std::isnan(actual.real())) || expected.real() == actual.real())
            << i;
        EXPECT_TRUE((std::isnan(expected.imag()) && std::isnan(actual.imag())) || expected.imag() == actual.imag())
            << i;
    }
}

TEST(ComplexVector, ScalingByRealValues)
{
    ComplexVector v = makeComplex({ { 2, 4 }, { 6, 8 }, { 1, 1 } });
    // The real divisor has only two values, so element 2 stays (1,1). (2,4)/2 = (1,2) and (6,8)/4
    // = (1.5,2).
    v.divide(makeVector({ 2, 4 }));
    EXPECT_EQ(at(v, 0), std::complex<float>(1, 2)) << "division by a real vector divides";
    EXPECT_EQ(at(v, 1), std::complex<float>(1.5f, 2));
    EXPECT_EQ(at(v, 2), std::complex<float>(1, 1));
    // Element-wise real scaling: (1,2)·3 = (3,6), and element 2 (1,1)·10 = (10,10).
    v.multiply(makeVector({ 3, 2, 10 }));
    EXPECT_EQ(at(v, 0), std::complex<float>(3, 6));
    EXPECT_EQ(at(v, 2), std::complex<float>(10, 10));
    v.divide(2.0f);
    EXPECT_EQ(at(v, 0), std::complex<float>(1.5f, 3));
}

TEST(ComplexVector, PolarOperations)
{
    ComplexVector v = makeComplex({ { 3, 4 }, { 0, -2 }, { -1, 0 } });
    Vector<float> magnitudes(3), phases(3);
    // |3+4i| = 5 and |−2i| = 2. Phases follow atan2(imag, real), so −2i gives −π/2 and −1 gives π.
    v.calcAbs(magnitudes);
    v.calcPhases(phases);
    EXPECT_EQ(magnitudes[0], 5.0f);
    EXPECT_EQ(magnitudes[1], 2.0f);
    EXPECT_FLOAT_EQ(phases[0], std::atan2(4.0f, 3.0f));
    EXPECT_FLOAT_EQ(phases[1], -static_cast<float>(M_PI_2));
    EXPECT_FLOAT_EQ(phases[2], static_cast<float>(M_PI));

    ComplexVector rebuilt(3);
    rebuilt.setMagnitudeAndPhase(magnitudes, phases);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(rebuilt[i].first, v[i].first, 1e-6f);
        EXPECT_NEAR(rebuilt[i].second, v[i].second, 1e-6f);
    }

    // setMagnitude keeps each phase: (3,4) at magnitude 5 becomes (6,8) at magnitude 10.
    v.setMagnitude(10.0f);
    EXPECT_EQ(at(v, 0), std::complex<float>(6, 8));
    // setPhase keeps each magnitude: element 1, now (0,−10), becomes (10,0).
    v.setPhase(0.0f);
    EXPECT_EQ(at(v, 1), std::complex<float>(10, 0));
    v.addPhaseOffset(static_cast<float>(M_PI_2));
    EXPECT_NEAR(v[1].first, 0.0f, 1e-5f);
    EXPECT_NEAR(v[1].second, 10.0f, 1e-5f);

    ComplexVector turns(4);
    // The first argument is the step and the second the start: element i is e^{i(π + i·π/2)}.
    // Element 0 is −1, element 1 is at 3π/2 (imaginary −1), and element 3 is at 5π/2 (imaginary
    // 1).
    turns.fillWithExponential(static_cast<float>(M_PI_2), static_cast<float>(M_PI));
    EXPECT_NEAR(turns[0].first, -1.0f, 1e-6f);
    EXPECT_NEAR(turns[1].second, -1.0f, 1e-6f);
    EXPECT_NEAR(turns[3].second, 1.0f, 1e-6f);
}

TEST(ComplexVector, CopiesStopAtTheShorterVector)
{
    ComplexVector longer = makeComplex({ { 1, 1 }, { 2, 2 }, { 3, 3 } });
    ComplexVector shorter = makeComplex({ { 9, 9 } });
    // Only as many elements as the source holds are overwritten. Elements 1 and 2 keep (2,2) and
    // (3,3).
    longer.copyFrom(shorter);
    EXPECT_EQ(at(longer, 0), std::complex<float>(9, 9));
    EXPECT_EQ(at(longer, 1), std::complex<float>(2, 2));

    // Interleaved targets hold two floats per element: a target of 5 floats takes 2 pairs.
    Vector<float> interleaved(6);
    interleaved[4] = interleaved[5] = -1.0f;
    // The five-float section takes the pairs 9,9 and 2,2. Floats 4 and 5 keep their −1.
    Vector<float>::Section target = interleaved.getSection(0, 5);
    longer.copyInterleavedFormatTo(target);
    EXPECT_EQ(interleaved[0], 9.0f);
    EXPECT_EQ(interleaved[3], 2.0f);
    EXPECT_EQ(interleaved[4], -1.0f);
    EXPECT_EQ(interleaved[5], -1.0f);

    ComplexVector fromInterleaved(3);
    // Five floats hold two whole pairs, (1,2) and (3,4). The odd float is ignored and element 2
    // stays zero.
    fromInterleaved.copyInterleavedFormatFrom(makeVector({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(at(fromInterleaved, 1), std::complex<float>(3, 4));
    EXPECT_EQ(at(fromInterleaved, 2), std::complex<float>(0, 0));

    ComplexVector polar(3);
    // One magnitude limits the result to element 0, 2·e^{i0} = (2,0). Element 1 keeps its zero.
    polar.setMagnitudeAndPhase(makeVector({ 2 }), makeVector({ 0, 0, 0 }));
    EXPECT_EQ(at(polar, 0), std::complex<float>(2, 0));
    EXPECT_EQ(at(polar, 1), std::complex<float>(0, 0));

    Vector<float> re(2), im(4);
    // re takes the first two real parts. im takes all three imaginary parts, and its fourth slot
    // stays 0.
    longer.copyRealPartsTo(re);
    longer.copyImagPartsTo(im);
    EXPECT_EQ(re[1], 2.0f);
    EXPECT_EQ(im[2], 3.0f);
    EXPECT_EQ(im[3], 0.0f);
    // Each part is set up to its own source length: real only for element 0, imaginary for
    // elements 0 and 1. So element 1 becomes (2,8).
    longer.setRealAndImagParts(makeVector({ 7 }), makeVector({ 8, 8 }));
    EXPECT_EQ(at(longer, 0), std::complex<float>(7, 8));
    EXPECT_EQ(at(longer, 1), std::complex<float>(2, 8));
}

TEST(ComplexVector, FftOutputInTheSplitLayout)
{
    SplitLayoutScope split;
    // In the split layout for n = 8, floats 0 to 4 are the real parts of bins 0 to 4, and floats 5
    // to 7 are the imaginary parts of bins 1 to 3. Bins 0 and 4 get imaginary 0. The ninth float,
    // −99, must stay unread and unwritten.
    const float packed[] = { 1, 2, 3, 4, 5, 6, 7, 8, -99 };
    ComplexVector v(5);
    v.copyFftOutputFrom(packed, 8);
    const std::complex<float> expected[] = { { 1, 0 }, { 2, 6 }, { 3, 7 }, { 4, 8 }, { 5, 0 } };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(v, i), expected[i]) << i;
    float back[9];
    back[8] = -99.0f;
    // Packing back must give the same eight floats and leave back[8] at −99.
    v.copyIfftInputTo(back, 8);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back[i], packed[i]) << i;
}

TEST(ComplexVector, FftOutputOfThePortableTransform)
{
    const int n = 16;
    CtezfFFT_If* fft = nullptr;
    // A 16-point transform with no padding and no window, read back in the default interleaved
    // layout.
    ASSERT_EQ(tezfFFTCreateInstance(fft, n, 1, kFftWindowNone), 0);
    std::vector<float> x(n), packed(n);
    // Cosine at bin 3, half-amplitude sine at bin 5, and an offset of 0.25. This gives DC 0.25·16
    // = 4, bin 3 real 16/2 = 8, and bin 5 imaginary −0.5·8 = −0.25·16.
    for (int j = 0; j < n; ++j)
        x[static_cast<size_t>(j)] =
            static_cast<float>(std::cos(2.0 * M_PI * 3 * j / n) + 0.5 * std::sin(2.0 * M_PI * 5 * j / n) + 0.25);
    fft->tezfFFT(packed.data(), x.data());
    tezfFFTDestroyInstance(fft);

    ComplexVector bins(n / 2 + 1);
    bins.copyFftOutputFrom(packed.data(), n);
    EXPECT_NEAR(bins[0].first, 0.25f * n, 1e-4f);
    EXPECT_NEAR(bins[3].first, n / 2.0f, 1e-4f);
    EXPECT_NEAR(bins[5].second, -0.25f * n, 1e-4f);
    EXPECT_EQ(bins[0].second, 0.0f);
    EXPECT_EQ(bins[n / 2].second, 0.0f);
    // In the interleaved packing, the Nyquist bin's real part is stored in float 1.
    EXPECT_EQ(bins[n / 2].first, packed[1]);

    std::vector<float> back(n, 0.0f);
    bins.copyIfftInputTo(back.data(), n);
    // Unpacking and repacking must reproduce the transform output exactly.
    EXPECT_EQ(back, packed);
}
