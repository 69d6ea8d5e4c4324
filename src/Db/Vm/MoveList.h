#pragma once

#include "Rc/Pointer.h"

#include <map>
#include <string>

namespace Db::Vm {

class Expression;

// The reads to evaluate into registers before a node runs: the read's printed
// text (which names its register) to the node that computes it.
using MoveList = std::map<std::string, Rc::Pointer<Expression>>;

} // namespace Db::Vm
