// The layers docs/ARCHITECTURE.md draws hold in the tree: a chip includes no
// header of the machine, the renderer or the host devices, and no include
// goes round a circle, neither between files nor between components (a
// .cpp with the .h of the same name). A circle means two parts that cannot
// be understood, changed or built one without the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// This file is tests/docs/layers_test.cpp: the tree is two folders up.
fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

// Every quoted include of every source of the tree that names a file of the
// tree, by including file ("chips/pokey.cpp" -> {"chips/atari_state.h", ...}).
std::map<std::string, std::set<std::string>> IncludeGraph() {
    const fs::path root = SourceRoot();
    static const std::regex kInclude("^\\s*#\\s*include\\s+\"([^\"]+)\"");
    std::map<std::string, std::set<std::string>> graph;
    for (const char *pFolder : {"cpu", "chips", "machine", "debug", "frontend", "rom", "bench",
                                "demo", "fuzz", "tests"}) {
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / pFolder)) {
            const std::string sExtension = entry.path().extension().string();
            if (!entry.is_regular_file() || (sExtension != ".cpp" && sExtension != ".h")) continue;
            const std::string sFile = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string sLine;
            std::smatch match;
            graph[sFile];
            while (std::getline(in, sLine)) {
                if (std::regex_search(sLine, match, kInclude) && fs::exists(root / match[1].str()))
                    graph[sFile].insert(match[1].str());
            }
        }
    }
    return graph;
}

std::string Stem(const std::string &sFile) { return sFile.substr(0, sFile.rfind('.')); }

// A node of graph on a circle, with the circle, or an empty list.
std::vector<std::string> FindCircle(const std::map<std::string, std::set<std::string>> &graph) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> aPath, aCircle;
    std::function<bool(const std::string &)> Visit = [&](const std::string &sNode) {
        state[sNode] = 1;
        aPath.push_back(sNode);
        auto it = graph.find(sNode);
        if (it != graph.end()) {
            for (const std::string &sNext : it->second) {
                if (state[sNext] == 1) {
                    auto from = std::find(aPath.begin(), aPath.end(), sNext);
                    aCircle.assign(from, aPath.end());
                    aCircle.push_back(sNext);
                    return true;
                }
                if (state[sNext] == 0 && Visit(sNext)) return true;
            }
        }
        aPath.pop_back();
        state[sNode] = 2;
        return false;
    };
    for (const auto &node : graph) {
        if (state[node.first] == 0 && Visit(node.first)) break;
    }
    return aCircle;
}

std::string Joined(const std::vector<std::string> &a) {
    std::string s;
    for (const std::string &sPart : a) s += (s.empty() ? "" : " -> ") + sPart;
    return s;
}

TEST(Layers, NoChipIncludesTheMachine) {
    // Below the chips: the processor and the file formats (media/, a library
    // that uses nothing of the machine: the cartridge slot reads the CAR
    // format's schemes). The one machine header allowed is the state byte
    // writer, with which the slot writes its save-state section.
    const std::set<std::string> aFormats = {"machine/state_io.h"};
    for (const auto &[sFile, aIncluded] : IncludeGraph()) {
        if (sFile.rfind("chips/", 0) != 0) continue;
        for (const std::string &sHeader : aIncluded) {
            const bool bBelow = sHeader.rfind("chips/", 0) == 0 || sHeader.rfind("cpu/", 0) == 0 ||
                                sHeader.rfind("media/", 0) == 0;
            EXPECT_TRUE(bBelow || aFormats.count(sHeader)) << sFile << " includes " << sHeader;
        }
    }
}

TEST(Layers, NoIncludeCircle) {
    const std::map<std::string, std::set<std::string>> files = IncludeGraph();
    EXPECT_EQ(Joined(FindCircle(files)), "") << "files include each other";

    // Components: a .cpp and the .h of its name are one node. A private
    // header (no .cpp of its own, included only from its own folder, tests
    // apart: the processor's instruction headers) is the .cpp's that include
    // it; it may include its folder's public header in turn.
    auto Folder = [](const std::string &sFile) { return sFile.substr(0, sFile.rfind('/')); };
    std::map<std::string, bool> isPrivate;
    for (const auto &[sFile, aIncluded] : files) {
        for (const std::string &sHeader : aIncluded) {
            if (!isPrivate.count(sHeader))
                isPrivate[sHeader] = !files.count(Stem(sHeader) + ".cpp");
            if (sFile.rfind("tests/", 0) != 0 && Folder(sFile) != Folder(sHeader))
                isPrivate[sHeader] = false;
        }
    }
    std::map<std::string, std::set<std::string>> components;
    for (const auto &[sFile, aIncluded] : files) {
        for (const std::string &sHeader : aIncluded) {
            const bool bOwnPrivate = sFile.size() > 4 && sFile.substr(sFile.size() - 4) == ".cpp" &&
                                     isPrivate[sHeader] && Folder(sFile) == Folder(sHeader);
            if (!bOwnPrivate && Stem(sHeader) != Stem(sFile))
                components[Stem(sFile)].insert(Stem(sHeader));
        }
    }
    EXPECT_EQ(Joined(FindCircle(components)), "") << "components include each other";
}

}  // namespace
