// Process-wide holders of the game's plain managers. Main thread only; no locks.
#pragma once

#include "game/Global/GameLog.h"
#include "game/Global/TypeName.h"

#include <exception>
#include <memory>
#include <string>

// A manager created with its parameterless constructor on first use. Release drops it (callers
// must not keep the pointer across a Release); the next Get creates a new one.
template<class T>
class Singleton
{
public:
    // Null, with an error line naming T, when T cannot be created.
    static T* Get()
    {
        if (!s_Instance)
        {
            try
            {
                s_Instance = std::make_unique<T>();
            }
            catch (const std::exception& error)
            {
                GameLog(GameLogLevel::Error,
                        "cannot create the singleton " + TypeDisplayName(typeid(T)) + ": " + error.what());
            }
        }
        return s_Instance.get();
    }
    static T* Instance() { return Get(); }
    static T* Create() { return Get(); }
    static void Release() { s_Instance.reset(); }
    // Null when none was created (or it was released); creates nothing.
    static T* InstanceIfExists() { return s_Instance.get(); }

private:
    static inline std::unique_ptr<T> s_Instance;
};

// The holder of the bridge classes: the same life cycle with the names they are reached by.
template<class T>
class VqSingleton
{
public:
    static T* GetInstance()
    {
        CreateInstance();
        return s_Instance.get();
    }
    static T* Instance() { return GetInstance(); }
    static void CreateInstance()
    {
        if (!s_Instance)
            s_Instance = std::make_unique<T>();
    }
    static void DestroyInstance() { s_Instance.reset(); }
    // Null when none was created (or it was destroyed); creates nothing.
    static T* InstanceIfExists() { return s_Instance.get(); }

private:
    static inline std::unique_ptr<T> s_Instance;
};

template<class T1>
struct MutableTuple
{
    T1 Item1{};
};
