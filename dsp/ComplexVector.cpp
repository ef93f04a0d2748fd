/*
 * Stores complex floats as two float arrays, real parts then imaginary parts, either in one
 * tezfMalloc buffer or as a view of arrays owned elsewhere, in which case ownedBuffer is null.
 * free() releases only an owned buffer, so views and moved-from objects let go without freeing
 * anything. Methods that take another vector work over the shorter of the two and leave the longer
 * one's extra elements alone. Bulk arithmetic goes to the tez vector routines, which are
 * dispatched once at start-up, while per-element products, quotients and polar conversions use
 * std::complex and <cmath>. The FFT copy methods translate between this layout and the packed real
 * spectrum whose layout tezReIdx selects.
 */
#include "dsp/ComplexVector.h"

#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
// The vector routines are dispatched once while the program starts.
[[maybe_unused]] const bool routinesDispatched = (tezVecLibDispatcher(-1), true);

// memmove rather than memcpy, because shiftLeftAndInsert passes ranges that overlap in all but one
// element, and copyFrom may be given two Sections of the same vector.
void copyFloats(float* dst, const float* src, int n)
{
    // n can be 0, for a one-element shift or an empty vector's count; nothing is touched then,
    // even when the pointers are null.
    if (n > 0)
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
}

// True when the FFT packs a spectrum as all real parts followed by all imaginary parts rather than
// as re, im pairs; both FFT copy methods choose their indices from this.
bool isSplitLayoutActive()
{
    return tezReIdx == tezReIdxSeparate;
}
}

ComplexVector::ComplexVector(int n)
{
    allocate(n);
}

ComplexVector::ComplexVector(const ComplexVector& other)
    : numElements(other.numElements), realParts(other.realParts), imagParts(other.imagParts)
{
}

ComplexVector::ComplexVector(ComplexVector&& other) noexcept
    : numElements(other.numElements), realParts(other.realParts), imagParts(other.imagParts),
      ownedBuffer(other.ownedBuffer)
{
    // The source is left empty with null pointers, so its destructor's free() releases nothing and
    // only this object owns the buffer.
    other.numElements = 0;
    other.realParts = other.imagParts = other.ownedBuffer = nullptr;
}

ComplexVector& ComplexVector::operator=(ComplexVector&& other) noexcept
{
    // Without this check a self-move would free the buffer and then copy back the nulled fields,
    // emptying the vector.
    if (this != &other)
    {
        free();
        numElements = other.numElements;
        realParts = other.realParts;
        imagParts = other.imagParts;
        ownedBuffer = other.ownedBuffer;
        other.numElements = 0;
        other.realParts = other.imagParts = other.ownedBuffer = nullptr;
    }
    return *this;
}

// ownedBuffer stays null, so free() and the destructor never release real or imag.
ComplexVector::ComplexVector(float* real, float* imag, int n) : numElements(n), realParts(real), imagParts(imag) {}

ComplexVector::~ComplexVector()
{
    free();
}

void ComplexVector::allocate(int n)
{
    // Freed before the checks, so a call that throws still leaves the vector empty rather than
    // holding its old contents.
    free();
    if (n < 0)
        throw std::invalid_argument("ComplexVector::allocate: got n " + std::to_string(n) + ", but it can not be < 0");
    // Checked before the buffer size 2 * n is formed, so that product stays within 2 *
    // getMaxSize().
    if (n > getMaxSize())
        throw std::bad_alloc();
    if (n == 0)
        return;
    // One zeroed buffer of 2n floats; for n = 3 the real parts are floats 0..2 and the imaginary
    // parts floats 3..5.
    ownedBuffer = tezfMalloc(2 * n);
    tezfSetZero(ownedBuffer, 2 * n);
    numElements = n;
    realParts = ownedBuffer;
    imagParts = ownedBuffer + n;
}

void ComplexVector::free()
{
    // A view or an empty vector has no owned buffer, so only the pointers are dropped and the
    // arrays it looked into keep their contents.
    if (ownedBuffer != nullptr)
        tezfFree(ownedBuffer);
    ownedBuffer = nullptr;
    realParts = imagParts = nullptr;
    numElements = 0;
}

void ComplexVector::clear()
{
    tezfSetZero(realParts, numElements);
    tezfSetZero(imagParts, numElements);
}

ComplexVector::ElementRef ComplexVector::operator[](int i)
{
    assert(i >= 0 && i < numElements);
    // The pair holds references into both arrays, so assigning through .first or .second changes
    // the stored element.
    return { realParts[i], imagParts[i] };
}

ComplexVector::ConstElementRef ComplexVector::operator[](int i) const
{
    assert(i >= 0 && i < numElements);
    return { realParts[i], imagParts[i] };
}

ComplexVector::Section ComplexVector::getSection(int start, int length)
{
    return Section(*this, start, length);
}

