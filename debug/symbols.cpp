// Symbol files: ld65's label file and debug information, MADS's label table.
// The formats are described in debug/symbols.h; every record is read within
// its line, every number checked against its range.
#include "debug/symbols.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

#include "media/input_file.h"

namespace {

// A symbol file larger than this is refused (a big cc65 program's debug
// file is a few MiB).
constexpr uint64_t kMostSymbolFileBytes = 64ull << 20;

// The views point into sText, which must outlive them. Lines end in LF or CR LF, and a blank line
// stays as an empty view, but a final newline adds no extra line: "a\r\n\r\nb\n" gives "a", "" and
// "b".
std::vector<std::string_view> Lines(const std::string &sText) {
    std::vector<std::string_view> aLines;
    std::string_view text(sText);
    size_t lStart = 0;
    while (lStart < text.size()) {
        size_t lEnd = text.find('\n', lStart);
        if (lEnd == std::string_view::npos) lEnd = text.size();
        std::string_view line = text.substr(lStart, lEnd - lStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        aLines.push_back(line);
        lStart = lEnd + 1;
    }
    return aLines;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Splits on runs of blanks (spaces and tabs).
std::vector<std::string_view> Words(std::string_view text) {
    // Blanks at either end give no empty word, so the parsers can judge a line by its word count:
    // " al  00C000 .start" is three words.
    std::vector<std::string_view> aWords;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
        size_t lStart = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') i++;
        if (i > lStart) aWords.push_back(text.substr(lStart, i - lStart));
    }
    return aWords;
}

// Digits only, without prefix, up to llMax inclusive. *pValue is written only on success, so a
// caller's value survives a refusal.
bool ParseHex(std::string_view text, uint64_t llMax, uint64_t *pValue) {
    // Sixteen hex digits are exactly 64 bits, so the sum below cannot wrap before it is compared
    // with llMax. Leading zeros count towards the sixteen.
    if (text.empty() || text.size() > 16) return false;
    uint64_t llValue = 0;
    for (char c : text) {
        int lDigit;
        if (c >= '0' && c <= '9')
            lDigit = c - '0';
        else if (c >= 'a' && c <= 'f')
            lDigit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            lDigit = c - 'A' + 10;
        else
            return false;
        llValue = llValue * 16 + uint64_t(lDigit);
        if (llValue > llMax) return false;
    }
    *pValue = llValue;
    return true;
}

bool ParseDecimal(std::string_view text, uint64_t llMax, uint64_t *pValue) {
    // The largest 19-digit number is below 2^64, so the sum cannot wrap; a 20-digit one could.
    if (text.empty() || text.size() > 19) return false;
    uint64_t llValue = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        llValue = llValue * 10 + uint64_t(c - '0');
        if (llValue > llMax) return false;
    }
    *pValue = llValue;
    return true;
}

// ld65's numbers: decimal, or 0x hex.
bool ParseLd65Number(std::string_view text, uint64_t *pValue) {
    // A bare "0x" is too short for the hex branch and fails as decimal at the 'x'. Either way the
    // value is held to 32 bits, so two of them can be added in 64 bits without overflow.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2), 0xFFFFFFFFull, pValue);
    return ParseDecimal(text, 0xFFFFFFFFull, pValue);
}

// More than four characters, so that something stands between the underscores: "__BSS_RUN__"
// matches, "____" does not.
bool IsLinkerSymbol(std::string_view name) {
    return name.size() > 4 && name.substr(0, 2) == "__" && name.substr(name.size() - 2) == "__";
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        // tolower is undefined for negative values other than EOF, which a plain char above 0x7F
        // may be; hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// --- ld65's label file --------------------------------------------------------

bool ParseViceLabels(const std::string &sText, DebugSymbols *pOut) {
    // Lines that do not fit are passed over and the result is always true; DebugSymbols_Parse
    // decides from the symbols collected whether the file was any use.
    for (std::string_view line : Lines(sText)) {
        std::vector<std::string_view> aWords = Words(line);
        if (aWords.size() != 3 || aWords[0] != "al") continue;
        std::string_view value = aWords[1];
        if (value.size() > 2 && value[1] == ':') value.remove_prefix(2);  // "C:1234"
        uint64_t llValue;
        // "00C000" gives $C000; "010000" is a valid number but does not fit usAddress, so its line
        // is skipped rather than cut down to $0000.
        if (!ParseHex(value, 0xFFFFFF, &llValue) || llValue > 0xFFFF) continue;
        std::string_view name = aWords[2];
        if (!name.empty() && name[0] == '.') name.remove_prefix(1);
        if (name.empty()) continue;
        DebugSymbol symbol;
        symbol.sName = std::string(name);
        symbol.usAddress = uint16_t(llValue);
        // Tested after the leading dot is gone, so ".@loop" is stored as "@loop" and counts as
        // local.
        symbol.bLocal = name[0] == '@';
        symbol.bRoutine = !symbol.bLocal && !IsLinkerSymbol(name);
        pOut->aSymbols.push_back(symbol);
    }
    return true;
}

// --- ld65's debug information ---------------------------------------------------

// One record: its type word and its key=value pairs (strings unquoted).
struct Ld65Record {
    // The type and the keys are views into the file's text, valid only while it lives. The values
    // are copies, because unquoting drops the escape characters.
    std::string_view type;
    std::vector<std::pair<std::string_view, std::string>> aFields;

    const std::string *Get(std::string_view key) const {
        // If a key is repeated, its first value counts.
        for (const auto &field : aFields)
            if (field.first == key) return &field.second;
        return nullptr;
    }
    bool Number(std::string_view key, uint64_t *pValue) const {
        const std::string *pText = Get(key);
        return pText != nullptr && ParseLd65Number(*pText, pValue);
    }
    // A list of ids joined with '+'.
    std::vector<uint64_t> List(std::string_view key) const {
        std::vector<uint64_t> aIds;
        const std::string *pText = Get(key);
        if (pText == nullptr) return aIds;
        std::string_view text(*pText);
        size_t lStart = 0;
        // The <= lets the piece after the last '+' be tried even when empty; the number parser
        // refuses it, so "3+7" and "3+7+" both give 3 and 7. An empty value gives an empty list.
        while (lStart <= text.size()) {
            size_t lEnd = text.find('+', lStart);
            if (lEnd == std::string_view::npos) lEnd = text.size();
            uint64_t llId;
            if (ParseLd65Number(text.substr(lStart, lEnd - lStart), &llId)) aIds.push_back(llId);
            lStart = lEnd + 1;
        }
        return aIds;
    }
};

// Takes "type<tab>key=value,key=value". A false return can leave *pRecord partly filled, so its
// fields may be used only after true.
bool ParseLd65Record(std::string_view line, Ld65Record *pRecord) {
    size_t lTab = line.find('\t');
    if (lTab == std::string_view::npos) return false;
    pRecord->type = line.substr(0, lTab);
    // The caller reuses one record for the whole file; without this, fields of the line before
    // would show through.
    pRecord->aFields.clear();
    size_t i = lTab + 1;
    while (i < line.size()) {
        size_t lEquals = line.find('=', i);
        if (lEquals == std::string_view::npos) return false;
        std::string_view key = line.substr(i, lEquals - i);
        i = lEquals + 1;
        std::string sValue;
        // Inside quotes a comma belongs to the value, so a file name may contain one; an unquoted
        // value ends at the first comma.
        if (i < line.size() && line[i] == '"') {
            i++;
            while (i < line.size() && line[i] != '"') {
                // The backslash is dropped and the character after it taken as it stands, so an
                // escaped quote does not end the string.
                if (line[i] == '\\' && i + 1 < line.size()) i++;
                sValue += line[i++];
            }
            if (i >= line.size()) return false;  // no closing quote
            i++;
        } else {
            while (i < line.size() && line[i] != ',') sValue += line[i++];
        }
        pRecord->aFields.emplace_back(key, std::move(sValue));
        if (i < line.size()) {
            // Only a comma may follow a closing quote; anything else makes the whole line invalid.
            if (line[i] != ',') return false;
            i++;
        }
    }
    return true;
}

// Works in two passes: the first gathers the records by id, the second joins symbols to scopes,
// and lines to files, spans and segments. That way a record may refer to an id that appears later
// in the file. A reference to an unknown id never stops the parse.
bool ParseLd65Debug(const std::string &sText, DebugSymbols *pOut) {
    struct Segment {
        uint64_t llStart;
    };
    struct Span {
        uint64_t llSegment, llStart, llSize;
    };
    struct Scope {
        std::string sName;
        uint64_t llParent;
        bool bHasParent;
        uint64_t llSymbol;
        bool bHasSymbol;
        uint64_t llSize;
    };
    struct Symbol {
        std::string sName;
        uint64_t llId, llScope, llValue;
    };
    struct Line {
        uint64_t llFile, llLine, llType;
        std::vector<uint64_t> aSpans;
    };
    std::map<uint64_t, Segment> segments;
    std::map<uint64_t, Span> spans;
    std::map<uint64_t, std::string> files;
    std::map<uint64_t, Scope> scopes;
    std::vector<Symbol> aSymbols;
    std::vector<Line> aLines;

    Ld65Record record;
    for (std::string_view line : Lines(sText)) {
        if (!ParseLd65Record(line, &record)) continue;
        uint64_t llId;
        if (!record.Number("id", &llId)) continue;
        if (record.type == "seg") {
            uint64_t llStart;
            // A repeated id replaces the earlier record, here and in the other maps.
            if (record.Number("start", &llStart)) segments[llId] = {llStart};
        } else if (record.type == "span") {
            Span span{};
            if (record.Number("seg", &span.llSegment) && record.Number("start", &span.llStart) &&
                record.Number("size", &span.llSize))
                spans[llId] = span;
        } else if (record.type == "file") {
            if (const std::string *pName = record.Get("name")) files[llId] = *pName;
        } else if (record.type == "scope") {
            Scope scope{};
            if (const std::string *pName = record.Get("name")) scope.sName = *pName;
            scope.bHasParent = record.Number("parent", &scope.llParent);
            scope.bHasSymbol = record.Number("sym", &scope.llSymbol);
            // Size 0 stands for unknown from here on, through to DebugSymbol::lSize.
            if (!record.Number("size", &scope.llSize)) scope.llSize = 0;
            scopes[llId] = scope;
        } else if (record.type == "sym") {
            const std::string *pType = record.Get("type");
            const std::string *pName = record.Get("name");
            Symbol symbol{};
            // Only labels with a name and a 16-bit value are kept. A sym record of another type is
            // no place in memory and would give misleading names to addresses.
            if (pType == nullptr || *pType != "lab" || pName == nullptr || pName->empty() ||
                !record.Number("val", &symbol.llValue) || symbol.llValue > 0xFFFF)
                continue;
            symbol.sName = *pName;
            if (!record.Number("scope", &symbol.llScope)) symbol.llScope = 0;
            symbol.llId = llId;
            aSymbols.push_back(symbol);
        } else if (record.type == "line") {
            Line entry{};
            if (!record.Number("file", &entry.llFile) || !record.Number("line", &entry.llLine))
                continue;
            if (!record.Number("type", &entry.llType)) entry.llType = 0;
            entry.aSpans = record.List("span");
            // A line without spans produced no bytes, so no address could lead to it.
            if (!entry.aSpans.empty()) aLines.push_back(std::move(entry));
        }
    }

    // A .proc's own label is in the scope around it (the module's), so it
    // is a routine, as long as the .proc; the labels inside are
    // "proc::name". (A plain label's size is only its line's bytes.)
    std::map<uint64_t, uint64_t> procSize;
    // Keyed by the id of the symbol that names the scope, so the loop below can give a label the
    // size of its .proc.
    for (const auto &entry : scopes)
        if (entry.second.bHasSymbol) procSize[entry.second.llSymbol] = entry.second.llSize;
    for (const Symbol &symbol : aSymbols) {
        DebugSymbol out;
        out.usAddress = uint16_t(symbol.llValue);
        auto proc = procSize.find(symbol.llId);
        out.lSize =
            proc == procSize.end() ? 0 : uint32_t(std::min<uint64_t>(proc->second, 0x10000));
        // The scope path: "proc::name" for a label inside a .proc.
        std::string sPath;
        auto it = scopes.find(symbol.llScope);
        // Top level means the outermost scope, the one without a parent, or a scope the file does
        // not define.
        bool bTopLevel = it == scopes.end() || !it->second.bHasParent;
        // Climbs to the outermost scope, whose own name is not added: "loop" in "inner" in "work"
        // becomes "work::inner::loop". The depth limit ends the walk when parent ids form a
        // circle.
        for (int lDepth = 0; it != scopes.end() && it->second.bHasParent && lDepth < 64; lDepth++) {
            sPath = it->second.sName + "::" + sPath;
            it = scopes.find(it->second.llParent);
        }
        out.sName = sPath + symbol.sName;
        out.bLocal = !bTopLevel;
        out.bRoutine = bTopLevel && !IsLinkerSymbol(symbol.sName);
        pOut->aSymbols.push_back(out);
    }
    for (const Line &entry : aLines) {
        if (entry.llType > 1) continue;  // macro expansions: the macro's own lines
        auto file = files.find(entry.llFile);
        if (file == files.end() || entry.llLine > 0xFFFFFFFFull) continue;
        uint32_t lFile = 0;
        // Files are matched by name, so two ids with the same name share one entry in aFiles.
        auto known = std::find(pOut->aFiles.begin(), pOut->aFiles.end(), file->second);
        if (known == pOut->aFiles.end()) {
            pOut->aFiles.push_back(file->second);
            lFile = uint32_t(pOut->aFiles.size() - 1);
        } else {
            lFile = uint32_t(known - pOut->aFiles.begin());
        }
        for (uint64_t llSpan : entry.aSpans) {
            auto span = spans.find(llSpan);
            if (span == spans.end()) continue;
            auto segment = segments.find(span->second.llSegment);
            if (segment == segments.end()) continue;
            // A span's start is relative to its segment: segment $2000 and span start $10 give
            // $2010.
            const uint64_t llFirst = segment->second.llStart + span->second.llStart;
            // An empty span holds no address, and one above 64 KiB cannot lie in the address
            // space. Only this span is dropped; the line's others still count.
            if (llFirst > 0xFFFF || span->second.llSize == 0 || span->second.llSize > 0x10000)
                continue;
            DebugSourceLine source;
            source.usFirst = uint16_t(llFirst);
            source.lSize = uint32_t(span->second.llSize);
            source.lFile = lFile;
            source.lLine = uint32_t(entry.llLine);
            source.bC = entry.llType == 1;
            pOut->aLines.push_back(source);
        }
    }
    return true;
}

// --- MADS's label table ---------------------------------------------------------

// TODO(verify): whether MADS separates the columns with tabs or spaces is
// not confirmed; any run of blanks is taken as a separator, so both read.

bool ParseMadsLabels(const std::string &sText, DebugSymbols *pOut) {
    // Nothing before the heading is read, so title lines cannot be taken for labels.
    bool bTable = false;
    for (std::string_view line : Lines(sText)) {
        if (!bTable) {
            bTable = Trim(line) == "Label table:";
            continue;
        }
        std::vector<std::string_view> aWords = Words(line);
        if (aWords.size() != 3) continue;
        uint64_t llBank, llValue;
        if (!ParseHex(aWords[0], 0xFFFF, &llBank) || !ParseHex(aWords[1], 0xFFFF, &llValue))
            continue;
        if (llBank >= 0xFFF9) continue;  // parameters, arrays, structs, macros: no address
        DebugSymbol symbol;
        symbol.sName = std::string(aWords[2]);
        symbol.usAddress = uint16_t(llValue);
        // A dot marks a name inside a scope, as in "work.loop", so such a label does not start a
        // routine.
        symbol.bLocal = symbol.sName.find('.') != std::string::npos;
        symbol.bRoutine = !symbol.bLocal;
        pOut->aSymbols.push_back(symbol);
    }
    return true;
}

// The names Describe and RoutineOf may give: labels, not linker symbols.
bool IsName(const DebugSymbol &symbol) { return !IsLinkerSymbol(symbol.sName); }

// Rank of a name at one address: lower is better.
int Rank(const DebugSymbol &symbol) {
    // The linker test comes first, because a name such as __X__ from a MADS table also has
    // bRoutine set and would otherwise rank best.
    if (!IsName(symbol)) return 3;
    if (symbol.bRoutine) return 0;
    return symbol.bLocal ? 2 : 1;
}

}  // namespace

DebugSymbolFileKind DebugSymbols_Kind(const std::string &sText) {
    // The start of the text is enough to tell the kind, so a large file is not split into lines
    // twice. The views in aLines point into this copy.
    const std::string sHead = sText.substr(0, 4096);
    std::vector<std::string_view> aLines = Lines(sHead);
    if (!aLines.empty() && aLines[0].substr(0, 14) == "version\tmajor=")
        return kDebugSymbolsLd65Debug;
    for (size_t i = 0; i < aLines.size() && i < 3; i++) {
        if (Trim(aLines[i]) == "Label table:") return kDebugSymbolsMadsLabels;
    }
    // The first line that is not blank decides; later lines are not tried. The test wants "al " at
    // the very start, without leading blanks.
    for (std::string_view line : aLines) {
        if (Trim(line).empty()) continue;
        return line.substr(0, 3) == "al " ? kDebugSymbolsViceLabels : kDebugSymbolsUnknown;
    }
    return kDebugSymbolsUnknown;
}

// May be called for several files in turn, each adding to the last. The file is parsed into a
// local set first, so an error return leaves *pSymbols as it was.
bool DebugSymbols_Parse(DebugSymbols *pSymbols, const std::string &sText, std::string *pError) {
    DebugSymbols read;
    switch (DebugSymbols_Kind(sText)) {
    case kDebugSymbolsViceLabels: ParseViceLabels(sText, &read); break;
    case kDebugSymbolsLd65Debug: ParseLd65Debug(sText, &read); break;
    case kDebugSymbolsMadsLabels: ParseMadsLabels(sText, &read); break;
    case kDebugSymbolsUnknown:
        *pError = "not a label file (ld65 -Ln, ld65 --dbgfile or MADS -t)";
        return false;
    }
    if (read.aSymbols.empty() && read.aLines.empty()) {
        *pError = "holds no symbol";
        return false;
    }
    // Names and file names are shown on a terminal: no control bytes.
    auto printable = [](std::string *pText) {
        for (char &c : *pText) {
            if (uint8_t(c) < 0x20 || c == 0x7F) c = '?';
        }
    };
    // Done before the comparison below: names already stored have had their control bytes
    // replaced, so a new one must be in the same form to be found equal.
    for (DebugSymbol &symbol : read.aSymbols) printable(&symbol.sName);
    for (std::string &sFile : read.aFiles) printable(&sFile);
    // The same symbol listed twice (ld65 lists exports and debug labels) once.
    for (const DebugSymbol &symbol : read.aSymbols) {
        bool bKnown = false;
        // The list grows inside this loop, so repeats within one file are caught as well as
        // repeats from an earlier one. Both name and address must agree; two names at one address
        // are both kept.
        for (DebugSymbol &old : pSymbols->aSymbols) {
            if (old.usAddress == symbol.usAddress && old.sName == symbol.sName) {
                // A label file gives no sizes, so debug information read after it fills them in. A
                // size already known is not overwritten.
                if (old.lSize == 0) old.lSize = symbol.lSize;
                bKnown = true;
                break;
            }
        }
        if (!bKnown) pSymbols->aSymbols.push_back(symbol);
    }
    // The new lines count their files from 0, so their indices move up by the number already
    // stored: with three files loaded, index 0 becomes 3. The base must be taken before the new
    // names are appended.
    const uint32_t lFileBase = uint32_t(pSymbols->aFiles.size());
    for (std::string &sFile : read.aFiles) pSymbols->aFiles.push_back(std::move(sFile));
    for (DebugSourceLine line : read.aLines) {
        line.lFile += lFileBase;
        pSymbols->aLines.push_back(line);
    }
    // DebugSymbols_At, DebugSymbols_Describe and DebugSymbols_RoutineOf search by halving and rely
    // on this order, so code that adds symbols elsewhere must sort again. Being stable, it keeps
    // symbols at one address in the order they were loaded.
    std::stable_sort(
        pSymbols->aSymbols.begin(), pSymbols->aSymbols.end(),
        [](const DebugSymbol &a, const DebugSymbol &b) { return a.usAddress < b.usAddress; });
    return true;
}

bool DebugSymbols_Load(DebugSymbols *pSymbols, const char *pPath, std::string *pError) {
    std::vector<uint8_t> aBytes;
    std::string sWhy;
    // sWhy carries the reason from either the reader or the parser, and the path is put in front
    // of it so that the message names the file.
    switch (Atari_ReadInputFile(pPath, kMostSymbolFileBytes, true, &aBytes, &sWhy)) {
    case kInputFileRead: break;
    case kInputFileMissing: *pError = Atari_QuoteForMessage(pPath) + ": not found"; return false;
    case kInputFileRefused: *pError = Atari_QuoteForMessage(pPath) + ": " + sWhy; return false;
    }
    std::string sText(aBytes.begin(), aBytes.end());
    if (!DebugSymbols_Parse(pSymbols, sText, &sWhy)) {
        *pError = Atari_QuoteForMessage(pPath) + ": " + sWhy;
        return false;
    }
    return true;
}

// Three passes over all symbols, each tried only when the one before found nothing, so an exact
// name beats a looser match elsewhere. Within a pass the lowest address wins. The pointer leads
// into aSymbols and is no longer valid once another file is parsed into the same set.
const DebugSymbol *DebugSymbols_Find(const DebugSymbols &symbols, const std::string &sName) {
    for (const DebugSymbol &symbol : symbols.aSymbols)
        if (symbol.sName == sName) return &symbol;
    for (const DebugSymbol &symbol : symbols.aSymbols)
        if (EqualNoCase(symbol.sName, sName)) return &symbol;
    // A label inside a scope by its own name ("loop" for "work::loop").
    for (const DebugSymbol &symbol : symbols.aSymbols) {
        // Here case matters again, and only the part after the last "::" is compared.
        const size_t lColons = symbol.sName.rfind("::");
        if (lColons != std::string::npos && symbol.sName.substr(lColons + 2) == sName)
            return &symbol;
    }
    return nullptr;
}

const DebugSymbol *DebugSymbols_At(const DebugSymbols &symbols, uint16_t usAddress) {
    // Finds the first symbol at the address; the others there follow directly, as the list is
    // sorted.
    auto it = std::lower_bound(
        symbols.aSymbols.begin(), symbols.aSymbols.end(), usAddress,
        [](const DebugSymbol &symbol, uint16_t usValue) { return symbol.usAddress < usValue; });
    const DebugSymbol *pBest = nullptr;
    for (; it != symbols.aSymbols.end() && it->usAddress == usAddress; ++it) {
        // Strictly less, so of two names with equal rank the one loaded first stays.
        if (pBest == nullptr || Rank(*it) < Rank(*pBest)) pBest = &*it;
    }
    return pBest;
}

std::string DebugSymbols_Describe(const DebugSymbols &symbols, uint16_t usAddress,
                                  uint32_t lMaxOffset) {
    // Gives the first symbol above the address, so stepping back once reaches the nearest one at
    // or below it.
    auto it = std::upper_bound(
        symbols.aSymbols.begin(), symbols.aSymbols.end(), usAddress,
        [](uint16_t usValue, const DebugSymbol &symbol) { return usValue < symbol.usAddress; });
    while (it != symbols.aSymbols.begin()) {
        --it;
        if (!IsName(*it)) continue;
        const uint32_t lOffset = uint32_t(usAddress - it->usAddress);
        if (lOffset > lMaxOffset) return "";
        // The walk stops at whichever name comes last at that address; this picks the best one
        // there. It cannot be null, since *it is itself at that address. With "main" at $2000,
        // $2005 gives "main+5", the offset in decimal.
        const DebugSymbol *pBest = DebugSymbols_At(symbols, it->usAddress);
        if (lOffset == 0) return pBest->sName;
        return pBest->sName + "+" + std::to_string(lOffset);
    }
    return "";
}

const DebugSymbol *DebugSymbols_RoutineOf(const DebugSymbols &symbols, uint16_t usAddress) {
    auto it = std::upper_bound(
        symbols.aSymbols.begin(), symbols.aSymbols.end(), usAddress,
        [](uint16_t usValue, const DebugSymbol &symbol) { return usValue < symbol.usAddress; });
    while (it != symbols.aSymbols.begin()) {
        --it;
        // Local labels and linker symbols from ld65 are stepped over, so an address behind a loop
        // label still belongs to the routine around it.
        if (!it->bRoutine) continue;
        // Past the end of a routine whose extent is known: in none.
        if (it->lSize != 0 && uint32_t(usAddress - it->usAddress) >= it->lSize) return nullptr;
        // With size 0 the routine reaches up to the next routine's entry. With size $20 at $2000,
        // $201F is inside and $2020 in no routine; earlier routines are not tried.
        return &*it;
    }
    return nullptr;
}

const DebugSourceLine *DebugSymbols_LineAt(const DebugSymbols &symbols, uint16_t usAddress) {
    const DebugSourceLine *pBest = nullptr;
    // aLines is not sorted and its ranges may overlap, so every entry is looked at.
    for (const DebugSourceLine &line : symbols.aLines) {
        // The 16-bit difference tests both ends at once: for a range from $2010, address $200F
        // gives $FFFF, which is past the end of a short range.
        if (uint32_t(uint16_t(usAddress - line.usFirst)) >= line.lSize) continue;
        // A C line replaces an assembler line whatever their sizes; size decides only between two
        // of the same kind, and the first one stays on a tie.
        if (pBest == nullptr || (line.bC && !pBest->bC) ||
            (line.bC == pBest->bC && line.lSize < pBest->lSize))
            pBest = &line;
    }
    return pBest;
}

bool DebugSymbols_ParseNumber(const std::string &sText, uint64_t llMax, uint64_t *pValue) {
    std::string_view text(sText);
    // A lone "$" leaves no digits and is refused. Hex needs a prefix: "10" is ten, "$10" and
    // "0x10" are sixteen.
    if (!text.empty() && text[0] == '$') return ParseHex(text.substr(1), llMax, pValue);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2), llMax, pValue);
    return ParseDecimal(text, llMax, pValue);
}

