// The logging chip register of the processor tests (see access_log.h).
#include "support/access_log.h"

namespace korvex_test {

// Records an access, if a log is set, before it changes the memory byte, so a repeated or dropped
// access can show in the log and in later reads.
std::vector<AccessRecord> *g_pAccessLog = nullptr;

uint8_t *LoggingAccess(_6502_Context *pContext, uint8_t *pValue) {
    const uint16_t usAddress = pContext->usAddress;
    if (g_pAccessLog)
        g_pAccessLog->push_back(
            {usAddress, pValue ? *pValue : -1, pContext->llCycle, pContext->usPC});
    if (pValue) {
        pContext->pWriteShadow[usAddress] = *pValue;
        pContext->pMemory[usAddress] = uint8_t(*pValue ^ 0x5A);
    } else {
        // From $10, two reads give $13, then $16.
        pContext->pMemory[usAddress] = uint8_t(pContext->pMemory[usAddress] + 3);
    }
    return &pContext->pMemory[usAddress];
}

}  // namespace korvex_test
