// The walk of the entities' payload structs, the parsing of the fragments'
// specifiers and the text that names an entity.

#include "Legacy/LegacyFiles.h"
#include "Legacy/LegacyReport.h"
#include "Legacy/NameOrder.h"
#include "Legacy/StructSpecifiers.h"
#include "Legacy/cTempDB.h"
#include "Xtl/Format.h"

#include <utility>
#include <vector>

namespace {

using FieldSet = std::set<std::uint32_t>;

// A sink that keeps the messages of one struct's walk, so that every entity
// with that struct can report them.
class KeptMessages : public cDB2StatusLog {
public:
    // Has to be spelled out, because the deleted copy constructor below suppresses the implicit
    // default one that StructOutcome needs.
    KeptMessages() = default;
    KeptMessages(const KeptMessages&) = delete;
    KeptMessages& operator=(const KeptMessages&) = delete;

    void log(const Lang::String& text, std::int32_t level) override { m_messages.emplace_back(level, text); }
    void log(const char* text, std::int32_t level) override
    {
        // Null text is dropped, since no string can be built from it.
        if (text != nullptr)
            m_messages.emplace_back(level, text);
    }

    // Tells sink every kept message in order.
    void replay(cDB2StatusLog* sink) const
    {
        // The messages stay in place after being told, so the same walk can be replayed for the
        // next entity with that struct.
        for (const auto& [level, text] : m_messages)
            reportLegacy(sink, text, level);
    }

private:
    std::vector<std::pair<std::int32_t, Lang::String>> m_messages; // level and text, in order told
};

// Points a model's sink elsewhere for one scope.
class SinkSwap {
public:
    // Takes the pointer by reference, so that the model's own member changes and whatever the walk
    // reports through it lands in the replacement.
    SinkSwap(cDB2StatusLog*& sink, cDB2StatusLog* replacement)
        : m_sink(sink), m_saved(sink)
    {
        m_sink = replacement;
    }
    // Restoring in the destructor also covers an exception thrown by the walk. Otherwise the model
    // would go on pointing at a message list that is soon destroyed.
    ~SinkSwap() { m_sink = m_saved; }
    SinkSwap(const SinkSwap&) = delete;
    SinkSwap& operator=(const SinkSwap&) = delete;

private:
    cDB2StatusLog*& m_sink; // the model's sink
    cDB2StatusLog* m_saved; // what it pointed to before
};

// The outcome of walking one struct id from an empty set at depth 0.
struct StructOutcome {
    bool passed = false;   // validateStruct's result
    KeptMessages messages; // what the walk reported
};

const char* structName()
{
    return legacyDisplayNames[StructFile];
}

void reportStruct(cDB2StatusLog* sink, const Lang::String& text)
{
    reportLegacy(sink, text, LegacyLevel::error);
}

// Whether a stored value names a field of seen.
bool seenValue(const FieldSet& seen, std::int64_t value)
{
    // The range is tested before the cast, which would otherwise wrap: 4294967297 would become 1
    // and match field 1.
    return value >= 0 && value <= 0xFFFFFFFFll && seen.count(static_cast<std::uint32_t>(value)) > 0;
}

using SpecifierParser = bool (*)(const RowText&, std::uint32_t&, std::int32_t&, std::int64_t&, bool&);

// The shared check of condition and operation texts; kind is "optional" or
// "array".
bool checkParsedSpecifier(cDB2StatusLog* sink, const StructRow& fragment, const FieldSet& seen,
                          SpecifierParser parse, const char* kind)
{
    if (!isNonEmpty(fragment.specifierText)) {
        reportStruct(sink, Xtl::format("DB [%s] Missing %s specifier, struct ID %u", structName(), kind,
                                       fragment.structId));
        return false;
    }
    const char* text = fragment.specifierText->c_str();
    ParsedSpecifier parsed;
    if (!parse(fragment.specifierText, parsed.fieldId, parsed.op, parsed.value, parsed.valueIsField)) {
        reportStruct(sink, Xtl::format("DB [%s] Invalid %s specifier, struct ID %u, %s", structName(), kind,
                                       fragment.structId, text));
        return false;
    }
    bool result = true;
    // Lowers result instead of returning, so a specifier with two unknown fields gets both of them
    // reported.
    const auto unknown = [&](std::uint32_t fieldId) {
        reportStruct(sink, Xtl::format("DB [%s] Invalid %s specifier, struct ID %u, unknown field ID %u/%s",
                                       structName(), kind, fragment.structId, fieldId, text));
        result = false;
    };
    if (seen.count(parsed.fieldId) == 0)
        unknown(parsed.fieldId);
    // The value is looked up only when the parser marked it as a field ID; a plain number needs no
    // earlier field.
    if (parsed.valueIsField && !seenValue(seen, parsed.value))
        unknown(static_cast<std::uint32_t>(parsed.value));
    return result;
}

bool isStringLength(std::int32_t specifierKind)
{
    return specifierKind == StructRow::stringLength8 || specifierKind == StructRow::stringLength9 ||
           specifierKind == StructRow::stringLength10;
}

// Whether a string length specifier may sit on field: a plain value of type
// code 9 or 10, or of code 15 for any string length but kind 10.
bool holdsString(const FieldRow& field, std::int32_t specifierKind)
{
    // Fields of kind 1 or 2 carry an enum ID in type, as checkStructFields reads it, so the type
    // codes below mean something only for kind 0.
    if (field.kind != 0)
        return false;
    return field.type == 9 || field.type == 10 || (field.type == 15 && specifierKind != StructRow::stringLength10);
}

} // namespace

