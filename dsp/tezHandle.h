#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// Destroys an engine or component through the destroy function its factory pairs with
// it. Destroy is that function (taking T*& or T*), or the address of a variable that
// holds it, as the vector library's dispatched functions are.
template <typename T, auto Destroy = &T::DestroyInstance>
struct tezDestroyer
{
    void operator()(T* object) const
    {
        if constexpr (std::is_pointer_v<std::remove_pointer_t<decltype(Destroy)>>)
            (*Destroy)(object);
        else
            Destroy(object);
    }
};

// Sole owner of an object made by a CreateInstance function: destroyed through its
// DestroyInstance (or the Destroy given) when the handle goes.
//     tezHandle<CkaDENZResultIf> result;          // CkaDENZResultIf::DestroyInstance
//     tezHandle<CResampleBase, &ResampleDestroyInstance> resampler;
template <typename T, auto Destroy = &T::DestroyInstance>
using tezHandle = std::unique_ptr<T, tezDestroyer<T, Destroy>>;

// Fills a handle through a factory that answers a code and writes a raw pointer:
//     tezCreateInto(m_pDownbeat, &CDownbeat::CreateInstance, sampleRate, 1, mode)
// The old object goes first; the handle stays empty unless the factory answers 0,
// whose code is passed on.
template <typename T, auto Destroy, typename Factory, typename... Args>
int tezCreateInto(std::unique_ptr<T, tezDestroyer<T, Destroy>>& handle, Factory&& factory, Args&&... args)
{
    handle.reset();
    T* object = nullptr;
    const int status = factory(object, std::forward<Args>(args)...);
    if (status == 0)
        handle.reset(object);
    return status;
}
