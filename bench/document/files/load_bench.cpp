// Loading a large file into the editor's text store, without a window: read, detect,
// decode, build the editor's text and index its lines. Prints the time, the peak memory
// of the process and what stays resident once the store holds the text, so each size is
// measured in a process of its own.
//
//   cmake --build build --target bench_load_bench -j2
//   build/bench/bench_load_bench 500 lf      # MB of generated Czech and English text; lf or crlf breaks
//   build/bench/bench_load_bench 2048 nul    # a file of NUL bytes, one byte short of the MB: the editor keeps nothing
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "TextFile.h"
#include "TextStore.h"
#include "Unicode.h"
#include "codecs_corpus.h"

using namespace ardelka;

namespace {

long PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// CPU time of the process so far, user and system, in ms: on a busy machine the
// wall time says little.
std::pair<double, double> CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// What the process holds in memory now.
long ResidentMemoryMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char** argv)
{
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 50;
    const bool crlf = argc > 2 && std::strcmp(argv[2], "crlf") == 0;
    const bool nul = argc > 2 && std::strcmp(argv[2], "nul") == 0;
    char dir[] = "/tmp/ardelka-load-XXXXXX";
    if (::mkdtemp(dir) == nullptr)
        return 1;
    const std::string path = std::string(dir) + "/big.txt";
    {
        // Written in 8 MB slices, so that the writer's memory does not count.
        const std::string slice =
            nul ? std::string(8u << 20, '\0') : bench::MakeCorpus(8u << 20, bench::Language::Mixed, crlf);
        std::ofstream out(path, std::ios::binary);
        const long size = (megabytes << 20) - (nul ? 1 : 0);
        for (long written = 0; written < size; written += static_cast<long>(slice.size()))
            out.write(slice.data(), static_cast<std::streamsize>(std::min<long>(slice.size(), size - written)));
    }
    const long before = PeakMemoryMB();
    const auto [user0, system0] = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    LoadedText loaded = LoadTextFile(FromUtf8(path));
    const auto decoded = std::chrono::steady_clock::now();
    TextStore store;
    store.TakeOver(std::move(loaded.text));
    const auto indexed = std::chrono::steady_clock::now();
    const auto [user1, system1] = CpuMs();
    std::printf("%ld MB (%s): load %.0f ms, take over and index %.0f ms, total %.0f ms; %lld units, %lld lines; "
                "CPU %.0f ms user, %.0f ms system; peak memory %ld MB (%ld MB before the load), %ld MB resident after\n",
                megabytes, nul ? "NUL" : crlf ? "CR LF" : "LF", Ms(decoded - start), Ms(indexed - decoded),
                Ms(indexed - start), store.Length(), store.LineCount(), user1 - user0, system1 - system0,
                PeakMemoryMB(), before, ResidentMemoryMB());
    std::remove(path.c_str());
    ::rmdir(dir);
    return 0;
}