// Checks the struct and format specifier references of each DIAG entity and sets a bad one to -1,
// keeping the entity itself. Because the reference is gone afterwards, a second call no longer
// reports it.
bool cTempDB::checkEntities()
{
    bool result = true;
    std::map<std::uint32_t, StructOutcome> outcomes; // by struct id, walked once each
    for (auto& row : m_diagRows) {
        const auto& keyIds = row.first;
        auto& entity = row.second;
        // Deferred into a lambda because describeEntity searches the table and builds text, which
        // is needed only when an error is reported.
        const auto described = [&]() { return describeEntity(entity.name, keyIds, true); };
        if (entity.structId != -1) {
            // Only -1 stands for no struct. Another negative ID is cast and looked up like the
            // rest, -2 as 4294967294.
            const auto structId = static_cast<std::uint32_t>(entity.structId);
            // fresh is true for the first entity with this struct. Later ones reuse the stored
            // outcome without walking again.
            auto [found, fresh] = outcomes.try_emplace(structId);
            StructOutcome& outcome = found->second;
            if (fresh) {
                // The swap must end before the replay below. With the sink still pointing at
                // outcome.messages, the replay would append to the very list it is iterating over.
                const SinkSwap swap(m_pLog, &outcome.messages);
                // Starts empty for each struct, so fields seen under another entity's struct
                // cannot satisfy a specifier here.
                FieldSet seen;
                outcome.passed = validateStruct(structId, seen, 0);
            }
            // Replayed even when the struct passed, since a passing walk may have left warnings
            // about missing enums.
            outcome.messages.replay(m_pLog);
            if (!outcome.passed) {
                reportStruct(m_pLog, Xtl::format("DB [%s] Invalid struct %s, ID %d", structName(),
                                                 described().c_str(), entity.structId));
                entity.structId = -1;
                result = false;
            }
        }
        const auto held = [](const FormatSpecifierTable& table, std::int32_t id) {
            // Negative IDs are refused before the cast, so they cannot match a large unsigned key.
            return id >= 0 && table.count(static_cast<std::uint32_t>(id)) > 0;
        };
        if (entity.formatSpecifierId != -1 && !held(m_formatSpecifiers, entity.formatSpecifierId)) {
            reportStruct(m_pLog, Xtl::format("DB [%s] Invalid format specifier %s, ID %d\n", structName(),
                                             described().c_str(), entity.formatSpecifierId));
            entity.formatSpecifierId = -1;
            result = false;
        }
        if (entity.extFormatSpecifierId != -1 && !held(m_extFormatSpecifiers, entity.extFormatSpecifierId)) {
            reportStruct(m_pLog, Xtl::format("DB [%s] Invalid ex format specifier %s, ID %d\n", structName(),
                                             described().c_str(), entity.extFormatSpecifierId));
            entity.extFormatSpecifierId = -1;
            result = false;
        }
    }
    return result;
}

bool cTempDB::validateStruct(std::uint32_t structId, std::set<std::uint32_t>& seenFields, std::uint32_t depth)
{
    // Lives for one call only: the recorded passes hold just for the fields gathered in this
    // seenFields.
    PassedDepths passed;
    return walkStruct(structId, seenFields, depth, passed);
}

