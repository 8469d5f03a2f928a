// The rules docs/CONTRIBUTING.md gives for where a file goes: one name per
// file in the whole tree, so that a name says which file it is, and media/
// (the file formats and safe writes, the library korvex-disk and the format
// fuzzers link alone) including nothing of the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// This file is tests/docs/layout_test.cpp: the tree is two folders up.
fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

bool IsCpp(const fs::path &path) { return path.extension() == ".cpp" || path.extension() == ".h"; }

// The C++ files of the tree, relative to its top.
std::vector<fs::path> CppFiles(const fs::path &root) {
    const std::vector<std::string> aFolders = {"cpu",     "chips", "machine", "video",
                                               "devices", "media", "rom",     "frontend",
                                               "tests",   "fuzz",  "bench",   "demo"};
    std::vector<fs::path> aFiles;
    for (const std::string &sFolder : aFolders) {
        if (!fs::is_directory(root / sFolder)) continue;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / sFolder)) {
            if (entry.is_regular_file() && IsCpp(entry.path()))
                aFiles.push_back(fs::relative(entry.path(), root));
        }
    }
    return aFiles;
}

// A name (the file's name without .cpp or .h) belongs to one folder: the
// header, the source and nothing else. A test, tests/<folder>/<name>_test.cpp,
// carries the name of what it tests and is left out.
TEST(TreeLayout, EachFileNameIsInOneFolder) {
    std::map<std::string, std::set<std::string>> folders;
    for (const fs::path &path : CppFiles(SourceRoot())) {
        const std::string sName = path.stem().string();
        if (sName.size() > 5 && sName.compare(sName.size() - 5, 5, "_test") == 0) continue;
        folders[sName].insert(path.parent_path().string());
    }
    ASSERT_FALSE(folders.empty());
    for (const auto &[sName, aFolders] : folders) {
        std::string sWhere;
        for (const std::string &s : aFolders) sWhere += " " + s + "/";
        EXPECT_EQ(aFolders.size(), 1u) << sName << " is a file name in" << sWhere;
    }
}

// media/ stands below the machine: its files include one another and the
// executable loader's bytes (rom/exe_loader.h), nothing of cpu/, chips/,
// machine/, video/, devices/ or the front ends.
TEST(TreeLayout, MediaIncludesNothingOfTheMachine) {
    const fs::path root = SourceRoot();
    ASSERT_TRUE(fs::is_directory(root / "media")) << "no media/ in " << root;
    size_t lFiles = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(root / "media")) {
        if (!IsCpp(entry.path())) continue;
        lFiles++;
        std::ifstream in(entry.path());
        std::string sLine;
        while (std::getline(in, sLine)) {
            const std::string kInclude = "#include \"";
            if (sLine.compare(0, kInclude.size(), kInclude) != 0) continue;
            const std::string sHeader =
                sLine.substr(kInclude.size(), sLine.find('"', kInclude.size()) - kInclude.size());
            EXPECT_TRUE(sHeader.compare(0, 6, "media/") == 0 || sHeader == "rom/exe_loader.h")
                << entry.path().filename().string() << " includes " << sHeader;
        }
    }
    EXPECT_GT(lFiles, 0u);
}

}  // namespace
