#pragma once

#include <QCoreApplication>
#include <memory>

namespace Corvel {

// Keeps the one object of a class that GetInstance makes on first use. The object is
// deleted by the application object's post routines, while the application still exists:
// sockets and other QObjects must not outlive it.
//
//     Thing* Thing::GetInstance() {
//         return AppSingleton<Thing>::Get([] { return new Thing; });
//     }
template <typename T>
class AppSingleton {
public:
    template <typename Make>
    static T* Get(Make make) {
        std::unique_ptr<T>& instance = slot();
        if (!instance) {
            instance.reset(make());
            qAddPostRoutine([] { slot().reset(); });
        }
        return instance.get();
    }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

}  // namespace Corvel