// Walks the fragments of a struct in key order, descending into nested structs, and stops at the
// first fragment that fails. seenFields grows along the way, so a specifier can refer only to
// fields that came earlier.
bool cTempDB::walkStruct(std::uint32_t structId, std::set<std::uint32_t>& seenFields, std::uint32_t depth,
                         PassedDepths& passed)
{
    // Depths 0 to 31 are allowed. A struct that contains itself is caught here once it reaches
    // depth 32.
    if (depth > 31) {
        reportStruct(m_pLog,
                     Xtl::format("DB [%s] Max depth exceeded, possible loop, struct ID %u", structName(), structId));
        return false;
    }
    const auto before = passed.find(structId);
    // A struct that passed at this depth or deeper would pass again, since seenFields only grows
    // and its nested structs stay within the limit. One that passed at depth 3 and turns up at 5
    // is walked again, because its inner structs now sit two levels deeper. Without the shortcut,
    // structs that each name the next one twice would double the work at every level.
    if (before != passed.end() && before->second >= depth)
        return true;
    auto fragment = m_structRows.lower_bound({structId, 0});
    // The run has to begin with fragment 0. A struct with only fragments 1 and 2 fails here, while
    // a gap further on is not noticed.
    if (fragment == m_structRows.end() || fragment->first != StructRow::Key{structId, 0}) {
        reportStruct(m_pLog, Xtl::format("DB [%s] Missing initial fragment, struct ID %u", structName(), structId));
        return false;
    }
    for (; fragment != m_structRows.end() && fragment->first.first == structId; ++fragment) {
        const StructRow& row = fragment->second;
        bool specifierPassed = true;
        // The specifier is checked before the element adds its fields, so a field cannot be its
        // own count unless it was seen before. The result is held back so that the element is
        // usually checked and reported too.
        switch (row.specifierKind) {
        case StructRow::countField:
        case StructRow::fieldDifference:
            specifierPassed = checkArrayAndModifierSpecifiers(row, seenFields);
            break;
        case StructRow::condition:
            specifierPassed = checkOptionalSpecifiers(row, seenFields);
            break;
        case StructRow::operation:
            specifierPassed = checkArraySpecifiers(row, seenFields);
            break;
        default:
            if (isStringLength(row.specifierKind)) {
                specifierPassed = checkArrayAndModifierSpecifiers(row, seenFields);
                const auto field = m_fieldRows.find(row.elementId);
                // An unknown field is passed over here, because checkStructFields reports it when
                // the element is a field.
                if (field != m_fieldRows.end() && !holdsString(field->second, row.specifierKind)) {
                    reportStruct(m_pLog, Xtl::format("DB [%s] Invalid string modifier, struct ID %u, ID %u",
                                                     structName(), row.structId, row.elementId));
                    // Leaves at once, so the element of this fragment is not checked and its field
                    // is not added to seenFields.
                    return false;
                }
            }
            break;
        }
        bool elementPassed = true;
        switch (row.elementKind) {
        case StructRow::fieldElement:
            elementPassed = checkStructFields(row.structId, row.elementId, seenFields);
            break;
        case StructRow::structElement:
            // The nested walk shares seenFields, so its fields can be named by later fragments of
            // the outer struct.
            elementPassed = walkStruct(row.elementId, seenFields, depth + 1, passed);
            break;
        case StructRow::lengthInBits:
        case StructRow::lengthInBytes:
            // The element ID of a pad is the ID of a field, which must have been seen already.
            if (seenFields.count(row.elementId) == 0) {
                reportStruct(m_pLog, Xtl::format("DB [%s] Invalid pad, struct ID %u, field ID %u", structName(),
                                                 row.structId, row.elementId));
                elementPassed = false;
            }
            break;
        default:
            break;
        }
        if (!specifierPassed || !elementPassed)
            return false;
    }
    // Recorded only after the last fragment, so a struct that failed or is still being walked
    // never counts as passed. try_emplace leaves an existing depth alone, hence the raise below: 3
    // followed by 5 ends as 5.
    std::uint32_t& deepest = passed.try_emplace(structId, depth).first->second;
    if (deepest < depth)
        deepest = depth;
    return true;
}

bool cTempDB::checkStructFields(std::uint32_t structId, std::uint32_t fieldId, std::set<std::uint32_t>& seenFields)
{
    const auto found = m_fieldRows.find(fieldId);
    if (found == m_fieldRows.end()) {
        reportStruct(m_pLog,
                     Xtl::format("DB [%s] Invalid field, struct ID %u, ID %u", structName(), structId, fieldId));
        return false;
    }
    seenFields.insert(fieldId);
    const FieldRow& field = found->second;
    // A missing enum is only a warning. The field already counts as seen and the struct can still
    // pass.
    if ((field.kind == 1 || field.kind == 2) && m_enums.count(field.type) == 0)
        reportLegacy(m_pLog,
                     Xtl::format("DB [%s] Invalid enumeration ID, field ID %u, enum ID %u",
                                 legacyDisplayNames[FieldFile], fieldId, field.type),
                     LegacyLevel::warning);
    return true;
}

bool cTempDB::checkOptionalSpecifiers(const StructRow& fragment, const std::set<std::uint32_t>& seenFields)
{
    // Differs from checkArraySpecifiers only in the parser and in the word used in the messages.
    return checkParsedSpecifier(m_pLog, fragment, seenFields, parseConditionSpecifier, "optional");
}

