// LoadFile against the two obvious ways of getting a whole file into a fresh buffer:
// a plain read() loop, and a read-only mapping copied out with memcpy. Page cache warm.
//
//   build/default/bench/foundation/ferlo_foundation_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"

namespace {

namespace fs = std::filesystem;

// One file per size, made on first use and removed at exit.
class BenchFiles {
  public:
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program; a directory that was never created is no problem either.
    ~BenchFiles() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // The returned reference stays valid while further sizes are added, since a std::map does not
    // move its elements; the benchmarks hold on to it throughout their loops.
    const fs::path& Get(std::size_t size) {
        auto found = files_.find(size);
        if (found != files_.end()) return found->second;
        fs::create_directories(dir_);
        const fs::path path = dir_ / ("input-" + std::to_string(size) + ".bin");
        std::vector<char> bytes(size);
        // Seeded anew for each file, so contents are the same in every run, and a smaller file
        // equals the beginning of a larger one.
        std::mt19937 random(7);
        for (char& b : bytes) b = static_cast<char>(random());
        // The stream is a temporary, closed at the end of this statement, so the data is handed to
        // the system before anyone reads the path.
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        return files_.emplace(size, path).first->second;
    }

  private:
    // The process id keeps benchmark processes running at the same time from sharing, and
    // deleting, each other's files.
    fs::path dir_ = fs::temp_directory_path() / ("ferlo-bench-" + std::to_string(getpid()));
    std::map<std::size_t, fs::path> files_;
};

// A function-local static, so that the files last across all benchmarks and the destructor removes
// them when the program exits normally.
BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

// From MiB to bytes: an argument of 16 gives 16777216.
std::size_t SizeOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) << 20;
}

// The path is fetched before the loop, so making the file on first use is not timed; writing it
// also brings it into the page cache.
void BM_LoadFile(benchmark::State& state) {
    const fs::path& path = Files().Get(SizeOf(state));
    for (auto _ : state) {
        auto file = ferlo::LoadFile(path);
        benchmark::DoNotOptimize(file->bytes.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(state)));
}

void BM_PlainRead(benchmark::State& state) {
    const fs::path& path = Files().Get(SizeOf(state));
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        fstat(fd, &info);
        const auto size = static_cast<std::size_t>(info.st_size);
        // Left uninitialised on purpose: zeroing would add a pass over the whole buffer to the
        // time of the reading.
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::size_t done = 0;
        // read may deliver less than asked for, so it is repeated from where it stopped; 0 (end of
        // file) or -1 (error) ends the loop early.
        while (done < size) {
            const ssize_t got = read(fd, buffer.get() + done, size - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(state)));
}

// Mapping the file, allocating the buffer and copying are all inside the timed loop, since
// together they do what one LoadFile does.
void BM_MapAndCopy(benchmark::State& state) {
    const fs::path& path = Files().Get(SizeOf(state));
    for (auto _ : state) {
        ferlo::MappedView view;
        ferlo::MapFileReadOnly(path, view);
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(view.size);
        std::memcpy(buffer.get(), view.data, view.size);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(state)));
}

// Sizes in MiB.
BENCHMARK(BM_LoadFile)->Arg(1)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);
// The same sizes as for LoadFile, so the results can be compared row by row.
BENCHMARK(BM_PlainRead)->Arg(1)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAndCopy)->Arg(1)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
