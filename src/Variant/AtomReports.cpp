#include "Variant/AtomReports.h"

#include "Lang/Platform/Windows1252.h"
#include "Variant/AtomPrinters.h"
#include "Xtl/BasicOstringStream.h"

#include <ostream>

namespace Lang {

void invalidOperands(Atom&, const Atom&, const Atom&) noexcept {}

String operandReport(const String& heading, const Atom& first, const Atom& second)
{
    Xtl::BasicOstringStream<Platform::Windows1252> report;
    report << heading << "(";
    atomPrinters8[first.tableIndex()](report, first, 1);
    report << ", ";
    atomPrinters8[second.tableIndex()](report, second, 1);
    report << ")" << std::endl;
    return report.str();
}

String invalidPairReport(const char* operatorName, const Atom& first, const Atom& second)
{
    return operandReport(String("Invalid: ") + operatorName, first, second);
}

void invalidPair(const char* operatorName, Atom&, const Atom& first, const Atom& second)
{
    invalidPairReport(operatorName, first, second);
}

} // namespace Lang