// The base is built as a view at offset start before the assert runs; writes through the section
// land in source's arrays.
ComplexVector::Section::Section(ComplexVector& source, int start, int length)
    : ComplexVector(source.getRealPointer() + start, source.getImagPointer() + start, length)
{
    assert(start >= 0 && length >= 0 && start + length <= source.size());
}

// Because copyFloats uses memmove, copying between overlapping Sections of one vector is well
// defined.
void ComplexVector::copyFrom(const ComplexVector& other)
{
    const int k = std::min(numElements, other.numElements);
    copyFloats(realParts, other.realParts, k);
    copyFloats(imagParts, other.imagParts, k);
}

void ComplexVector::copyRealPartsTo(Vector<float>& out) const
{
    copyFloats(out.data(), realParts, std::min(numElements, out.size()));
}

void ComplexVector::copyImagPartsTo(Vector<float>& out) const
{
    copyFloats(out.data(), imagParts, std::min(numElements, out.size()));
}

void ComplexVector::copyRealPartsFrom(const Vector<float>& in)
{
    copyFloats(realParts, in.data(), std::min(numElements, in.size()));
}

void ComplexVector::copyImagPartsFrom(const Vector<float>& in)
{
    copyFloats(imagParts, in.data(), std::min(numElements, in.size()));
}

void ComplexVector::setRealAndImagParts(const Vector<float>& re, const Vector<float>& im)
{
    copyRealPartsFrom(re);
    copyImagPartsFrom(im);
}

void ComplexVector::copyInterleavedFormatTo(Vector<float>& out) const
{
    // An odd out.size() leaves its last float unused: 7 floats with 5 elements gives k = 3 and
    // writes floats 0..5.
    const int k = std::min(numElements, out.size() / 2);
    float* dst = out.data();
    for (int i = 0; i < k; ++i)
    {
        dst[2 * i] = realParts[i];
        dst[2 * i + 1] = imagParts[i];
    }
}

void ComplexVector::copyInterleavedFormatFrom(const Vector<float>& in)
{
    const int k = std::min(numElements, in.size() / 2);
    const float* src = in.data();
    for (int i = 0; i < k; ++i)
    {
        realParts[i] = src[2 * i];
        imagParts[i] = src[2 * i + 1];
    }
}

// For fftLength 8 (half 4), the interleaved layout puts DC at packed[0], Nyquist at packed[1] and
// bin k at packed[2k], packed[2k + 1]; the split layout puts Nyquist at packed[4] and bin k at
// packed[k], packed[4 + k]. A 3-element vector takes bins 0..2 and never reads the Nyquist value.
void ComplexVector::copyFftOutputFrom(const float* packed, int fftLength)
{
    const int half = fftLength / 2;
    // An fftLength below 2 has no bins, and an empty vector has nowhere to put them.
    if (half < 1 || numElements < 1)
        return;
    const int bins = std::min(numElements, half + 1);
    const bool split = isSplitLayoutActive();
    for (int k = 0; k < bins; ++k)
    {
        if (k == 0 || k == half)
        {
            realParts[k] = k == 0 ? packed[0] : packed[split ? half : 1];
            imagParts[k] = 0.0f;
        }
        else
        {
            realParts[k] = packed[split ? k : 2 * k];
            imagParts[k] = packed[split ? half + k : 2 * k + 1];
        }
    }
}

// The imaginary parts of bins 0 and half have no slot and are dropped. When size() is at most
// half, the Nyquist slot is not written and keeps whatever packed held before.
void ComplexVector::copyIfftInputTo(float* packed, int fftLength) const
{
    const int half = fftLength / 2;
    if (half < 1 || numElements < 1)
        return;
    const int bins = std::min(numElements, half + 1);
    const bool split = isSplitLayoutActive();
    for (int k = 0; k < bins; ++k)
    {
        if (k == 0)
            packed[0] = realParts[0];
        else if (k == half)
            packed[split ? half : 1] = realParts[k];
        else
        {
            packed[split ? k : 2 * k] = realParts[k];
            packed[split ? half + k : 2 * k + 1] = imagParts[k];
        }
    }
}

void ComplexVector::multiply(float v)
{
    tezfRealMulC_I(realParts, v, numElements);
    tezfRealMulC_I(imagParts, v, numElements);
}

// Computes one reciprocal and multiplies by it, so each result may differ in the last bit from a
// true division by v.
void ComplexVector::divide(float v)
{
    multiply(1.0f / v);
}

void ComplexVector::multiply(const Vector<float>& v)
{
    const int k = std::min(numElements, v.size());
    tezfRealMul_I(realParts, v.data(), k);
    tezfRealMul_I(imagParts, v.data(), k);
}

void ComplexVector::divide(const Vector<float>& v)
{
    const int k = std::min(numElements, v.size());
    tezfRealDiv_I(realParts, v.data(), k);
    tezfRealDiv_I(imagParts, v.data(), k);
}

