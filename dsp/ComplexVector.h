#pragma once

#include "dsp/Vector.h"

#include <complex>
#include <utility>

// An array of complex floats stored as two float arrays in one allocation: all real parts,
// then all imaginary parts. Copy construction is shallow (the copy shares the source's
// arrays and owns nothing), so a copy must not outlive its source. ComplexVector::Section
// is a non-owning view of a run of elements of another vector.
//
// Operations with another vector use k = min(size(), other's size) elements unless a
// comment says otherwise. Allocation failure throws std::bad_alloc.
class ComplexVector
{
public:
    class Section;

    using ElementRef = std::pair<float&, float&>;
    using ConstElementRef = std::pair<const float&, const float&>;

    ComplexVector() = default;
    explicit ComplexVector(int n);
    ComplexVector(const ComplexVector& other);
    ComplexVector(ComplexVector&& other) noexcept;
    ComplexVector& operator=(ComplexVector&& other) noexcept;
    ComplexVector& operator=(const ComplexVector&) = delete;
    virtual ~ComplexVector();

    // Largest supported element count.
    static int getMaxSize() { return 268435454; }

    // Frees an owned buffer, then owns n zeroed elements.
    void allocate(int n);
    // Releases an owned buffer (a view just lets go) and leaves the vector empty.
    void free();

    int size() const { return numElements; }
    // Zeroes both arrays.
    void clear();

    float* getRealPointer() { return realParts; }
    float* getImagPointer() { return imagParts; }
    const float* getRealPointer() const { return realParts; }
    const float* getImagPointer() const { return imagParts; }

    ElementRef operator[](int i);
    ConstElementRef operator[](int i) const;
    ElementRef first() { return (*this)[0]; }
    ElementRef last() { return (*this)[numElements - 1]; }

    Section getSection(int start, int length);

    void copyFrom(const ComplexVector& other);
    void copyRealPartsTo(Vector<float>& out) const;
    void copyImagPartsTo(Vector<float>& out) const;
    void copyRealPartsFrom(const Vector<float>& in);
    void copyImagPartsFrom(const Vector<float>& in);
    // k is taken per vector.
    void setRealAndImagParts(const Vector<float>& re, const Vector<float>& im);
    // re, im, re, im, ...: min(size(), out.size() / 2) pairs.
    void copyInterleavedFormatTo(Vector<float>& out) const;
    void copyInterleavedFormatFrom(const Vector<float>& in);

    // Bins 0 .. min(size() - 1, fftLength / 2) of a packed spectrum of fftLength floats in
    // the layout of the active FFT; the imaginary parts of DC and Nyquist become 0.
    void copyFftOutputFrom(const float* packed, int fftLength);
    // The reverse: writes those bins as a packed spectrum of fftLength floats.
    void copyIfftInputTo(float* packed, int fftLength) const;

    void multiply(float v);
    void divide(float v);
    // Both parts of element i times (or divided by) value i.
    void multiply(const Vector<float>& v);
    void divide(const Vector<float>& v);
    // Per element, with the semantics of std::complex<float> (infinities and NaN included).
    void multiply(const ComplexVector& other);
    void divide(const ComplexVector& other);
    void add(const ComplexVector& other);
    void subtract(const ComplexVector& other);

    // (sum re[i] v[i], sum im[i] v[i]) over k elements.
    std::complex<float> dotProduct(const Vector<float>& v) const;
    void calcAbs(Vector<float>& out) const;
    void calcPhases(Vector<float>& out) const;

    // Element i = mag[i] (cos phase[i], sin phase[i]) for min(size(), mag, phase) elements.
    void setMagnitudeAndPhase(const Vector<float>& magnitudes, const Vector<float>& phases);
    // Every element scaled to magnitude m; a zero element has no direction and becomes NaN.
    void setMagnitude(float m);
    void setPhase(float p);
    // Multiplies every element by (cos p, sin p).
    void addPhaseOffset(float p);
    // Element i = (cos(start + i step), sin(start + i step)).
    void fillWithExponential(float step, float start);
    // Drops element 0, moves the rest down by one and stores z as the last element.
    void shiftLeftAndInsert(std::complex<float> z);

protected:
    // A view over arrays owned elsewhere.
    ComplexVector(float* real, float* imag, int n);

private:
    int numElements = 0;
    float* realParts = nullptr;
    float* imagParts = nullptr;
    float* ownedBuffer = nullptr;
};

// Must not outlive the vector it looks into; reallocating that vector invalidates it.
class ComplexVector::Section : public ComplexVector
{
public:
    Section(ComplexVector& source, int start, int length);
    ~Section() override = default;
};
