// Formulas compiled from formula text.

#include "Db/Schema/Formula.h"

#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/Database.h"
#include "Db/Vm/ExpressionReader.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <string>

namespace Db {

Rc::Pointer<Formula> Formula::compile(const char* text, const Rc::Pointer<Type>& type,
                                      const Rc::Pointer<TypeCache>& cache)
{
    const Rc::Pointer<Database> database(type ? type->getDatabase() : nullptr);
    Vm::ExpressionPointer expression;
    {
        Vm::ExpressionReader reader(database, cache, type);
        expression = reader.read(text);
        // A partial tree would be stored as another formula and taken for
        // the one written.
        if (expression && !reader.succeeded())
            LANG_THROW("Db::Formula::compile",
                       Lang::Exception("Failed to compile formula \"" + std::string(text != nullptr ? text : "") +
                                       "\""));
    }
    return fromExpression(database, expression);
}

} // namespace Db
