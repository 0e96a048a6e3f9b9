// Class references: a value that names a class and creates an instance of it
// without arguments. The product hands lists of them (actions, pages, update
// tasks) to the core, which creates the objects when it needs them.
#pragma once

#include <functional>
#include <memory>

template <class Base>
struct TClassRef {
    const wchar_t* ClassName = nullptr;
    std::unique_ptr<Base> (*Factory)() = nullptr;

    std::unique_ptr<Base> Create() const { return Factory(); }
    explicit operator bool() const { return Factory != nullptr; }
    bool operator==(const TClassRef& other) const { return Factory == other.Factory; }
};

// The class reference of a concrete class with a parameterless constructor.
template <class Base, class Derived>
TClassRef<Base> ClassOf(const wchar_t* name) {
    return TClassRef<Base>{name, []() -> std::unique_ptr<Base> { return std::make_unique<Derived>(); }};
}

template <class Base>
using TClassCallback = std::function<void(const TClassRef<Base>&)>;
