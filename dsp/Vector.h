#pragma once

#include "dsp/tezAllocator.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

// A plain array of T: element count, data pointer and a flag that says whether this
// object allocated the data (and so frees it). Memory comes from tezAllocator (float
// vectors through tezfMalloc). Copies are deep: the copy owns its own data.
// Vector<T>::Section is a non-owning window into another vector's data.
template <typename T>
class Vector
{
    static_assert(std::is_trivially_copyable<T>::value, "Vector holds plain values only");

public:
    class Section;

    Vector() = default;

    // n elements, zero-filled unless zero is false.
    explicit Vector(int n, bool zero = true) { allocate(n, zero); }

    Vector(const Vector& other) { copyOf(other); }

    Vector(Vector&& other) noexcept { takeFrom(other); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other)
        {
            Vector copy(other);
            free();
            takeFrom(copy);
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other)
        {
            free();
            takeFrom(other);
        }
        return *this;
    }

    virtual ~Vector() { free(); }

    // Frees owned data, then owns n new elements (zero-filled when asked). n = 0 leaves
    // the vector empty. Throws std::bad_alloc.
    void allocate(int n, bool zero = true)
    {
        free();
        if (n < 0)
            throw std::invalid_argument("Vector::allocate: got n " + std::to_string(n) + ", but it can not be < 0");
        if (n == 0)
            return;
        data_ = allocateElements(n);
        count_ = n;
        ownsData_ = true;
        if (zero)
            std::memset(static_cast<void*>(data_), 0, sizeof(T) * static_cast<size_t>(n));
    }

    // Frees owned data (a window just lets go) and leaves the vector empty.
    void free()
    {
        if (ownsData_ && data_ != nullptr)
            freeElements(data_);
        data_ = nullptr;
        count_ = 0;
        ownsData_ = false;
    }

    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    bool ownsData() const { return ownsData_; }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T* getPointer() { return data_; }
    const T* getPointer() const { return data_; }

    T& operator[](int i)
    {
        assert(i >= 0 && i < count_);
        return data_[i];
    }
    const T& operator[](int i) const
    {
        assert(i >= 0 && i < count_);
        return data_[i];
    }

    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

    void fill(T value) { std::fill(begin(), end(), value); }
    void clear() { fill(T()); }

    // Copies min(size(), other.size()) values; returns that count.
    int copyFrom(const Vector& other)
    {
        const int n = std::min(count_, other.count_);
        if (n > 0)
            std::memmove(static_cast<void*>(data_), other.data_, sizeof(T) * static_cast<size_t>(n));
        return n;
    }

    // Window over elements start .. start + length - 1 of this vector's data.
    Section getSection(int start, int length) { return Section(*this, start, length); }
    const Section getSection(int start, int length) const { return Section(const_cast<Vector&>(*this), start, length); }

protected:
    // A non-owning view over existing data.
    Vector(T* data, int n) : data_(data), count_(n), ownsData_(false) {}

private:
    static T* allocateElements(int n)
    {
        if constexpr (std::is_same<T, float>::value)
            return tezfMalloc(n);
        else
        {
            if (n > INT_MAX / static_cast<int>(sizeof(T)))
                throw std::bad_alloc();
            return static_cast<T*>(tezAllocator::malloc(n * static_cast<int>(sizeof(T)), 8));
        }
    }

    static void freeElements(T* p)
    {
        if constexpr (std::is_same<T, float>::value)
            tezfFree(p);
        else
            tezAllocator::free(p);
    }

    void copyOf(const Vector& other)
    {
        if (other.count_ == 0)
            return;
        allocate(other.count_, false);
        std::memcpy(static_cast<void*>(data_), other.data_, sizeof(T) * static_cast<size_t>(count_));
    }

    void takeFrom(Vector& other) noexcept
    {
        data_ = other.data_;
        count_ = other.count_;
        ownsData_ = other.ownsData_;
        other.data_ = nullptr;
        other.count_ = 0;
        other.ownsData_ = false;
    }

    T* data_ = nullptr;
    int count_ = 0;
    bool ownsData_ = false;
};

// Never owns: it must not outlive the vector it looks into, and reallocating that
// vector invalidates it. Copying a section gives another window on the same data.
template <typename T>
class Vector<T>::Section : public Vector<T>
{
public:
    Section(Vector<T>& source, int start, int length) : Vector<T>(source.data() + start, length)
    {
        assert(start >= 0 && length >= 0 && start + length <= source.size());
    }

    Section(const Section& other) : Vector<T>(const_cast<T*>(other.data()), other.size()) {}
    Section& operator=(const Section&) = delete;

    ~Section() override = default;
};
