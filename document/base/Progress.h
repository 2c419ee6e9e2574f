#pragma once
// How a long piece of work (a load, a save) tells how far it has come, so that a
// window can show it: done of total, in units the work chooses (the load counts the
// file's bytes), rising, called every kProgressStep units or so and once with done ==
// total at the end of work that succeeds. A work that fails stops calling. Window-free.
#include <cstdint>
#include <functional>

namespace ardelka {

using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Reads and writes report at least this often (4 MiB): a few times a second on a slow disk.
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;

} // namespace ardelka
