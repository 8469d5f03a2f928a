// Runs a fuzz target without libFuzzer: over the files named on the
// command line and the files in the folders named there (a corpus, kept
// crash inputs), then over lRounds inputs of its own made from a fixed seed
// (mutations of the files and of random bytes). A property the target checks
// aborts the process. Usage: <target>-replay ROUNDS [FILE|FOLDER...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize);

namespace {

std::vector<uint8_t> ReadFile(const char *pPath) {
    std::vector<uint8_t> a;
    if (FILE *p = fopen(pPath, "rb")) {
        int c;
        while ((c = fgetc(p)) != EOF) a.push_back(uint8_t(c));
        fclose(p);
    }
    return a;
}

// As libFuzzer does, an empty input still comes with a valid pointer.
void Run(const std::vector<uint8_t> &a) {
    static const uint8_t kNoByte = 0;
    LLVMFuzzerTestOneInput(a.empty() ? &kNoByte : a.data(), a.size());
}

}  // namespace

int main(int argc, char **argv) {
    char *pEnd = nullptr;
    const long lRounds = argc > 1 ? strtol(argv[1], &pEnd, 10) : 1000;
    if (argc > 1 && (*pEnd != '\0' || lRounds < 0)) {
        fprintf(stderr, "usage: %s ROUNDS [FILE|FOLDER...]\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> aCorpus;
    for (int i = 2; i < argc; i++) {
        std::error_code error;
        if (!std::filesystem::is_directory(argv[i], error)) {
            aCorpus.push_back(ReadFile(argv[i]));
            continue;
        }
        std::vector<std::filesystem::path> aPaths;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i]))
            if (entry.is_regular_file()) aPaths.push_back(entry.path());
        std::sort(aPaths.begin(), aPaths.end());  // the same order every run
        for (const auto &path : aPaths) aCorpus.push_back(ReadFile(path.c_str()));
    }
    for (const std::vector<uint8_t> &a : aCorpus) Run(a);
    std::mt19937 rng(12345);
    for (long r = 0; r < lRounds; r++) {
        std::vector<uint8_t> a;
        if (!aCorpus.empty() && rng() % 4 != 0) {
            a = aCorpus[rng() % aCorpus.size()];
            const uint32_t lFlips = 1 + rng() % 16;
            for (uint32_t f = 0; f < lFlips && !a.empty(); f++) {
                uint8_t &c = a[rng() % a.size()];
                c = rng() % 2 ? uint8_t(rng()) : uint8_t(c ^ (1u << (rng() % 8)));
            }
            if (rng() % 8 == 0) a.resize(rng() % (a.size() + 1));
        } else {
            a.resize(rng() % 64);
            for (uint8_t &c : a) c = uint8_t(rng() % 3 ? 'A' + rng() % 60 : rng());
        }
        Run(a);
    }
    printf("%ld inputs\n", lRounds + long(aCorpus.size()));
    return 0;
}
