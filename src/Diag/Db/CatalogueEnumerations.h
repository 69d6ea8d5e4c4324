#pragma once

// The bitmask enumerations of the diagnostic catalogue. Their names and values
// are stored in every diagnostic database as enumeration-value rows and in the
// flags of its records, so none may change. All three are 32 bits wide and
// unsigned: UNSUPPORTED is +2147483648 wherever it is widened.

#include <cstdint>

namespace Diag::Db {

// Marks of an entity (flags of EntityRecord). ENTITY_EXTERNAL is the absence
// of the other bits.
enum EntityFlags : std::uint32_t {
    ENTITY_EXTERNAL = 0,
    ENTITY_INTERNAL = 0x1,
    ENTITY_OBSOLETE = 0x2,
    ENTITY_RESERVED = 0x4,
    ENTITY_HAS_TIMING = 0x8,
};

// The groups a log item is filtered by (filter of LogInfoRecord). ALL is the
// empty mask.
enum LogInfoFilterFlags : std::uint32_t {
    ALL = 0,
    COMMON = 0x1,
    CDMA = 0x2,
    HDR = 0x4,
    WCDMA = 0x8,
    UMTS = 0x10,
    GSM = 0x20,
    GPRS = 0x40,
    DUNMEREL = 0x80,
    PPP = 0x100,
    GNSS = 0x200,
    SECURITY = 0x400,
    BLUETOOTH = 0x800,
    UTRAN = 0x1000,
    UMB = 0x2000,
    LTE = 0x4000,
    TOOL_GENERATED = 0x8000,
    TDSCDMA = 0x10000,
    EVENT = 0x8000000,
    SIGNALING = 0x10000000,
    DEBUGMSG = 0x20000000,
    UNSUPPORTED = 0x80000000,
};

// The state marks of a log item (state of LogInfoRecord). NONE is the empty
// mask.
enum LogInfoStateFlags : std::uint32_t {
    NONE = 0,
    MODE = 0x1,
    P_REV = 0x2,
    BANDCLASS = 0x4,
    MODEL = 0x8,
    G3PP_REV = 0x10,
};

} // namespace Diag::Db
