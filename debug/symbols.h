// Symbols of the program being debugged: names for addresses and source
// lines, read from the files the assemblers and linkers write.
//
// Three kinds of file, told apart by their content, not their name:
// - ld65's label file (-Ln): "al 00C000 .start" lines;
// - ld65's debug information (--dbgfile): "version\tmajor=2,minor=0" first,
//   then records of which this reads seg, span, file, line, scope and sym:
//   labels with their size and scope, and the source file and line of each
//   byte range;
// - MADS's label table (-t): "Label table:" on its second line, then
//   "bank value name" lines (bank $FFF9-$FFFF marks a parameter, array,
//   struct or macro: not an address, left out).
// A file is untrusted input: every line is read within its bounds, numbers
// are checked to fit, and a line that is not understood is skipped (a file
// none of whose lines is understood is refused).
//
// Address expressions, everywhere an address is taken: $XXXX (hex), a
// decimal number, or a symbol name, each maybe followed by +N or -N (N in
// either notation).
#ifndef KORVEX_DEBUG_SYMBOLS_H
#define KORVEX_DEBUG_SYMBOLS_H

#include <cstdint>
#include <string>
#include <vector>

struct DebugSymbol {
    std::string sName;
    uint16_t usAddress = 0;
    uint32_t lSize = 0;     // a routine's bytes when the file says (a .proc's), else 0
    bool bRoutine = false;  // a routine's entry: a .proc, a C function, a top-level label
    bool bLocal = false;    // a label inside a scope (dbg) or a cheap local (@name)
};

struct DebugSourceLine {
    uint16_t usFirst = 0;  // first byte of the range
    uint32_t lSize = 0;    // bytes
    uint32_t lFile = 0;    // index into DebugSymbols::aFiles
    uint32_t lLine = 0;    // line number in the file
    bool bC = false;       // a C source line (else assembler)
};

struct DebugSymbols {
    std::vector<DebugSymbol> aSymbols;
    std::vector<DebugSourceLine> aLines;
    std::vector<std::string> aFiles;
};

// The kinds of file DebugSymbols_Parse tells apart.
enum DebugSymbolFileKind : uint8_t {
    kDebugSymbolsUnknown,
    kDebugSymbolsViceLabels,
    kDebugSymbolsLd65Debug,
    kDebugSymbolsMadsLabels
};
DebugSymbolFileKind DebugSymbols_Kind(const std::string &sText);

// Adds the symbols of one file's text. False (and *pError says why) when it
// is none of the three kinds or holds no symbol; nothing is added then.
bool DebugSymbols_Parse(DebugSymbols *pSymbols, const std::string &sText, std::string *pError);
// Reads the file (bounded, never blocking: media/input_file.h) and parses it.
bool DebugSymbols_Load(DebugSymbols *pSymbols, const char *pPath, std::string *pError);

// The symbol named sName (case-sensitive, then case-insensitive); null if none.
const DebugSymbol *DebugSymbols_Find(const DebugSymbols &symbols, const std::string &sName);
// The best name for exactly usAddress: a routine or a top-level label before
// a local one, never a linker symbol (__NAME__) when another is there.
const DebugSymbol *DebugSymbols_At(const DebugSymbols &symbols, uint16_t usAddress);
// "name" at a symbol's address, "name+N" within lMaxOffset bytes after the
// nearest label below it, else "" (no name).
std::string DebugSymbols_Describe(const DebugSymbols &symbols, uint16_t usAddress,
                                  uint32_t lMaxOffset = 255);
// The routine usAddress lies in: the nearest routine entry at or below it,
// unless its size is known and usAddress is past its end; null if none.
const DebugSymbol *DebugSymbols_RoutineOf(const DebugSymbols &symbols, uint16_t usAddress);
// The source line of the byte at usAddress (the smallest range holding it,
// C before assembler); null if none.
const DebugSourceLine *DebugSymbols_LineAt(const DebugSymbols &symbols, uint16_t usAddress);

// Parses an address expression (above). False with *pError saying why.
bool DebugSymbols_ParseAddress(const DebugSymbols &symbols, const std::string &sText,
                               uint16_t *pAddress, std::string *pError);
// A plain number, $hex or decimal, up to llMax. False when it is not one.
bool DebugSymbols_ParseNumber(const std::string &sText, uint64_t llMax, uint64_t *pValue);

#endif