bool cTempDB::checkArraySpecifiers(const StructRow& fragment, const std::set<std::uint32_t>& seenFields)
{
    return checkParsedSpecifier(m_pLog, fragment, seenFields, parseOperationSpecifier, "array");
}

bool cTempDB::checkArrayAndModifierSpecifiers(const StructRow& fragment, const std::set<std::uint32_t>& seenFields)
{
    if (!isNonEmpty(fragment.specifierText)) {
        reportStruct(m_pLog, Xtl::format("DB [%s] Missing array specifier, struct ID %u", structName(),
                                         fragment.structId));
        return false;
    }
    const Lang::String& text = *fragment.specifierText;
    // A count or a string length names a single field, which must have been seen before this
    // fragment.
    if (fragment.specifierKind == StructRow::countField || isStringLength(fragment.specifierKind)) {
        const std::uint32_t fieldId = readSpecifierFieldId(text);
        if (seenFields.count(fieldId) > 0)
            return true;
        reportStruct(m_pLog, Xtl::format("DB [%s] Invalid modifier specifier, struct ID %u, ID %u", structName(),
                                         fragment.structId, fieldId));
        return false;
    }
    if (fragment.specifierKind != StructRow::fieldDifference)
        return true;
    const IdList ids = readFieldDifferenceIds(text);
    // Exactly two IDs are required, and testing that first keeps ids[0] and ids[1] below within
    // bounds.
    if (ids.size() != 2) {
        reportStruct(m_pLog, Xtl::format("DB [%s] Invalid array specifier, struct ID %u, %s", structName(),
                                         fragment.structId, text.c_str()));
        return false;
    }
    if (seenFields.count(ids[0]) > 0 && seenFields.count(ids[1]) > 0)
        return true;
    reportStruct(m_pLog, Xtl::format("DB [%s] Invalid array specifier, struct ID %u, IDs %u %u", structName(),
                                     fragment.structId, ids[0], ids[1]));
    return false;
}

// Parses the specifier texts once into tables under the fragments' keys. A text that does not
// parse simply gets no entry and no message, and the result is always true; the errors come from
// the struct walk. loadWithUserDatabases calls this after its last merge, so that merged fragments
// are covered.
bool cTempDB::resolveStructSpecifiers()
{
    // Emptied first: no entry may outlive a fragment whose kind or text changed.
    m_conditionSpecifiers.clear();
    m_operationSpecifiers.clear();
    m_specifierFieldPairs.clear();
    for (const auto& [key, fragment] : m_structRows) {
        if (!fragment.isValid() || !isNonEmpty(fragment.specifierText))
            continue;
        // Declared inside the loop, so nothing from one fragment's parse carries over to the next.
        ParsedSpecifier parsed;
        switch (fragment.specifierKind) {
        case StructRow::condition:
            if (parseConditionSpecifier(fragment.specifierText, parsed.fieldId, parsed.op, parsed.value,
                                        parsed.valueIsField))
                m_conditionSpecifiers[key] = parsed;
            break;
        case StructRow::operation:
            if (parseOperationSpecifier(fragment.specifierText, parsed.fieldId, parsed.op, parsed.value,
                                        parsed.valueIsField))
                m_operationSpecifiers[key] = parsed;
            break;
        case StructRow::fieldDifference: {
            const IdList ids = readFieldDifferenceIds(*fragment.specifierText);
            if (ids.size() == 2)
                m_specifierFieldPairs[key] = SpecifierFieldPair{ids[0], ids[1]};
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Builds the text that names an entity in messages, or an empty string when there is no name, no
// key or no matching row. The row supplies the type and the spelling of the name.
Lang::String cTempDB::describeEntity(const RowText& name, const IdList& keyIds, bool withKind) const
{
    if (!isNonEmpty(name) || keyIds.empty())
        return Lang::String();
    const DiagRow* found = nullptr;
    // Several rows may share the same key IDs, so the name, compared without case, selects among
    // them and the first match wins.
    for (auto [row, end] = m_diagRows.equal_range(keyIds); row != end && found == nullptr; ++row)
        if (row->second.name.has_value() && equalNoCase(row->second.name->c_str(), name->c_str()))
            found = &row->second;
    if (found == nullptr)
        return Lang::String();
    Lang::String text = "[";
    if (withKind)
        text += enumValueText(10004, found->type, false, false) + ", (";
    // Starts at 1, leaving the first key ID out of the text. Without the kind, key IDs 5, 4660, 2
    // on a row of type 5 named Foo give "[0x1234, 2] Foo"; on another type they give "[4660, 2]
    // Foo".
    for (std::size_t i = 1; i < keyIds.size(); ++i) {
        if (i > 1)
            text += ", ";
        text += Xtl::format(i == 1 && found->type == 5 ? "0x%X" : "%u", keyIds[i]);
    }
    if (withKind)
        text += ")";
    return text + "] " + *found->name;
}
