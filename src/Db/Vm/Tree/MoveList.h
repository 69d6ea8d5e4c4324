#pragma once

#include "Db/Vm/Tree/ReadKey.h"
#include "Rc/Pointer.h"

#include <map>

namespace Db::Vm {

class Expression;

// The reads to evaluate into registers before a node runs: the read (which
// names its register) to the node that computes it.
using MoveList = std::map<ReadKey, Rc::Pointer<Expression>>;

} // namespace Db::Vm
