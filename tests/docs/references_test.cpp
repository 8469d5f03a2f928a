// The contributor documents (docs/ARCHITECTURE.md, docs/CONTRIBUTING.md) name
// files and code; a map that names a file that moved, or a function that was
// renamed, sends the next contributor the wrong way. Every path they give
// must exist in the tree, and every code name they quote (`Name`) must occur
// in the sources (the documents themselves left out).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// This file is tests/docs/references_test.cpp: the tree is two folders up.
fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every source, script and build file of the tree, docs/ and tests/docs/ left out.
std::string SourceText(const fs::path &root) {
    const std::vector<std::string> aFolders = {
        "cpu",  "chips", "machine", "video",   "devices", "media",   "rom",    "frontend", "tests",
        "fuzz", "bench", "demo",    "scripts", "lib",     "include", "python", "debug"};
    const std::vector<std::string> aExtensions = {".cpp", ".h",  ".c",  ".s",     ".inc", ".cfg",
                                                  ".txt", ".sh", ".py", ".cmake", ".md"};
    std::string sText = ReadFile(root / "CMakeLists.txt");
    for (const std::string &sFolder : aFolders) {
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / sFolder)) {
            // This test's own text would find every name it gives as an example.
            if (!entry.is_regular_file() || entry.path().parent_path() == root / "tests/docs")
                continue;
            const std::string sExtension = entry.path().extension().string();
            for (const std::string &s : aExtensions) {
                if (s == sExtension) sText += ReadFile(entry.path());
            }
        }
    }
    return sText;
}

// Paths written from the top of the tree ("machine/frame.cpp", "tests/rom/programs").
// A path that goes on with a placeholder ("fuzz/corpus/<name>_fuzz/") must
// have its folder up to the placeholder's parent.
std::vector<std::string> PathsIn(const std::string &sDoc) {
    static const std::regex kPath(
        "(cpu|chips|machine|video|devices|media|rom|frontend|demo|bench|fuzz|tests|scripts|docs|"
        "lib|"
        "include|python|debug)/"
        "[A-Za-z0-9_./-]*");
    std::vector<std::string> aPaths;
    for (std::sregex_iterator it(sDoc.begin(), sDoc.end(), kPath), end; it != end; ++it) {
        const size_t lAt = size_t(it->position());
        // Inside a longer path (build/fuzz/..., $PWD/tests/...) or a word: not ours.
        if (lAt > 0 && (isalnum(uint8_t(sDoc[lAt - 1])) || strchr("_/.$-", sDoc[lAt - 1])))
            continue;
        std::string sPath = it->str();
        while (!sPath.empty() && (sPath.back() == '.' || sPath.back() == '-')) sPath.pop_back();
        const size_t lEnd = lAt + size_t(it->length());
        if (lEnd < sDoc.size() && sDoc[lEnd] == '<') {
            if (!sPath.empty() && sPath.back() == '/') sPath.pop_back();
            sPath = fs::path(sPath).parent_path().string();
        }
        if (!sPath.empty()) aPaths.push_back(sPath);
    }
    return aPaths;
}

// Code names quoted in backticks: `Cartridge_Insert`, `AtariState::pSurface`,
// `Chip_Store<kAddress, kMask>`, `SafeFile_WriteAt`. Words and options
// (`-x`, `--full`, `sizeof`) are not code names: a name has an underscore
// or a capital after its first letter.
std::vector<std::string> CodeNamesIn(const std::string &sDoc) {
    static const std::regex kQuoted("`([^`\n]+)`");
    static const std::regex kName("[A-Za-z_][A-Za-z0-9_]*");
    const auto CodeLike = [](const std::string &s) {
        if (s.find('_') != std::string::npos) return true;
        for (size_t i = 1; i < s.size(); i++) {
            if (isupper(uint8_t(s[i]))) return true;
        }
        return false;
    };
    std::vector<std::string> aNames;
    for (std::sregex_iterator it(sDoc.begin(), sDoc.end(), kQuoted), end; it != end; ++it) {
        std::string sSpan = (*it)[1].str();
        if (sSpan.rfind("...", 0) == 0) sSpan = sSpan.substr(3);
        sSpan = sSpan.substr(0, sSpan.find_first_of("<("));
        // AtariState::pSurface, pContext->pAtari: each part is a name.
        for (const char *pSeparator : {"::", "->"}) {
            size_t l;
            while ((l = sSpan.find(pSeparator)) != std::string::npos) sSpan.replace(l, 2, " ");
        }
        std::istringstream parts(sSpan);
        std::vector<std::string> aParts;
        for (std::string sPart; parts >> sPart;) aParts.push_back(sPart);
        if (aParts.empty() || aParts.size() > 2) continue;  // code, not a name
        for (const std::string &sPart : aParts) {
            if (std::regex_match(sPart, kName) && CodeLike(sPart)) aNames.push_back(sPart);
        }
    }
    return aNames;
}

// The naming rules speak of patterns, not names.
bool IsPattern(const std::string &sName) { return sName == "Module_Function" || sName == "kName"; }

TEST(DocsReferences, EveryPathAndCodeNameExists) {
    const fs::path root = SourceRoot();
    const std::string sSources = SourceText(root);
    for (const char *pDoc : {"docs/ARCHITECTURE.md", "docs/CONTRIBUTING.md"}) {
        ASSERT_TRUE(fs::is_regular_file(root / pDoc)) << pDoc << " is missing";
        const std::string sDoc = ReadFile(root / pDoc);
        const std::vector<std::string> aPaths = PathsIn(sDoc);
        const std::vector<std::string> aNames = CodeNamesIn(sDoc);
        EXPECT_GT(aPaths.size(), 10u) << pDoc << ": the path pattern finds nothing";
        EXPECT_GT(aNames.size(), 10u) << pDoc << ": the name pattern finds nothing";
        for (const std::string &sPath : aPaths)
            EXPECT_TRUE(fs::exists(root / sPath))
                << pDoc << " names " << sPath << ", not in the tree";
        for (const std::string &sName : aNames) {
            if (IsPattern(sName)) continue;
            EXPECT_NE(sSources.find(sName), std::string::npos)
                << pDoc << " quotes `" << sName << "`, which no source has";
        }
    }
}

}  // namespace
