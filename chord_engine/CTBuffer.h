#pragma once

#include "dsp/tezAllocator.h"
#include "dsp/tezVecLib.h"

#include <climits>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A matrix owned row by row: one aligned array per row from the vector library's
// allocator. Not copyable; initialize() replaces the whole content.
template <typename T>
class CTBuffer
{
public:
    CTBuffer() = default;
    CTBuffer(const CTBuffer&) = delete;
    CTBuffer& operator=(const CTBuffer&) = delete;
    virtual ~CTBuffer() { release(); }

    // Frees any previous rows, then allocates rows arrays of cols values each (zero-filled
    // when zero is true). Sizes below 1 leave the buffer empty. Throws std::bad_alloc and
    // then leaves the buffer empty.
    void initialize(int rows, int cols, bool zero)
    {
        release();
        if (rows < 1 || cols < 1)
            return;
        if (rows > INT_MAX / static_cast<int>(sizeof(T*)))
            throw std::bad_alloc();

        m_ppData = static_cast<T**>(tezAllocator::malloc(rows * static_cast<int>(sizeof(T*)), 8));
        std::memset(static_cast<void*>(m_ppData), 0, sizeof(T*) * static_cast<size_t>(rows));
        m_iNumRows = rows;
        m_iNumCols = cols;
        try
        {
            for (int row = 0; row < rows; ++row)
            {
                m_ppData[row] = allocateRow(cols);
                if (zero)
                    std::memset(static_cast<void*>(m_ppData[row]), 0, sizeof(T) * static_cast<size_t>(cols));
            }
        }
        catch (...)
        {
            release();
            throw;
        }
    }

    // Adds numNewRows rows of getNumCols() values (zero-filled when zero is true) and keeps
    // the existing rows where they are, so growing a long series costs only the new rows.
    // Throws std::bad_alloc and then leaves the buffer as it was.
    void appendRows(int numNewRows, bool zero)
    {
        if (numNewRows < 1 || m_iNumCols < 1)
            return;
        if (numNewRows > INT_MAX / static_cast<int>(sizeof(T*)) - m_iNumRows)
            throw std::bad_alloc();

        const int newNumRows = m_iNumRows + numNewRows;
        T** rows = static_cast<T**>(tezAllocator::malloc(newNumRows * static_cast<int>(sizeof(T*)), 8));
        std::memset(static_cast<void*>(rows), 0, sizeof(T*) * static_cast<size_t>(newNumRows));
        try
        {
            for (int row = m_iNumRows; row < newNumRows; ++row)
            {
                rows[row] = allocateRow(m_iNumCols);
                if (zero)
                    std::memset(static_cast<void*>(rows[row]), 0, sizeof(T) * static_cast<size_t>(m_iNumCols));
            }
        }
        catch (...)
        {
            for (int row = m_iNumRows; row < newNumRows; ++row)
                if (rows[row] != nullptr)
                    freeRow(rows[row]);
            tezAllocator::free(rows);
            throw;
        }

        if (m_iNumRows > 0)
            std::memcpy(static_cast<void*>(rows), m_ppData, sizeof(T*) * static_cast<size_t>(m_iNumRows));
        if (m_ppData != nullptr)
            tezAllocator::free(m_ppData);
        m_ppData = rows;
        m_iNumRows = newNumRows;
    }

    void swap(CTBuffer& other) noexcept
    {
        std::swap(m_ppData, other.m_ppData);
        std::swap(m_iNumRows, other.m_iNumRows);
        std::swap(m_iNumCols, other.m_iNumCols);
    }

    int getNumRows() const { return m_iNumRows; }
    int getNumCols() const { return m_iNumCols; }

    // Row pointers; the caller keeps row < getNumRows().
    T* operator[](int row) { return m_ppData[row]; }
    const T* operator[](int row) const { return m_ppData[row]; }
    T** getRows() { return m_ppData; }

private:
    static T* allocateRow(int cols)
    {
        if constexpr (std::is_same<T, float>::value)
            return tezfMalloc(cols);
        else
        {
            if (cols > INT_MAX / static_cast<int>(sizeof(T)))
                throw std::bad_alloc();
            return static_cast<T*>(tezAllocator::malloc(cols * static_cast<int>(sizeof(T)), 8));
        }
    }

    static void freeRow(T* row)
    {
        if constexpr (std::is_same<T, float>::value)
            tezfFree(row);
        else
            tezAllocator::free(row);
    }

    void release()
    {
        if (m_ppData != nullptr)
        {
            for (int row = 0; row < m_iNumRows; ++row)
                if (m_ppData[row] != nullptr)
                    freeRow(m_ppData[row]);
            tezAllocator::free(m_ppData);
        }
        m_ppData = nullptr;
        m_iNumRows = 0;
        m_iNumCols = 0;
    }

    T** m_ppData = nullptr;
    int m_iNumRows = 0;
    int m_iNumCols = 0;
};
