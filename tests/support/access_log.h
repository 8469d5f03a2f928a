// A chip register that logs its accesses, for the processor tests that run
// the same code two ways (the fast paths against the plain step) and compare
// what each did to the registers, in order, at which cycle and PC.
#ifndef KORVEX_TESTS_SUPPORT_ACCESS_LOG_H
#define KORVEX_TESTS_SUPPORT_ACCESS_LOG_H

#include <cstdint>
#include <vector>

#include "cpu/6502.h"

namespace korvex_test {

// One call of LoggingAccess.
struct AccessRecord {
    uint16_t usAddress;
    int lValue;  // -1 for a read
    uint64_t llCycle;
    uint16_t usPC;
    bool operator==(const AccessRecord &) const = default;
};

// Where LoggingAccess appends its records; the test points it at the log of
// the run it starts next (null: nothing is logged).
extern std::vector<AccessRecord> *g_pAccessLog;

// An access function with side effects on both sides, like a register whose
// read side differs from its write side: a read advances the byte it returns
// by 3; a write latches the value in pWriteShadow and reads back as the value
// XOR $5A.
uint8_t *LoggingAccess(_6502_Context *pContext, uint8_t *pValue);

}  // namespace korvex_test

#endif
