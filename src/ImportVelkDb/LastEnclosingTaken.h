#pragma once

#include "Db/Schema/Type.h"
#include "Rc/Pointer.h"

#include <deque>

namespace ImportVelkDb {

// Takes the innermost enclosing type off the stack while it lives, and puts
// it back however the scope ends. REQUIRES: the stack is not empty.
class LastEnclosingTaken {
public:
    explicit LastEnclosingTaken(std::deque<Rc::Pointer<::Db::Type>>& stack) : m_stack(stack), m_type(stack.back())
    {
        m_stack.pop_back();
    }
    ~LastEnclosingTaken() { m_stack.push_back(m_type); }
    LastEnclosingTaken(const LastEnclosingTaken&) = delete;
    LastEnclosingTaken& operator=(const LastEnclosingTaken&) = delete;

    const Rc::Pointer<::Db::Type>& type() const noexcept { return m_type; }

private:
    std::deque<Rc::Pointer<::Db::Type>>& m_stack; // the enclosing types
    Rc::Pointer<::Db::Type> m_type;               // the type taken off
};

} // namespace ImportVelkDb
