#pragma once

namespace Lang {

// Calls an operation on an argument when the guard leaves its scope, on the
// normal path and when an exception passes. The argument must outlive the guard.
template <class T>
class ScopeGuard {
public:
    using Operation = void (T::*)();

    ScopeGuard(T& argument, Operation operation) noexcept : m_argument(argument), m_operation(operation) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() { (m_argument.*m_operation)(); }

private:
    T& m_argument;         // what the operation is called on
    Operation m_operation; // called once, at scope exit
};

} // namespace Lang
