#pragma once
// Process-lifetime services: each is created with its default constructor on first use and
// lives until the process ends. The library runs on the main thread only, so there is no lock.
namespace LogicCpp
{

template<typename T>
class Singleton
{
public:
    static T* Instance()
    {
        if (s_Instance == nullptr)
            s_Instance = new T();
        return s_Instance;
    }

    // Tests start every case from a fresh service.
    static void ResetForTests()
    {
        delete s_Instance;
        s_Instance = nullptr;
    }

private:
    static inline T* s_Instance = nullptr;
};

} // namespace LogicCpp