// Both factors are read before element i is written, so multiply(*this) squares each element.
void ComplexVector::multiply(const ComplexVector& other)
{
    const int k = std::min(numElements, other.numElements);
    for (int i = 0; i < k; ++i)
    {
        const auto product = std::complex<float>(realParts[i], imagParts[i])
                             * std::complex<float>(other.realParts[i], other.imagParts[i]);
        realParts[i] = product.real();
        imagParts[i] = product.imag();
    }
}

void ComplexVector::divide(const ComplexVector& other)
{
    const int k = std::min(numElements, other.numElements);
    for (int i = 0; i < k; ++i)
    {
        const auto quotient = std::complex<float>(realParts[i], imagParts[i])
                              / std::complex<float>(other.realParts[i], other.imagParts[i]);
        realParts[i] = quotient.real();
        imagParts[i] = quotient.imag();
    }
}

void ComplexVector::add(const ComplexVector& other)
{
    const int k = std::min(numElements, other.numElements);
    tezfRealAdd_I(realParts, other.realParts, k);
    tezfRealAdd_I(imagParts, other.imagParts, k);
}

void ComplexVector::subtract(const ComplexVector& other)
{
    const int k = std::min(numElements, other.numElements);
    tezfRealSub_I(realParts, other.realParts, k);
    tezfRealSub_I(imagParts, other.imagParts, k);
}

std::complex<float> ComplexVector::dotProduct(const Vector<float>& v) const
{
    const int k = std::min(numElements, v.size());
    float re = 0.0f, im = 0.0f;
    tezfRealDotProduct(realParts, v.data(), &re, k);
    tezfRealDotProduct(imagParts, v.data(), &im, k);
    return { re, im };
}

void ComplexVector::calcAbs(Vector<float>& out) const
{
    const int k = std::min(numElements, out.size());
    float* dst = out.data();
    for (int i = 0; i < k; ++i)
        dst[i] = std::sqrt(realParts[i] * realParts[i] + imagParts[i] * imagParts[i]);
}

void ComplexVector::calcPhases(Vector<float>& out) const
{
    const int k = std::min(numElements, out.size());
    float* dst = out.data();
    for (int i = 0; i < k; ++i)
        dst[i] = std::atan2(imagParts[i], realParts[i]);
}

void ComplexVector::setMagnitudeAndPhase(const Vector<float>& magnitudes, const Vector<float>& phases)
{
    // std::min over an initializer list takes the smallest of the three counts.
    const int k = std::min({ numElements, magnitudes.size(), phases.size() });
    for (int i = 0; i < k; ++i)
    {
        // Magnitude 2 with phase π/2 gives (0, 2), up to the rounding of cos.
        realParts[i] = magnitudes[i] * std::cos(phases[i]);
        imagParts[i] = magnitudes[i] * std::sin(phases[i]);
    }
}

// Each part is divided by the element's own magnitude: (3, 4) with m = 10 gives (6, 8).
void ComplexVector::setMagnitude(float m)
{
    for (int i = 0; i < numElements; ++i)
    {
        const float magnitude = std::sqrt(realParts[i] * realParts[i] + imagParts[i] * imagParts[i]);
        realParts[i] = realParts[i] * m / magnitude;
        imagParts[i] = imagParts[i] * m / magnitude;
    }
}

// Keeps each element's magnitude but gives every element the angle p: (3, 4) with p = 0 becomes
// (5, 0).
void ComplexVector::setPhase(float p)
{
    const float c = std::cos(p), s = std::sin(p);
    for (int i = 0; i < numElements; ++i)
    {
        const float magnitude = std::sqrt(realParts[i] * realParts[i] + imagParts[i] * imagParts[i]);
        realParts[i] = magnitude * c;
        imagParts[i] = magnitude * s;
    }
}

void ComplexVector::addPhaseOffset(float p)
{
    const float c = std::cos(p), s = std::sin(p);
    for (int i = 0; i < numElements; ++i)
    {
        // Both parts are saved first because each new part needs the old values of both: (1, 0)
        // with p = π/2 becomes (0, 1), up to rounding.
        const float re = realParts[i], im = imagParts[i];
        realParts[i] = re * c - im * s;
        imagParts[i] = re * s + im * c;
    }
}

void ComplexVector::fillWithExponential(float step, float start)
{
    for (int i = 0; i < numElements; ++i)
    {
        // The angle is computed from i each time rather than by adding step repeatedly, so
        // rounding does not accumulate along the vector.
        const float angle = start + static_cast<float>(i) * step;
        realParts[i] = std::cos(angle);
        imagParts[i] = std::sin(angle);
    }
}

void ComplexVector::shiftLeftAndInsert(std::complex<float> z)
{
    if (numElements < 1)
        return;
    // [a, b, c] with z becomes [b, c, z]; a one-element vector moves nothing and just stores z.
    copyFloats(realParts, realParts + 1, numElements - 1);
    copyFloats(imagParts, imagParts + 1, numElements - 1);
    realParts[numElements - 1] = z.real();
    imagParts[numElements - 1] = z.imag();
}