bool DebugSymbols_ParseAddress(const DebugSymbols &symbols, const std::string &sText,
                               uint16_t *pAddress, std::string *pError) {
    // The base and an optional +N / -N (the first sign after the first character).
    size_t lSign = sText.find_first_of("+-", 1);
    std::string sBase = sText.substr(0, lSign);
    int64_t llValue;
    uint64_t llNumber;
    if (sBase.empty()) {
        *pError = "no address";
        return false;
    }
    // Numbers are tried before names. Text that starts with a digit or '$' but is no number is
    // refused without a symbol lookup, while "C000" without '$' is looked up as a name.
    if (DebugSymbols_ParseNumber(sBase, 0xFFFF, &llNumber)) {
        llValue = int64_t(llNumber);
    } else if (sBase[0] == '$' || std::isdigit(static_cast<unsigned char>(sBase[0]))) {
        *pError = "not an address: " + sBase;
        return false;
    } else {
        const DebugSymbol *pSymbol = DebugSymbols_Find(symbols, sBase);
        if (pSymbol == nullptr) {
            *pError = "no symbol " + sBase;
            return false;
        }
        llValue = pSymbol->usAddress;
    }
    if (lSign != std::string::npos) {
        // All the text after the sign must be one number, so "main+1+2" fails on "1+2". The offset
        // can be hex too: with main at $2000, "main+$10" gives $2010.
        if (!DebugSymbols_ParseNumber(sText.substr(lSign + 1), 0xFFFF, &llNumber)) {
            *pError = "not an offset: " + sText.substr(lSign + 1);
            return false;
        }
        llValue += sText[lSign] == '+' ? int64_t(llNumber) : -int64_t(llNumber);
    }
    // The sum is signed and wider than an address so that both ends can be tested: "$0000-1" gives
    // -1 and "$FFFF+1" gives $10000, and both are refused instead of wrapping round.
    if (llValue < 0 || llValue > 0xFFFF) {
        *pError = "outside the address space: " + sText;
        return false;
    }
    *pAddress = uint16_t(llValue);
    return true;
}
