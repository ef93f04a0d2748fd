#pragma once

#include "chord_engine/CTBuffer.h"

#include <algorithm>
#include <cstring>

// A growable series of frames of a fixed number of values, each frame with a time stamp
// in seconds, plus an optional description of what the values mean (TimeSeriesInfo).
// Frames of dimension 1 are stored as the elements of a single row; otherwise frame i is
// row i. The series grows by the growth step whenever only one free frame is left, so
// after every append count <= capacity - 1. Used by one thread at a time.
template <typename T>
class CTimeSeries
{
public:
    // What the values of a frame mean; derived classes carry the details.
    class TimeSeriesInfo
    {
    public:
        virtual ~TimeSeriesInfo() = default;
    };

    CTimeSeries() = default;
    CTimeSeries(const CTimeSeries&) = delete;
    CTimeSeries& operator=(const CTimeSeries&) = delete;
    virtual ~CTimeSeries() { delete m_pInfo; }

    // Prepares room for numFrames frames of dimension values and forgets stored frames
    // (the info stays). growthStep frames are added whenever the series runs full.
    // Throws std::bad_alloc.
    void init(int numFrames, int dimension, int growthStep)
    {
        m_iCount = 0;
        m_iCapacity = 0;
        m_iDimension = 0;
        m_Data.initialize(dimension == 1 ? 1 : numFrames, dimension == 1 ? numFrames : dimension, true);
        m_TimeStamps.initialize(1, numFrames, true);
        m_iGrowthStep = growthStep;
        m_iCapacity = std::max(numFrames, 0);
        m_iDimension = dimension;
    }

    // Makes room for the next frame: when only one free frame is left (or none, for a
    // series prepared empty), the capacity grows by the growth step (at least 1). The
    // stored frames and time stamps are kept. Call before writing each frame.
    void grow()
    {
        if (m_iCount < m_iCapacity - 1)
            return;

        const int newCapacity = m_iCapacity + std::max(m_iGrowthStep, 1);
        const bool isScalar = m_iDimension == 1;

        // Frames of several values live one per row: keep the rows and add new ones, so
        // a long analysis does not copy everything it stored at every growth. Single
        // values and time stamps are one row each and are copied through the scratch
        // buffers, which are swapped in only once complete: a failed allocation leaves
        // the stored frames untouched.
        m_TimeScratch.initialize(1, newCapacity, true);
        copyTimeStamps(m_TimeStamps, m_TimeScratch, m_iCount);
        if (isScalar)
        {
            m_DataScratch.initialize(1, newCapacity, true);
            copyFrames(m_Data, m_DataScratch, m_iCount);
            m_Data.swap(m_DataScratch);
            m_DataScratch.initialize(0, 0, false);
        }
        else if (m_Data.getNumRows() == 0)
        {
            m_Data.initialize(newCapacity, m_iDimension, true);
        }
        else
        {
            m_Data.appendRows(newCapacity - m_Data.getNumRows(), true);
        }
        m_TimeStamps.swap(m_TimeScratch);
        m_TimeScratch.initialize(0, 0, false);

        m_iCapacity = newCapacity;
    }

    // Appends one frame of getDimension() values with its time stamp in seconds.
    void append(const T* values, float timeStampInS)
    {
        grow();
        std::memcpy(getFrame(m_iCount), values, sizeof(T) * static_cast<size_t>(m_iDimension));
        m_TimeStamps[0][m_iCount] = timeStampInS;
        ++m_iCount;
    }

    int getNumFrames() const { return m_iCount; }
    int getCapacity() const { return m_iCapacity; }
    int getDimension() const { return m_iDimension; }
    int getGrowthStep() const { return m_iGrowthStep; }

    // The getDimension() values of frame; the caller keeps frame < getCapacity().
    T* getFrame(int frame) { return m_iDimension == 1 ? m_Data[0] + frame : m_Data[frame]; }
    const T* getFrame(int frame) const { return m_iDimension == 1 ? m_Data[0] + frame : m_Data[frame]; }
    T getValue(int frame, int index) const { return getFrame(frame)[index]; }

    float getTimeStamp(int frame) const { return m_TimeStamps[0][frame]; }
    void setTimeStamp(int frame, float timeStampInS) { m_TimeStamps[0][frame] = timeStampInS; }

    // Sets the number of stored frames after the caller wrote them directly through
    // getFrame() and setTimeStamp(); count must stay below the capacity.
    void setNumFrames(int count) { m_iCount = count; }

    TimeSeriesInfo* getInfo() { return m_pInfo; }
    const TimeSeriesInfo* getInfo() const { return m_pInfo; }
    // Takes ownership of info (may be null) and deletes the previous one.
    void setInfo(TimeSeriesInfo* info)
    {
        if (info == m_pInfo)
            return;
        delete m_pInfo;
        m_pInfo = info;
    }

    // Raw storage, laid out as described above.
    CTBuffer<T>& getData() { return m_Data; }
    const CTBuffer<T>& getData() const { return m_Data; }
    CTBuffer<float>& getTimeStamps() { return m_TimeStamps; }
    const CTBuffer<float>& getTimeStamps() const { return m_TimeStamps; }

private:
    void copyFrames(const CTBuffer<T>& from, CTBuffer<T>& to, int numFrames) const
    {
        if (numFrames < 1)
            return;
        if (m_iDimension == 1)
            std::memcpy(to[0], from[0], sizeof(T) * static_cast<size_t>(numFrames));
        else
            for (int frame = 0; frame < numFrames; ++frame)
                std::memcpy(to[frame], from[frame], sizeof(T) * static_cast<size_t>(m_iDimension));
    }

    static void copyTimeStamps(const CTBuffer<float>& from, CTBuffer<float>& to, int numFrames)
    {
        if (numFrames > 0)
            std::memcpy(to[0], from[0], sizeof(float) * static_cast<size_t>(numFrames));
    }

    CTBuffer<T> m_Data;
    CTBuffer<float> m_TimeStamps;
    CTBuffer<T> m_DataScratch;
    CTBuffer<float> m_TimeScratch;
    int m_iGrowthStep = 0;
    int m_iCapacity = 0;
    int m_iCount = 0;
    int m_iDimension = 0;
    TimeSeriesInfo* m_pInfo = nullptr;
};
