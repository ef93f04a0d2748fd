#pragma once

// Sole owner of one object created with new; deletes it when replaced or destroyed.
template <typename T>
class CScopedPtr
{
public:
    CScopedPtr() = default;
    explicit CScopedPtr(T* object) : m_pObject(object) {}
    ~CScopedPtr() { delete m_pObject; }
    CScopedPtr(const CScopedPtr&) = delete;
    CScopedPtr& operator=(const CScopedPtr&) = delete;

    void reset(T* object = nullptr)
    {
        if (object == m_pObject)
            return;
        T* old = m_pObject;
        m_pObject = object;
        delete old;
    }

    T* get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    T* m_pObject = nullptr;
};
